// The table read in runs side by side (Table::scanInParts).
#include <algorithm>
#include <vector>

#include "platform/dbf_io.h"
#include "platform/dbf_table.h"
#include "platform/progress.h"
#include "platform/scan_parts.h"

namespace zatrax::platform {

using namespace dbf;

void Table::scanInParts(std::size_t parts, std::size_t threads,
                        const std::function<void(std::size_t, const char*, std::size_t)>& chunk) {
  refreshCount();
  const std::uint32_t count = count_;
  parts = std::max<std::size_t>(parts, 1);
  threads = std::clamp<std::size_t>(threads, 1, parts);
  const std::size_t perChunk = std::max<std::size_t>(1, kScanBytes / recLen_);
  // Run k holds records [first(k), first(k + 1)), numbered from 0; a run may be empty.
  auto first = [&](std::size_t k) { return static_cast<std::uint32_t>(std::uint64_t{count} * k / parts); };
  std::vector<std::vector<char>> buffers(threads);  // one a thread
  inRuns(parts, threads, [&](std::size_t k, std::size_t worker) {
    std::vector<char>& buf = buffers[worker];
    for (std::uint32_t at = first(k), end = first(k + 1); at < end;) {
      const std::size_t n = std::min<std::size_t>(perChunk, end - at);
      if (buf.size() < n * recLen_) buf.resize(n * recLen_);
      if (!preadAll(fd_, buf.data(), n * recLen_, static_cast<off_t>(recordOffset(at + 1)))) ioError(path_, "чтения");
      chunk(k, buf.data(), n);
      at += static_cast<std::uint32_t>(n);
    }
    progressTick();  // a no-op but on the thread that installed the hook
  });
}

}  // namespace zatrax::platform
