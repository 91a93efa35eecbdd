#include "sheet/xlsx_calls.h"

#include <memory>

#include "platform/shared_library.h"

namespace zatrax::sheet {
namespace {

struct Loaded {
  std::unique_ptr<platform::SharedLibrary> library;
  Libxlsx calls;
  std::string missing;  // why it could not be loaded
};

const Loaded& loaded() {
  // Kept loaded to the program's end, as libpq is (server/libpq_calls.cpp).
  static const Loaded& l = *[] {
    auto* x = new Loaded;
    x->library = platform::SharedLibrary::open({"libxlsxwriter.so.4", "libxlsxwriter.so"}, x->missing);
    if (!x->library) return x;
    x->missing.clear();
#define ZATRAX_XLSX_BIND(name)                                                      \
  x->calls.name = reinterpret_cast<decltype(&::name)>(x->library->symbol(#name));   \
  if (!x->calls.name && x->missing.empty()) x->missing = #name;
    ZATRAX_XLSX_CALLS(ZATRAX_XLSX_BIND)
#undef ZATRAX_XLSX_BIND
    return x;
  }();
  return l;
}

}  // namespace

const Libxlsx* loadXlsx(std::string& why) {
  const Loaded& l = loaded();
  if (l.missing.empty()) return &l.calls;
  why = l.missing;
  return nullptr;
}

const Libxlsx& xlsx() { return loaded().calls; }

}  // namespace zatrax::sheet
