#pragma once
// Places in the engine where another program acting at that very moment would do the
// most harm: a table about to be replaced, a sort between its two reads of the table,
// a replaced file about to be let go of. Tests act as that program there; without a
// hook set, passing a place costs one load.
#include <atomic>
#include <filesystem>
#include <functional>

namespace zatrax::platform {

enum class PausePoint {
  BeforeReplace,  ///< a table's new file is written and locked, about to take its name
  SortKeysBuilt,  ///< the sort has read the table for its keys; it reads it again to copy
  LateRelease,    ///< the thread letting go of a replaced file is about to close it
  AsideMade,      ///< a missing table is made aside, about to be linked into its name
};

using PauseHook = std::function<void(PausePoint, const std::filesystem::path&)>;

/// Calls `hook` at every place passed while it lives (one at a time; the last set wins).
class PauseHookScope {
 public:
  explicit PauseHookScope(PauseHook hook);
  ~PauseHookScope();
  PauseHookScope(const PauseHookScope&) = delete;
  PauseHookScope& operator=(const PauseHookScope&) = delete;

 private:
  PauseHook hook_;
  PauseHook* previous_;
};

namespace detail {
extern std::atomic<PauseHook*> g_pauseHook;
}

/// Passes a place: calls the hook when one is set. `path` is the table's, or empty.
inline void pauseAt(PausePoint point, const std::filesystem::path& path = {}) {
  if (PauseHook* h = detail::g_pauseHook.load(std::memory_order_acquire)) (*h)(point, path);
}

}  // namespace zatrax::platform
