#pragma once
// The sample program folder: DB with every table filled with a realistic
// classification and two years of expenses and plans, TEMP, ZIP and RESOURCE.
// Everything follows from the seed and the date taken as today, so one seed gives
// the same folder every time. Benchmarks and tests call it directly; the
// zatrax-sample tool is its command line.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zatrax::sample {

struct Options {
  std::uint64_t seed = 1;
  /// When set, FACT.DB and LIMIT.DB get exactly this many records each, in entry
  /// order (for benchmarks); otherwise two years of a realistic ledger, sorted.
  std::optional<std::uint32_t> records;
  /// Decides the two years (today's and the one before) and the last backup date;
  /// left empty, the machine's today.
  std::chrono::year_month_day today{};
  /// Instead of a sample: the files a package installs for new program folders, DB
  /// (every table empty but the change news, and the help file) and RESOURCE.
  bool installed = false;
};

/// The most records --records accepts (a FACT.DB of about 3 GB).
constexpr std::uint32_t kMaxRecords = 50'000'000;

/// Lays out the program folder. Refuses (std::runtime_error with a Russian UTF-8
/// message) when `folder`/DB already holds files, so that no existing data is lost.
void writeProgramFolder(const std::filesystem::path& folder, const Options& options);

/// The two years of the folder's records for `today`: the year before, then today's.
std::pair<int, int> sampleYears(std::chrono::year_month_day today);

/// Today by the machine's clock.
std::chrono::year_month_day systemToday();

struct CommandLine {
  std::filesystem::path folder;
  Options options;
  std::string error;  ///< Russian, UTF-8; empty when the arguments are good
};

/// Reads `FOLDER [--seed N] [--records N] [--installed]` (arguments after the program name).
/// Options::today is left for the caller to set.
CommandLine parseCommandLine(const std::vector<std::string>& args);

/// The usage line of zatrax-sample.
std::string usage();

/// A large program folder for benchmarks under `cacheRoot`, generated on first use
/// and reused afterwards (its dates are fixed, so its years never move: 2023 and
/// 2024). Safe when two programs ask for the same folder at once.
std::filesystem::path cachedLargeFolder(const std::filesystem::path& cacheRoot, std::uint32_t records,
                                        std::uint64_t seed = 1);

/// The date the cached benchmark folders are generated for.
constexpr std::chrono::year_month_day kBenchToday{std::chrono::year(2024), std::chrono::month(12),
                                                  std::chrono::day(20)};

}  // namespace zatrax::sample
