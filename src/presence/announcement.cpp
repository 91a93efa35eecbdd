/*
 * Turns an announcement into one line of JSON and back, and looks up a held table by name. toJson
 * stamps a "program" field that fromJson demands, and both spell the same field names, so the two
 * must change together.
 */
#include "presence/announcement.h"

#include <nlohmann/json.hpp>

namespace zatrax::presence {

// The match is exact, case included. The pointer goes into `tables` and is good only until that
// vector changes.
const HeldTable* Announcement::holding(std::string_view table) const {
  for (const auto& t : tables)
    if (t.name == table) return &t;
  return nullptr;
}

std::string toJson(const Announcement& a) {
  nlohmann::json tables = nlohmann::json::array();
  for (const auto& t : a.tables) tables.push_back({{"name", t.name}, {"exclusive", t.exclusive}, {"since", t.since}});
  nlohmann::json j = {{"program", "zatrax"}, {"user", a.user}, {"host", a.host},   {"started", a.started},
                      {"routine", a.routine}, {"tables", std::move(tables)}};
  // Names typed by people may hold anything; never let a bad byte stop the announcement.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Announcement> fromJson(std::string_view text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  // is_object() has to come before value(), which throws on any other kind of JSON.
  if (j.is_discarded() || !j.is_object() || j.value("program", "") != "zatrax") return std::nullopt;
  // at() and get() throw on a missing field or a wrong type, so a single bad table entry rejects
  // the whole text.
  try {
    Announcement a;
    a.user = j.at("user").get<std::string>();
    a.host = j.at("host").get<std::string>();
    a.started = j.at("started").get<std::string>();
    a.routine = j.at("routine").get<std::string>();
    for (const auto& t : j.at("tables"))
      a.tables.push_back({t.at("name").get<std::string>(), t.at("exclusive").get<bool>(), t.at("since").get<std::string>()});
    return a;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace zatrax::presence
