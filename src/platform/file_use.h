#pragma once
// Marks files as in use across processes and workstations, so that emptying the shared
// TEMP folder, or clearing what an interrupted rewrite left, leaves alone what another
// copy of the program is still writing or showing.
//
// Two lock bytes far past any data say so: the byte every open table locks (shared or
// exclusive), and the hold byte, held shared on a work file from the moment it is named
// until it is deleted, and on the new file of a whole-table rewrite while it is written.
#include <filesystem>
#include <string>

namespace zatrax::platform {

/// The byte every open table locks (shared or exclusive); far past any data.
inline constexpr long long kInUseLockByte = 0x7FFFFFFE;
/// The byte a work file or a rewrite's new file is held on.
inline constexpr long long kHoldLockByte = 0x7FFFFFFC;

/// Holds a shared lock on the file's in-use byte for its lifetime. A file that cannot be
/// opened is simply not held.
class FileInUse {
 public:
  explicit FileInUse(const std::filesystem::path& file);
  ~FileInUse();
  FileInUse(const FileInUse&) = delete;
  FileInUse& operator=(const FileInUse&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

/// True when some open file description (a table opened by any process, a FileInUse, a
/// held work file) holds the file.
bool fileInUse(const std::filesystem::path& file);

/// Deletes `file` unless something holds it (an open table, a work file named and not yet
/// deleted, a rewrite being written). The check and the deletion are one step for the
/// holders: a holder that comes later finds the file gone. True when the file went.
bool removeUnlessHeld(const std::filesystem::path& file);

/// Holds a freshly created file (descriptor `fd`, opened for reading) on the hold byte.
/// False when someone removing it holds it, or it was removed before the hold: the
/// caller then makes another. A file system without locks holds nothing and says true.
bool holdCreatedFile(int fd);

enum class WorkFileHold {
  Held,       ///< made and held
  NameTaken,  ///< something is already under the name
  Failed,     ///< the folder takes no new file
};
/// Creates the work file `file` (empty; it must not exist yet) and holds it until
/// releaseWorkFile.
WorkFileHold holdNewWorkFile(const std::filesystem::path& file);
/// Drops the hold of a work file (after its deletion).
void releaseWorkFile(const std::filesystem::path& file);
/// Drops every work file hold of this process (at quit, before TEMP is emptied).
void releaseAllWorkFiles();

/// Moves the hold of a work file to the new file renamed over it, so that the name is
/// held before, during and after the rename. Does nothing for a file not held.
class HoldMove {
 public:
  HoldMove(const std::filesystem::path& newFile, const std::filesystem::path& target);
  ~HoldMove();
  HoldMove(const HoldMove&) = delete;
  HoldMove& operator=(const HoldMove&) = delete;
  /// Call after the rename succeeded: the new file now carries the hold.
  void renamed();

 private:
  std::string key_;
  int fd_ = -1;
};

/// How a file answers the lock an exclusively opened table takes.
enum class LockProbe { Free, InUse, NoLocks };

/// Holds `file` with the lock of an exclusively opened table for its lifetime, so that
/// no copy of the program opens it meanwhile. A missing file is free.
class ExclusiveHold {
 public:
  explicit ExclusiveHold(const std::filesystem::path& file);
  ~ExclusiveHold();
  ExclusiveHold(ExclusiveHold&& other) noexcept
      : fd_(other.fd_), probe_(other.probe_), file_(std::move(other.file_)), gate_(other.gate_),
        gateFile_(std::move(other.gateFile_)) {
    other.fd_ = -1;
    other.gate_ = nullptr;
  }
  ExclusiveHold(const ExclusiveHold&) = delete;
  ExclusiveHold& operator=(const ExclusiveHold&) = delete;
  LockProbe probe() const { return probe_; }

 private:
  int fd_ = -1;
  LockProbe probe_ = LockProbe::Free;
  std::filesystem::path file_;
  class TableGate* gate_ = nullptr;  // the gate that holds it too
  std::filesystem::path gateFile_;
};

}  // namespace zatrax::platform
