#pragma once
// What every benchmark shares: the cached large program folders from the sample
// generator, and the plain sequential read of a file that each measurement is set
// beside (read() of the whole file in big chunks, warm page cache, same run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "sample_folder.h"

namespace zatrax::bench {

/// Record counts every benchmark runs on.
constexpr std::int64_t kSmall = 100'000;
constexpr std::int64_t kLarge = 1'000'000;

inline std::filesystem::path cacheRoot() {
  if (const char* env = std::getenv("ZATRAX_BENCH_CACHE"); env && *env) return env;
  return ZATRAX_BENCH_CACHE;
}

/// A program folder whose FACT.DB and LIMIT.DB hold `records` records each (years
/// 2023 and 2024), generated on first use and reused afterwards.
inline std::filesystem::path largeFolder(std::int64_t records) {
  return sample::cachedLargeFolder(cacheRoot(), static_cast<std::uint32_t>(records));
}

/// A scratch folder for files a benchmark writes, emptied on creation.
inline std::filesystem::path scratchFolder(const std::string& name) {
  auto dir = cacheRoot() / ("scratch-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

/// Writes every dirty page of the machine to disk before a timed part that flushes a
/// file: with ext4's ordered data a flush also waits for other files' dirty data (the
/// fresh working copy a benchmark made untimed), which a real table long on disk has not.
inline void settleDisk() { ::sync(); }

/// Reads the whole file with read() in 1 MiB chunks; returns the bytes read.
inline std::size_t plainRead(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + file.string());
  std::vector<char> buf(1 << 20);
  std::size_t total = 0;
  for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) {
    benchmark::DoNotOptimize(buf.data());
    total += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return total;
}

/// Wall-clock and processor seconds of one piece of work. On a busy machine the
/// processor time is the steadier of the two; both are reported.
struct Seconds {
  double wall = 0;
  double cpu = 0;
};

/// A field of /proc/self/status in kB (VmRSS, VmHWM), 0 when unknown.
inline double statusKb(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  std::size_t len = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, len) == 0 && line[len] == ':') kb = std::atof(line + len + 1);
  std::fclose(f);
  return kb;
}

/// Peak resident memory from here on, above what the process holds now: the peak
/// mark is reset (clear_refs 5) and read back at the end.
class PeakMemory {
 public:
  PeakMemory() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    startKb_ = statusKb("VmRSS");
  }
  double aboveStartMb() const { return std::max(0.0, statusKb("VmHWM") - startKb_) / 1024; }

 private:
  double startKb_ = 0;
};

inline double cpuNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// Times the measured part of an iteration (manual time), keeping the totals.
class IterationClock {
 public:
  void start() {
    wall0_ = std::chrono::steady_clock::now();
    cpu0_ = cpuNow();
  }
  /// Ends the measured part; returns its wall-clock seconds.
  double stop() {
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0_).count();
    total_.wall += wall;
    total_.cpu += cpuNow() - cpu0_;
    ++count_;
    return wall;
  }
  void stop(benchmark::State& state) { state.SetIterationTime(stop()); }
  const Seconds& total() const { return total_; }
  std::int64_t count() const { return count_; }
  const PeakMemory& memory() const { return memory_; }

 private:
  PeakMemory memory_;
  std::chrono::steady_clock::time_point wall0_;
  double cpu0_ = 0;
  Seconds total_;
  std::int64_t count_ = 0;
};

/// The fastest of `tries` plain reads of the file, wall-clock and processor time
/// each taken at its best.
inline Seconds plainReadSeconds(const std::filesystem::path& file, int tries = 9) {
  Seconds best{1e9, 1e9};
  for (int i = 0; i < tries; ++i) {
    IterationClock c;
    c.start();
    benchmark::DoNotOptimize(plainRead(file));
    c.stop();
    best.wall = std::min(best.wall, c.total().wall);
    best.cpu = std::min(best.cpu, c.total().cpu);
  }
  return best;
}

/// The plain reads of FACT.DB and LIMIT.DB in `db`, added up: what the reports that
/// read both tables are set beside.
inline Seconds plainReadBoth(const std::filesystem::path& db) {
  Seconds fact = plainReadSeconds(db / "FACT.DB");
  Seconds limit = plainReadSeconds(db / "LIMIT.DB");
  return {fact.wall + limit.wall, fact.cpu + limit.cpu};
}

/// Reports the plain read beside the measurement: read_ms (its wall-clock time) and
/// the mean iteration as a multiple of it, x_read by wall clock and x_read_cpu by
/// processor time; cpu_ms, the mean iteration's processor time, and peak_mb, the
/// peak resident memory above the start of the measurement.
inline void reportAgainstRead(benchmark::State& state, const IterationClock& clock, const Seconds& read) {
  if (clock.count() == 0) return;
  double n = static_cast<double>(clock.count());
  state.counters["read_ms"] = read.wall * 1e3;
  state.counters["x_read"] = read.wall > 0 ? clock.total().wall / n / read.wall : 0;
  state.counters["x_read_cpu"] = read.cpu > 0 ? clock.total().cpu / n / read.cpu : 0;
  state.counters["cpu_ms"] = clock.total().cpu / n * 1e3;
  state.counters["peak_mb"] = clock.memory().aboveStartMb();
}

}  // namespace zatrax::bench
