#pragma once
// A library loaded while the program runs, for one that most runs never use: linked in,
// it and what it needs are loaded and bound at every start.
#include <initializer_list>
#include <memory>
#include <string>

namespace zatrax::platform {

class SharedLibrary {
 public:
  /// The first of `names` (system library names) that loads, with every symbol bound at
  /// once; null when none does, `why` then says what the system said.
  static std::unique_ptr<SharedLibrary> open(std::initializer_list<const char*> names, std::string& why);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  /// The address of `name`; null when the library has none.
  void* symbol(const char* name) const;

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

/// A member of a struct of a library's calls: the call's pointer, of its own type.
#define ZATRAX_CALL_MEMBER(name) decltype(&::name) name = nullptr;

/// A library's calls (a struct of function pointers) as loadedOnce gives them.
template <class Calls>
struct LoadedCalls {
  std::unique_ptr<SharedLibrary> library;
  Calls calls;
  std::string missing;  ///< why it could not be loaded, or the call it lacks; empty when loaded
};

/// `fn` bound to the library's `name`; `missing` names the first call not found.
template <class Fn>
void bindCall(const SharedLibrary& library, Fn& fn, const char* name, std::string& missing) {
  fn = reinterpret_cast<Fn>(library.symbol(name));
  if (!fn && missing.empty()) missing = name;
}

/// The first of `names` that loads, its calls bound by `bind(library, calls, missing)`,
/// once for the program's run (each caller its own). Kept loaded to the program's end:
/// unloaded at its exit, the libraries it brought in would go while their own exit
/// handlers may still run.
template <class Calls, class Bind>
const LoadedCalls<Calls>& loadedOnce(std::initializer_list<const char*> names, Bind bind) {
  static const LoadedCalls<Calls>& loaded = *[&] {
    auto* l = new LoadedCalls<Calls>;
    l->library = SharedLibrary::open(names, l->missing);
    if (l->library) {
      l->missing.clear();
      bind(*l->library, l->calls, l->missing);
    }
    return l;
  }();
  return loaded;
}

}  // namespace zatrax::platform
