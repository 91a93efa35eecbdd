/*
 * Fills the table of libzip calls by name, in one macro pass over the header's list.
 */
#include "platform/libzip_calls.h"

#include "platform/shared_library.h"
#include "platform/zip_archive.h"

namespace zatrax::platform {

const Libzip& libzip() {
  const auto& loaded = loadedOnce<Libzip>(
      {"libzip.so.4", "libzip.so.5", "libzip.so"}, [](const SharedLibrary& library, Libzip& calls, std::string& missing) {
#define ZATRAX_LIBZIP_BIND(name) bindCall(library, calls.name, #name, missing);
        ZATRAX_LIBZIP_CALLS(ZATRAX_LIBZIP_BIND)
#undef ZATRAX_LIBZIP_BIND
      });
  // Tested on each call, so later callers too get the exception while something is missing.
  if (!loaded.missing.empty()) throw ZipError("cannot load libzip: " + loaded.missing);
  return loaded.calls;
}

}  // namespace zatrax::platform
