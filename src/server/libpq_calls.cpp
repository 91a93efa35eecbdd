/*
 * Fills a table of libpq's functions from the shared library and checks on each request that no
 * name was missing before handing it out.
 */
#include "server/libpq_calls.h"

#include "platform/shared_library.h"
#include "server/server_error.h"

using namespace zatrax::platform;

namespace zatrax::server {

const Libpq& libpq() {
  const auto& loaded = loadedOnce<Libpq>(
      {"libpq.so.5", "libpq.so"}, [](const SharedLibrary& library, Libpq& calls, std::string& missing) {
// The header's list makes both the members of Libpq and these bindings, so a call added there is
// also looked up here.
#define ZATRAX_LIBPQ_BIND(name) bindCall(library, calls.name, #name, missing);
        ZATRAX_LIBPQ_CALLS(ZATRAX_LIBPQ_BIND)
#undef ZATRAX_LIBPQ_BIND
      });
  if (!loaded.missing.empty())
    throw ServerError(ServerError::Kind::Unreachable,
                      {ru("Не удалось загрузить библиотеку связи с сервером базы данных (libpq): ") +
                           toCp866(loaded.missing),
                       ru("Установите клиент PostgreSQL (пакет libpq5).")});
  return loaded.calls;
}

}  // namespace zatrax::server
