/*
 * Passes record batches to a worker thread through a single slot, batch_, guarded by m_. hand()
 * waits for the slot to empty, fills it and returns; run() writes the batch and then empties the
 * slot; finish() waits for the last one. Because the slot is emptied only after the writing, an
 * empty slot also means the earlier buffer is free. Without a thread, hand() writes the batch
 * itself and an error comes out at once.
 */
#include "platform/side_writer.h"

#include <system_error>
#include <utility>

#include "platform/dbf_table.h"

namespace zatrax::platform {

SideWriter::SideWriter(std::vector<DbfWriter*> writers) : writers_(std::move(writers)) {
  if (writers_.empty()) return;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread to be had: each batch is written when handed over.
  }
}

SideWriter::~SideWriter() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(m_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void SideWriter::write(const char* batch, std::size_t count) {
  for (DbfWriter* w : writers_) w->add(batch, count);
}

void SideWriter::waitIdle(std::unique_lock<std::mutex>& lock) {
  cv_.wait(lock, [&] { return batch_ == nullptr; });
  // The exchange clears the error, so it is thrown once; a hand() that throws here has not taken
  // its new batch.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void SideWriter::hand(const char* batch, std::size_t count) {
  if (writers_.empty()) return;
  if (!thread_.joinable()) {
    write(batch, count);
    return;
  }
  {
    std::unique_lock lock(m_);
    waitIdle(lock);
    batch_ = batch;
    count_ = count;
  }
  cv_.notify_all();
}

void SideWriter::finish() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(m_);
  waitIdle(lock);
}

void SideWriter::run() {
  std::unique_lock lock(m_);
  for (;;) {
    // Stopping waits for the batch in hand: its buffer is the caller's.
    cv_.wait(lock, [&] { return batch_ != nullptr || stop_; });
    if (batch_ == nullptr) return;
    const char* batch = batch_;
    const std::size_t count = count_;
    // Unlocked for the slow part; batch_ stays set meanwhile, which keeps waitIdle() from
    // returning or touching error_.
    lock.unlock();
    std::exception_ptr error;
    if (!error_) {
      try {
        write(batch, count);
      } catch (...) {
        error = std::current_exception();
      }
    }
    lock.lock();
    if (error) error_ = error;
    batch_ = nullptr;
    cv_.notify_all();
  }
}

}  // namespace zatrax::platform
