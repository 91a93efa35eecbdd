#pragma once
// Where help opens: the guide's section of each routine, and the section of the
// routine whose window is in front.
#include <string>
#include <vector>

#include "ui/context.h"

namespace zatrax::ui {

/// A routine (with its argument; -1 for any) and the anchor of its section in the guide.
struct HelpPlace {
  const char* routine;
  int arg;
  const char* section;
};
/// Every routine that has a section of its own.
const std::vector<HelpPlace>& helpPlaces();
/// The section of a routine run with `arg`; empty when it has none.
std::string helpSection(const std::string& routine, int arg);

/// While a routine runs, help opens at its section (Context::helpSection); a routine
/// without one (help itself) keeps the section of the routine it runs inside. A routine
/// that runs another one (the data check's entry run, the backup screen's buttons)
/// scopes it too, so that F1 opens the section of the window in front.
class RoutineHelp {
 public:
  RoutineHelp(Context& ctx, const std::string& routine, int arg);
  ~RoutineHelp() { ctx_.helpSection = saved_; }
  RoutineHelp(const RoutineHelp&) = delete;
  RoutineHelp& operator=(const RoutineHelp&) = delete;

 private:
  Context& ctx_;
  std::string saved_;
};

}  // namespace zatrax::ui
