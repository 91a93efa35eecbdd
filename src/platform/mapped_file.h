#pragma once
// The sort reads a whole table once and then picks its records out of order. Read
// into fresh memory, the table costs a page fault and a copy per page (on some virtual
// machines more than the sort itself); mapped, it is read where the system's cache
// already holds it.
//
// A mapped page that another program cuts off the file would end the program (SIGBUS).
// Here such a page reads as zeros instead, and the view says it was cut short, so the
// caller throws away what it made of it and reports a read error.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace zatrax::platform {

class MappedFile {
 public:
  /// A read-only view of `length` bytes of `fd` from `offset`, followed by at least 16
  /// readable bytes of slack; null when the file cannot be mapped (read it instead).
  static std::unique_ptr<MappedFile> map(int fd, std::uint64_t offset, std::size_t length);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const char* data() const { return data_; }
  /// Some of the bytes were gone from the file when they were read, or are gone now:
  /// they read as zeros.
  bool cutShort() const;

 private:
  MappedFile(int fd, std::uint64_t end, char* area, std::size_t areaLength, const char* data, int slot)
      : fd_(fd), end_(end), area_(area), areaLength_(areaLength), data_(data), slot_(slot) {}
  int fd_;
  std::uint64_t end_;  // the file must reach this far
  char* area_;
  std::size_t areaLength_;
  const char* data_;
  int slot_;  // in the table the SIGBUS handler looks in
};

}  // namespace zatrax::platform
