#include "platform/libzip_calls.h"

#include <memory>
#include <string>

#include "platform/shared_library.h"
#include "platform/zip_archive.h"

namespace zatrax::platform {
namespace {

struct Loaded {
  std::unique_ptr<SharedLibrary> library;
  Libzip calls;
  std::string missing;  // why it could not be loaded
};

Loaded load() {
  Loaded l;
  l.library = SharedLibrary::open({"libzip.so.4", "libzip.so.5", "libzip.so"}, l.missing);
  if (!l.library) return l;
  l.missing.clear();
#define ZATRAX_LIBZIP_BIND(name)                                                \
  l.calls.name = reinterpret_cast<decltype(&::name)>(l.library->symbol(#name)); \
  if (!l.calls.name && l.missing.empty()) l.missing = #name;
  ZATRAX_LIBZIP_CALLS(ZATRAX_LIBZIP_BIND)
#undef ZATRAX_LIBZIP_BIND
  return l;
}

}  // namespace

const Libzip& libzip() {
  // Kept loaded to the program's end, as libpq is (server/libpq_calls.cpp).
  static const Loaded& loaded = *new Loaded(load());
  if (!loaded.missing.empty()) throw ZipError("cannot load libzip: " + loaded.missing);
  return loaded.calls;
}

}  // namespace zatrax::platform
