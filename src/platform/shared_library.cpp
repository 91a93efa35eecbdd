/*
 * Wraps dlopen, dlsym and dlclose so that a loaded handle has one owner and is closed with it.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace zatrax::platform {

std::unique_ptr<SharedLibrary> SharedLibrary::open(std::initializer_list<const char*> names, std::string& why) {
  for (const char* name : names) {
    if (void* h = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return std::unique_ptr<SharedLibrary>(new SharedLibrary(h));
    const char* error = ::dlerror();
    // Each failure overwrites the one before; when a later name loads, the earlier failure's text
    // stays in `why`.
    why = error ? error : name;
  }
  return nullptr;
}

SharedLibrary::~SharedLibrary() { ::dlclose(handle_); }

void* SharedLibrary::symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace zatrax::platform
