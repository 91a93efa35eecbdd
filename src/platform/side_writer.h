#pragma once
// The entry closing writes the same sorted records to two files. The second file's
// writing (the kernel's copy into its cache and the pages it takes) runs on a thread of
// its own, one batch behind at most, while this one gathers the next batch.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zatrax::platform {

class DbfWriter;

class SideWriter {
 public:
  /// Writes every batch handed over to each of `writers`; with none, does nothing.
  explicit SideWriter(std::vector<DbfWriter*> writers);
  /// Waits for the batch being written (its buffer may go after this); its error, if
  /// any, is dropped: the caller is already leaving by an error of its own.
  ~SideWriter();
  SideWriter(const SideWriter&) = delete;
  SideWriter& operator=(const SideWriter&) = delete;

  /// Hands over `count` records at `batch`, once the batch handed before is written: the
  /// caller may then reuse that one's buffer, not this one's. Throws the error the
  /// writing met.
  void hand(const char* batch, std::size_t count);
  /// Waits for the last batch; throws the error the writing met.
  void finish();

 private:
  void run();
  void write(const char* batch, std::size_t count);
  void waitIdle(std::unique_lock<std::mutex>& lock);

  std::vector<DbfWriter*> writers_;
  std::mutex m_;
  std::condition_variable cv_;
  const char* batch_ = nullptr;  // handed over, not yet written
  std::size_t count_ = 0;
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace zatrax::platform
