#include "server/libpq_calls.h"

#include <memory>
#include <string>

#include "platform/shared_library.h"
#include "server/server_error.h"

using namespace zatrax::platform;

namespace zatrax::server {
namespace {

struct Loaded {
  std::unique_ptr<SharedLibrary> library;
  Libpq calls;
  std::string missing;  // why it could not be loaded
};

Loaded load() {
  Loaded l;
  std::string why;
  l.library = SharedLibrary::open({"libpq.so.5", "libpq.so"}, why);
  if (!l.library) {
    l.missing = why;
    return l;
  }
#define ZATRAX_LIBPQ_BIND(name)                                                         \
  l.calls.name = reinterpret_cast<decltype(&::name)>(l.library->symbol(#name));         \
  if (!l.calls.name && l.missing.empty()) l.missing = #name;
  ZATRAX_LIBPQ_CALLS(ZATRAX_LIBPQ_BIND)
#undef ZATRAX_LIBPQ_BIND
  return l;
}

}  // namespace

const Libpq& libpq() {
  // Kept loaded to the program's end: unloaded at its exit, the libraries libpq brought
  // in would go while their own exit handlers may still run.
  static const Loaded& loaded = *new Loaded(load());
  if (!loaded.missing.empty())
    throw ServerError(ServerError::Kind::Unreachable,
                      {ru("Не удалось загрузить библиотеку связи с сервером базы данных (libpq): ") +
                           toCp866(loaded.missing),
                       ru("Установите клиент PostgreSQL (пакет libpq5).")});
  return loaded.calls;
}

}  // namespace zatrax::server
