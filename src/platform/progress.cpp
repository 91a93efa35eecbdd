/*
 * Holds one hook pointer in an atomic, so it can be swapped while another thread ticks.
 */
#include "platform/progress.h"

#include <atomic>

namespace zatrax::platform {
namespace {
std::atomic<ProgressHook> g_hook{nullptr};
}

void setProgressHook(ProgressHook hook) { g_hook.store(hook, std::memory_order_relaxed); }

void progressTick() {
  if (ProgressHook h = g_hook.load(std::memory_order_relaxed)) h();
}

}  // namespace zatrax::platform
