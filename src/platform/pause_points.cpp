/*
 * Keeps the current hook in one atomic pointer; a scope restores the one it replaced, so nested
 * scopes must end in reverse order.
 */
#include "platform/pause_points.h"

#include <utility>

namespace zatrax::platform {

namespace detail {
std::atomic<PauseHook*> g_pauseHook{nullptr};
}

PauseHookScope::PauseHookScope(PauseHook hook)
    : hook_(std::move(hook)), previous_(detail::g_pauseHook.exchange(&hook_, std::memory_order_acq_rel)) {}

PauseHookScope::~PauseHookScope() { detail::g_pauseHook.store(previous_, std::memory_order_release); }

}  // namespace zatrax::platform
