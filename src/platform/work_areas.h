#pragma once
// Work areas: the open tables of one program run, each under an alias, one of them
// current. Every action closes all of them before it returns to the menu.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbf_table.h"

namespace zatrax::platform {

class WorkAreas {
 public:
  /// Opens a table in a new work area and makes it current. The alias defaults to the
  /// file name without extension, in upper case; an area with that alias is closed
  /// first. Throws DbfError as Table::open does.
  Table& use(const std::filesystem::path& path, OpenMode mode, std::string alias = {});
  bool has(const std::string& alias) const;
  /// Makes the area current; throws std::out_of_range for an unknown alias.
  Table& select(const std::string& alias);
  Table& area(const std::string& alias);
  /// The current table; throws std::logic_error when no table is open.
  Table& current();
  bool empty() const { return areas_.empty(); }
  void close(const std::string& alias);
  void closeAll();

 private:
  struct Area {
    std::string alias;
    std::unique_ptr<Table> table;
  };
  std::vector<Area> areas_;
  std::size_t current_ = 0;
};

}  // namespace zatrax::platform
