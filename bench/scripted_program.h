#pragma once
// A program folder of its own for TEMP and settings, reading the tables of a large
// benchmark folder (PATHDB), with the scripted library and a fixed clock; removed
// when the benchmark ends.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/startup.h"
#include "bench_common.h"
#include "ui/scripted_library.h"

namespace zatrax::bench {

struct ScriptedProgram {
  ScriptedProgram(const std::string& name, std::int64_t records, ui::DateTime today)
      : dir(scratchFolder(name)), clock(today) {
    ctx.emplace(lib, clock, dir);
    app::prepare(*ctx);
    ctx->settings.set("PATHDB", ui::Value::of((largeFolder(records) / "DB").string() + "/"));
  }
  ~ScriptedProgram() {
    ctx.reset();
    std::filesystem::remove_all(dir);
  }
  ScriptedProgram(const ScriptedProgram&) = delete;
  ScriptedProgram& operator=(const ScriptedProgram&) = delete;

  std::filesystem::path dir;
  ui::ScriptedLibrary lib;
  ui::FixedClock clock;
  std::optional<ui::Context> ctx;
};

}  // namespace zatrax::bench
