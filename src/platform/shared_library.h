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

}  // namespace zatrax::platform
