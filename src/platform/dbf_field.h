#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zatrax::platform {

/// One field of a DBF record layout. `name` is upper case ASCII, at most 10 bytes.
struct FieldDef {
  std::string name;
  char type = 'C';  ///< 'C' character, 'N' numeric, 'D' date, 'L' logical
  int length = 1;
  int decimals = 0;
  int offset = 0;  ///< byte offset inside the record, after the deletion flag (set by the engine)
};

using Layout = std::vector<FieldDef>;

inline FieldDef charField(std::string name, int length) { return {std::move(name), 'C', length, 0, 0}; }
inline FieldDef numField(std::string name, int length, int decimals = 0) {
  return {std::move(name), 'N', length, decimals, 0};
}
inline FieldDef dateField(std::string name) { return {std::move(name), 'D', 8, 0, 0}; }
inline FieldDef logicalField(std::string name) { return {std::move(name), 'L', 1, 0, 0}; }

}  // namespace zatrax::platform
