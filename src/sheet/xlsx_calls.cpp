/*
 * Fills the Libxlsx table with the library's functions and hands it out. loadXlsx tells through
 * `why` what could not be bound; xlsx() makes no such test, so loadXlsx must have succeeded first.
 */
#include "sheet/xlsx_calls.h"

#include "platform/shared_library.h"

namespace zatrax::sheet {
namespace {

const platform::LoadedCalls<Libxlsx>& loaded() {
  return platform::loadedOnce<Libxlsx>({"libxlsxwriter.so.4", "libxlsxwriter.so"},
                                       [](const platform::SharedLibrary& library, Libxlsx& calls, std::string& missing) {
// One name gives both the member and, as a string, the symbol looked up, so the two cannot drift
// apart.
#define ZATRAX_XLSX_BIND(name) platform::bindCall(library, calls.name, #name, missing);
                                         ZATRAX_XLSX_CALLS(ZATRAX_XLSX_BIND)
#undef ZATRAX_XLSX_BIND
                                       });
}

}  // namespace

const Libxlsx* loadXlsx(std::string& why) {
  const auto& l = loaded();
  if (l.missing.empty()) return &l.calls;
  why = l.missing;
  return nullptr;
}

const Libxlsx& xlsx() { return loaded().calls; }

}  // namespace zatrax::sheet
