#pragma once
// The running program's own file: where the installed files beside it are looked for,
// and what a new program folder copies.
#include <filesystem>

namespace zatrax::platform {

/// The running program's file as the system names it; a link to the real one, which
/// std::filesystem::canonical gives.
std::filesystem::path runningProgram();

}  // namespace zatrax::platform
