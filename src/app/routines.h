#pragma once
// The program's routines by name: the menu items and the routines the library calls.
#include <functional>
#include <string>
#include <vector>

#include "ui/context.h"

namespace zatrax::app {

/// One item of the main menu: its text, the length it is stored padded to, and the
/// routine it runs with its argument.
struct MenuEntry {
  const char* text;  ///< UTF-8, without padding
  std::size_t width;
  const char* routine;
  int arg;
};
struct MenuDef {
  const char* title;  ///< UTF-8
  std::vector<MenuEntry> items;
};

/// The five menus of the main window as data, in their order.
const std::vector<MenuDef>& menuTable();

/// Runs a routine by name with its argument.
using Runner = std::function<void(const std::string& routine, int arg)>;
/// The five menus of the main window; each item calls `run` with its routine.
std::vector<ui::Menu> mainMenu(const Runner& run);
/// The five menus, each item running its routine through runRoutine.
std::vector<ui::Menu> mainMenu(ui::Context& ctx);

/// Runs a routine by its name (case-insensitive) with its argument (ignored by
/// routines that take none). False when no routine has that name.
bool runRoutine(ui::Context& ctx, const std::string& name, int arg);

/// Every name runRoutine knows.
std::vector<std::string> routineNames();

}  // namespace zatrax::app
