// The table read in runs side by side (Table::scanInParts).
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "platform/dbf_io.h"
#include "platform/dbf_table.h"
#include "platform/progress.h"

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
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::vector<std::exception_ptr> failed(parts);
  auto work = [&](bool callers) {
    std::vector<char> buf;
    for (std::size_t k; !stop.load(std::memory_order_relaxed) && (k = next.fetch_add(1)) < parts;) {
      try {
        for (std::uint32_t at = first(k), end = first(k + 1); at < end;) {
          const std::size_t n = std::min<std::size_t>(perChunk, end - at);
          if (buf.size() < n * recLen_) buf.resize(n * recLen_);
          if (!preadAll(fd_, buf.data(), n * recLen_, static_cast<off_t>(recordOffset(at + 1))))
            ioError(path_, "чтения");
          chunk(k, buf.data(), n);
          at += static_cast<std::uint32_t>(n);
        }
      } catch (...) {
        failed[k] = std::current_exception();
        stop = true;
      }
      if (callers) progressTick();  // the hook belongs to the caller's thread
    }
  };
  std::vector<std::thread> others;
  try {
    for (std::size_t i = 1; i < threads; ++i) others.emplace_back(work, false);
  } catch (...) {
    // No more threads to be had: those started and this one read every run.
  }
  work(true);
  for (auto& t : others) t.join();
  for (const auto& e : failed)
    if (e) std::rethrow_exception(e);
}

}  // namespace zatrax::platform
