// zatrax-script SCRIPT.json: runs the program's routines in the current folder with
// the scripted library, printing every library call as one JSON line.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/routines.h"
#include "app/startup.h"
#include "platform/dbf_error.h"
#include "platform/utf8.h"
#include "ui/scripted_library.h"

using json = nlohmann::ordered_json;
using namespace zatrax;

namespace {

// Everything the runner writes is UTF-8. The program's own messages are CP866 (a table
// that could not be opened at start); others may carry a file name in CP866.
std::string utf8Message(const std::exception& e) {
  if (dynamic_cast<const platform::DbfError*>(&e)) return platform::fromCp866(e.what());
  std::string s = e.what();
  return platform::isValidUtf8(s) ? s : platform::fromCp866(s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zatrax-script SCRIPT.json\n";
    return 2;
  }
  json script;
  try {
    std::ifstream in(argv[1]);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    script = json::parse(in);
    if (!script.is_object() || !script.contains("steps") || !script["steps"].is_array())
      throw std::runtime_error("the script must be an object with a \"steps\" list");
  } catch (const std::exception& e) {
    std::cerr << "zatrax-script: " << utf8Message(e) << "\n";
    return 2;
  }

  ui::DateTime today;
  if (script.contains("today")) {
    if (!ui::parseDateTime(script["today"].get<std::string>(), today)) {
      std::cerr << "zatrax-script: \"today\" must be \"YYYY-MM-DD HH:MM:SS\"\n";
      return 2;
    }
  } else {
    today = ui::SystemClock().now();
  }
  ui::FixedClock clock(today);
  ui::ScriptedLibrary lib(script["steps"]);
  if (script.contains("screen")) lib.screen = {script["screen"].at(0).get<int>(), script["screen"].at(1).get<int>()};
  lib.onRecord = [](const json& call) {
    std::cout << call.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
  };

  ui::Context ctx(lib, clock, std::filesystem::current_path());
  try {
    app::prepare(ctx);
    while (lib.hasSteps()) {
      if (lib.waitIfAsked() || lib.dropUnasked()) continue;
      json step = lib.take();
      if (!step.is_object() || !step.contains("run"))
        throw ui::ScriptError("шаг " + step.dump() + " не подходит: программа ничего не спрашивает");
      std::string name = step["run"].get<std::string>();
      int arg = step.value("arg", 0);
      if (!app::runRoutine(ctx, name, arg)) throw ui::ScriptError("нет процедуры " + name);
      ctx.db.closeAll();
    }
  } catch (const std::exception& e) {
    std::cerr << "zatrax-script: " << utf8Message(e) << "\n";
    return 1;
  }
  return 0;
}
