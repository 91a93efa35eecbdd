/*
 * Brings a DBF copy up to date with the server's changed rows, either by finding the records that
 * can be overwritten where they stand or by merging everything into a new file. changesInPlace
 * only decides and gives the positions; it writes nothing. mergeChanges sorts the changed rows by
 * key bytes and id and weaves them into one pass over the old records. Both rely on step.ids
 * running parallel to those records.
 */
#include "server/copy_merge.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

using namespace zatrax::platform;

namespace zatrax::server {
namespace {

struct KeyBytes {
  std::vector<std::pair<int, int>> spans;  // offset past the deletion flag, length

  // The key is the outer loop, so the spans follow the key's order and not the layout's. A key
  // name the layout lacks adds no span and takes no part in comparing.
  KeyBytes(const Layout& layout, const std::vector<std::string>& key) {
    for (const auto& k : key)
      for (const auto& f : layout)
        if (f.name == k) spans.emplace_back(f.offset, f.length);
  }
  // Byte by byte, as the copy was sorted by the server: texts in their code page,
  // numbers right-aligned in their field.
  int compare(const char* a, const char* b) const {
    // memcmp takes bytes as unsigned, so CP866 letters above 127 sort after ASCII. Both buffers
    // must reach the end of every span; no length is checked here.
    for (const auto& [at, n] : spans)
      if (int c = std::memcmp(a + at, b + at, static_cast<std::size_t>(n)); c != 0) return c;
    return 0;
  }
};

}  // namespace

bool changesInPlace(Table& old, const CopyInStep& step, const std::vector<std::string>& key,
                    std::vector<std::uint32_t>& at) {
  if (!step.gone.empty() || old.recCount() != step.ids.size()) return false;
  std::unordered_map<std::int64_t, std::uint32_t> index;
  // 0 stands for "not found", as record numbers start at 1. With ids 7, 0, 9 a change to row 9
  // gets record number 3 and is reported in `at` as 2.
  for (const auto& r : step.changed) index.emplace(r.id, 0);
  for (std::uint32_t i = 0; i < step.ids.size(); ++i)
    if (auto it = index.find(step.ids[i]); it != index.end()) it->second = i + 1;
  const KeyBytes keys(old.layout(), key);
  at.clear();
  for (const auto& r : step.changed) {
    const std::uint32_t recno = index[r.id];
    if (recno == 0) return false;  // added on the server
    old.goTo(recno);
    if (old.deleted() || keys.compare(old.record().data() + 1, r.bytes.data()) != 0) return false;
    at.push_back(recno - 1);
  }
  // A record where it stands must be in the key's order there: one added here at the
  // end of the file and now the server's goes where the server's order puts it.
  auto before = [&](std::uint32_t a, std::uint32_t b) {  // record numbers, a just before b
    // The first record is copied because record() is asked again after moving to b.
    old.goTo(a);
    const std::string first(old.record().data() + 1, old.recordLength() - 1);
    old.goTo(b);
    const int c = keys.compare(first.data(), old.record().data() + 1);
    return c != 0 ? c < 0 : step.ids[a - 1] < step.ids[b - 1];
  };
  // The old bytes serve for this test, since each change was found above to have the same key.
  // Only the neighbours of changed records are looked at.
  for (std::uint32_t i : at) {
    const std::uint32_t recno = i + 1;
    if (recno > 1 && !before(recno - 1, recno)) return false;
    if (recno < step.ids.size() && !before(recno, recno + 1)) return false;
  }
  return true;
}

Origins mergeChanges(Table& old, CopyInStep& step, const std::vector<std::string>& key, DbfWriter& out) {
  const KeyBytes keys(old.layout(), key);
  std::unordered_set<std::int64_t> replaced;
  for (const auto& r : step.changed) replaced.insert(r.id);
  std::vector<std::size_t> order(step.changed.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indexes are sorted instead of the rows, so that the positions in step.changed stay valid for
  // Origins.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = keys.compare(step.changed[a].bytes.data(), step.changed[b].bytes.data());
    return c != 0 ? c < 0 : step.changed[a].id < step.changed[b].id;
  });
  Origins origins;
  origins.reserve(step.ids.size() + step.changed.size());
  // The first byte stays blank throughout, which in a DBF record means not deleted.
  std::vector<char> rec(out.recordLength(), ' ');
  auto put = [&](std::size_t c) {
    const std::string& bytes = step.changed[c].bytes;
    std::memcpy(rec.data() + 1, bytes.data(), std::min(bytes.size(), rec.size() - 1));
    out.add(rec.data());
    origins.push_back(-1 - static_cast<std::int64_t>(c));
  };
  std::size_t next = 0, index = 0;
  std::vector<std::pair<std::int64_t, std::string>> notOnServer;
  old.forEach([&](const RecordView& r) {
    const std::size_t i = index++;
    // A record beyond the end of ids is treated like one with id 0 and kept for the end of the
    // file.
    const std::int64_t id = i < step.ids.size() ? step.ids[i] : 0;
    if (id == 0) {
      notOnServer.emplace_back(static_cast<std::int64_t>(i), std::string(r.data(), out.recordLength()));
      return;
    }
    // The old form of a changed row is dropped here and its new form placed by its own key, so a
    // row whose key changed moves.
    if (step.gone.count(id) || replaced.count(id)) return;
    // This needs the kept records to be in key order already. On equal keys the id decides: before
    // a kept record with id 5, a changed row 4 is written and 6 waits.
    while (next < order.size()) {
      const ServerRecord& c = step.changed[order[next]];
      const int cmp = keys.compare(c.bytes.data(), r.data() + 1);
      if (cmp > 0 || (cmp == 0 && c.id > id)) break;
      put(order[next++]);
    }
    out.add(r.data());
    origins.push_back(static_cast<std::int64_t>(i));
  });
  while (next < order.size()) put(order[next++]);
  for (const auto& [i, bytes] : notOnServer) {
    out.add(bytes.data());
    origins.push_back(i);
  }
  return origins;
}

}  // namespace zatrax::server
