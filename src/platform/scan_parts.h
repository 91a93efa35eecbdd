#pragma once
// How a pass over a big table is split. A report's pass spends its time on each
// record's fields, not on the disk: the table is in the page cache, and runs of it read
// side by side on the machine's processors finish in a fraction of the time. The runs
// are small and dealt out as threads come free, because the records a pass works on
// are seldom spread evenly (the year asked for is at the end of a sorted table). Small
// tables are one run, read on the caller's thread.
#include <cstddef>
#include <functional>

namespace zatrax::platform {

/// The runs for a table of `records` records of `recordLength` bytes: about a megabyte
/// each, at least one.
std::size_t scanRuns(std::size_t records, std::size_t recordLength);
/// The threads that read `runs` runs: one per run, at most the processors and at most
/// four.
std::size_t scanThreads(std::size_t runs);

/// Calls `run(k, worker)` for every k below `runs`, dealt out to `threads` threads as
/// they come free (each k once; `worker`, below `threads`, names the thread, 0 being the
/// caller's). Waits for every thread; a failure stops the runs not yet begun, and the
/// first failed run's is thrown then.
void inRuns(std::size_t runs, std::size_t threads, const std::function<void(std::size_t, std::size_t)>& run);

/// Sets the records of a run and the most threads; 0 gives the defaults back. For
/// tests, which split small tables to see that the runs add up.
void setScanPartsForTesting(std::size_t recordsPerRun, std::size_t mostThreads);

}  // namespace zatrax::platform
