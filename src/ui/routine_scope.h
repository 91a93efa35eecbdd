#pragma once
// The routine being run, as this copy's announcement and the change journal's writer
// name it while it runs.
#include <string>

#include "ui/context.h"

namespace zatrax::ui {

/// While it lives, the context's `Holder` (a member with routine() and setRoutine())
/// names `routine`; afterwards the outer one again, so that a routine run from another
/// (the quit action's copy) shows as itself and then gives the outer one back. Nothing
/// is set when the context has no such holder or the name is empty.
template <auto Holder>
class RoutineScope {
 public:
  RoutineScope(Context& ctx, const std::string& routine) : ctx_(ctx) {
    auto& holder = ctx_.*Holder;
    if (!holder || routine.empty()) return;
    saved_ = holder->routine();
    holder->setRoutine(routine);
    set_ = true;
  }
  ~RoutineScope() {
    // Looked up again: the routine may have set up a holder of its own meanwhile.
    auto& holder = ctx_.*Holder;
    if (set_ && holder) holder->setRoutine(saved_);
  }
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;

 private:
  Context& ctx_;
  std::string saved_;
  bool set_ = false;
};

/// The routine's menu text in this copy's announcement of who is working.
using RoutineShown = RoutineScope<&Context::presence>;
/// The routine named in the journal entries of the changes it makes.
using JournalRoutine = RoutineScope<&Context::journal>;

}  // namespace zatrax::ui
