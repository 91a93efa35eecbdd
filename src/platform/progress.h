#pragma once
// A narrow hook through which long table work lets a wait window keep itself painted.
// The table engine ticks it after every block it reads; the program's logic never sees
// it. With no hook installed a tick costs one load and a branch.
namespace zatrax::platform {

using ProgressHook = void (*)();

/// Installs (or, with nullptr, removes) the hook called on every tick. The hook belongs
/// to the thread that installs it (a window's): ticks on other threads (the runs of a
/// pass read side by side) do not call it.
void setProgressHook(ProgressHook hook);
/// Called by long-running loops between blocks of work.
void progressTick();

}  // namespace zatrax::platform
