/*
 * Keeps named values in one ordered map; each access passes the name through key() first, so
 * differently cased spellings reach the same entry.
 */
#include "ui/settings.h"

#include "platform/file_names.h"

namespace zatrax::ui {

std::string Settings::key(std::string_view name) { return platform::upperAscii(std::string(name)); }

void Settings::set(std::string_view name, Value value) { values_[key(name)] = std::move(value); }

bool Settings::has(std::string_view name) const { return values_.count(key(name)) != 0; }

// A missing name yields one shared static empty value, so the reference stays valid and reading
// adds no entry, unlike ref().
const Value& Settings::get(std::string_view name) const {
  static const Value kEmpty;
  auto it = values_.find(key(name));
  return it == values_.end() ? kEmpty : it->second;
}

Value& Settings::ref(std::string_view name) { return values_[key(name)]; }

std::vector<std::string> Settings::names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : values_) out.push_back(k);
  return out;
}

}  // namespace zatrax::ui
