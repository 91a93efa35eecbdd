/*
 * Keeps one hook for the whole process and a flag for each thread, so that a tick calls the hook
 * only where the thread's own last setProgressHook was given one.
 */
#include "platform/progress.h"

#include <atomic>

namespace zatrax::platform {
namespace {
std::atomic<ProgressHook> g_hook{nullptr};
thread_local bool t_installedHere = false;
}  // namespace

void setProgressHook(ProgressHook hook) {
  t_installedHere = hook != nullptr;
  g_hook.store(hook, std::memory_order_relaxed);
}

void progressTick() {
  if (!t_installedHere) return;
  if (ProgressHook h = g_hook.load(std::memory_order_relaxed)) h();
}

}  // namespace zatrax::platform
