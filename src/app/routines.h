#pragma once
// The program's routines by name: the menu items and the routines the library calls.
#include <string>
#include <vector>

#include "ui/context.h"

namespace zatrax::app {

/// The five menus of the main window.
std::vector<ui::Menu> mainMenu(ui::Context& ctx);

/// Runs a routine by its name (case-insensitive) with its argument (ignored by
/// routines that take none). False when no routine has that name.
bool runRoutine(ui::Context& ctx, const std::string& name, int arg);

/// Every name runRoutine knows.
std::vector<std::string> routineNames();

}  // namespace zatrax::app
