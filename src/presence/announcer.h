#pragma once
// This copy's announcement in the data folder, kept up to date for as long as the copy
// runs: the routine it is in and the tables of the folder it holds (it listens to every
// table opened and closed). Removed when the copy ends; a copy that was killed leaves a
// file without its lock, which readers skip and the next start removes.
#include <filesystem>
#include <functional>
#include <map>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/open_file.h"
#include "platform/table_use.h"
#include "platform/who.h"
#include "presence/announcement.h"

namespace zatrax::presence {

class Announcer : public platform::TableUseObserver {
 public:
  /// `now` gives "DD.MM.YYYY HH:MM:SS". Never throws: when the folder takes no
  /// announcement (read-only, no locks), `failure()` says why and the copy works as before.
  Announcer(const std::filesystem::path& dataFolder, const platform::Who& who, std::function<std::string()> now);
  ~Announcer() override;
  Announcer(const Announcer&) = delete;
  Announcer& operator=(const Announcer&) = delete;

  /// Empty when the announcement is there; otherwise why it is not (Russian, UTF-8).
  const std::string& failure() const { return failure_; }
  const std::filesystem::path& file() const { return file_; }

  /// The routine the user is in now (its menu text); empty: the main menu.
  void setRoutine(const std::string& routine);
  std::string routine();

  void opened(const std::filesystem::path& table, platform::OpenMode mode) noexcept override;
  void closed(const std::filesystem::path& table, platform::OpenMode mode) noexcept override;

 private:
  struct Use {
    int exclusive = 0;
    int shared = 0;
    std::string since;
  };
  /// The table's name when it lies in the data folder; empty otherwise.
  std::string nameInFolder(const std::filesystem::path& table) const;
  void write();  // under mutex_
  /// Writes the announcement if no reader holds it now; never waits for one. Under mutex_.
  bool tryWrite();
  /// Tries again every few milliseconds, on a thread of its own, until written or stopped.
  void retryLater();  // under mutex_

  std::filesystem::path folder_;
  std::function<std::string()> now_;
  std::filesystem::path file_;
  std::optional<platform::OpenFile> open_;  // empty: no announcement
  std::string failure_;
  std::mutex mutex_;
  Announcement said_;
  std::map<std::string, Use> uses_;
  bool stale_ = false;  // the file lags behind said_
  bool stop_ = false;
  bool retrying_ = false;
  std::condition_variable stopped_;
  std::thread retry_;
};

}  // namespace zatrax::presence
