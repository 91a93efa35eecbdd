#pragma once
// The program-wide settings: named values created at start and read by name by the
// program and the library. Names are case-insensitive (mainasize and MAINASIZE are
// one setting).
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp866.h"

namespace zatrax::ui {

struct Value {
  enum class Kind { Empty, Logical, Number, Text, Array, Action };
  Kind kind = Kind::Empty;
  bool logical = false;
  double number = 0;
  platform::Text text;  ///< CP866, or a file-system path for the PATH settings
  std::vector<Value> items;
  std::function<void()> action;

  static Value empty() { return {}; }
  static Value of(bool b) { Value v; v.kind = Kind::Logical; v.logical = b; return v; }
  static Value of(int n) { return of(static_cast<double>(n)); }
  static Value of(double n) { Value v; v.kind = Kind::Number; v.number = n; return v; }
  static Value of(platform::Text t) { Value v; v.kind = Kind::Text; v.text = std::move(t); return v; }
  static Value of(const char*) = delete;  // literals go through platform::ru()
  static Value array(std::vector<Value> items) { Value v; v.kind = Kind::Array; v.items = std::move(items); return v; }
  static Value of(std::function<void()> f) { Value v; v.kind = Kind::Action; v.action = std::move(f); return v; }
};

class Settings {
 public:
  void set(std::string_view name, Value value);
  bool has(std::string_view name) const;
  /// The value, or an empty value when the setting does not exist.
  const Value& get(std::string_view name) const;
  /// The value for changing in place; created empty when missing.
  Value& ref(std::string_view name);
  platform::Text text(std::string_view name) const { return get(name).text; }
  bool logical(std::string_view name) const { return get(name).logical; }
  double number(std::string_view name) const { return get(name).number; }
  std::vector<std::string> names() const;

 private:
  static std::string key(std::string_view name);
  std::map<std::string, Value> values_;
};

}  // namespace zatrax::ui
