/*
 * Cuts a pass over a table into runs and deals them out through a shared counter. scanRuns and
 * scanThreads work out the numbers; inRuns does the runs on the caller's thread and those it
 * starts.
 */
#include "platform/scan_parts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace zatrax::platform {
namespace {

constexpr std::size_t kRunBytes = 1024 * 1024;
constexpr std::size_t kMostThreads = 4;
std::atomic<std::size_t> g_perRun{0};
std::atomic<std::size_t> g_mostThreads{0};

}  // namespace

std::size_t scanRuns(std::size_t records, std::size_t recordLength) {
  std::size_t perRun = g_perRun.load(std::memory_order_relaxed);
  // Records of 200 bytes go 5242 to a run; one longer than a megabyte still makes a run.
  if (perRun == 0) perRun = std::max<std::size_t>(1, kRunBytes / std::max<std::size_t>(recordLength, 1));
  // Rounded up, so that a last short run is counted: 10000 records at 5242 a run make 2.
  return std::max<std::size_t>(1, (records + perRun - 1) / perRun);
}

std::size_t scanThreads(std::size_t runs) {
  std::size_t most = g_mostThreads.load(std::memory_order_relaxed);
  // hardware_concurrency may answer 0 when it does not know.
  if (most == 0) most = std::min<std::size_t>(kMostThreads, std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp<std::size_t>(runs, 1, most);
}

void inRuns(std::size_t runs, std::size_t threads, const std::function<void(std::size_t, std::size_t)>& run) {
  threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(runs, 1));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  // One slot a run, written only by the thread that took the run, so no lock is needed.
  std::vector<std::exception_ptr> failed(runs);
  auto work = [&](std::size_t worker) {
    // `stop` is looked at before a number is taken: a run once taken is carried out.
    for (std::size_t k; !stop.load(std::memory_order_relaxed) && (k = next.fetch_add(1)) < runs;) {
      try {
        run(k, worker);
      } catch (...) {
        failed[k] = std::current_exception();
        stop = true;
      }
    }
  };
  std::vector<std::thread> others;
  try {
    for (std::size_t i = 1; i < threads; ++i) others.emplace_back(work, i);
  } catch (...) {
    // No more threads to be had: those started and this one take every run.
  }
  work(0);
  // The threads use this function's locals by reference, so they must end before it returns or
  // throws.
  for (auto& t : others) t.join();
  // Goes by run number, not by time: when runs 5 and 2 both failed, run 2's error is thrown.
  for (const auto& e : failed)
    if (e) std::rethrow_exception(e);
}

void setScanPartsForTesting(std::size_t recordsPerRun, std::size_t mostThreads) {
  g_perRun.store(recordsPerRun, std::memory_order_relaxed);
  g_mostThreads.store(mostThreads, std::memory_order_relaxed);
}

}  // namespace zatrax::platform
