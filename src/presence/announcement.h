#pragma once
// What a running copy of the program says about itself in the data folder: who works at
// it, since when, in which routine, and which tables it holds. Stored as JSON (UTF-8).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zatrax::presence {

struct HeldTable {
  std::string name;     ///< upper case, "FACT.DB"
  bool exclusive = false;
  std::string since;    ///< "DD.MM.YYYY HH:MM:SS"
};

struct Announcement {
  std::string user;
  std::string host;
  std::string started;  ///< "DD.MM.YYYY HH:MM:SS"
  std::string routine;  ///< the menu text of the routine it is in; empty on the main menu
  std::vector<HeldTable> tables;

  /// The entry for `table` (upper case name), or nullptr.
  const HeldTable* holding(std::string_view table) const;
};

std::string toJson(const Announcement& a);
/// nullopt for anything that is not an announcement (damaged, foreign, cut short).
std::optional<Announcement> fromJson(std::string_view text);

}  // namespace zatrax::presence
