#include "platform/running_program.h"

namespace zatrax::platform {

// Linux's own name of every process's program file.
std::filesystem::path runningProgram() { return "/proc/self/exe"; }

}  // namespace zatrax::platform
