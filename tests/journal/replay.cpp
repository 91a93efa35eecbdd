/*
 * Reads a table's live records into a multiset, so equal records keep their count and their order
 * drops out.
 */
#include "journal/replay.h"

#include "platform/dbf_table.h"

namespace zatrax::test {

Images tableImages(const std::filesystem::path& table) {
  Images out;
  auto t = platform::Table::open(table, platform::OpenMode::Shared);
  t->forEach([&](const platform::RecordView& r) { out.insert(std::string(r.data() + 1, t->recordLength() - 1)); });
  return out;
}

}  // namespace zatrax::test
