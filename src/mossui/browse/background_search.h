#pragma once
// A search over a large table run beside the window: the work goes to a thread of its
// own; when it has not ended after about 100 ms a progress line shows how far it got,
// and Esc stops it. Meanwhile the window is painted and other keys and clicks wait for
// nothing (they are dropped), so nothing changes the table under the search.
#include <QString>
#include <functional>

#include "ui/browse_rows.h"

class QLabel;

namespace zatrax::mossui {

class BackgroundSearch {
 public:
  /// `line` shows the progress (hidden again at the end).
  explicit BackgroundSearch(QLabel* line) : line_(line) {}

  /// Runs `work` with a progress callback to pass to the search, and returns when it
  /// has ended (stopped or not). What `work` throws is thrown here.
  void run(const QString& what, const std::function<void(const ui::ScanProgress&)>& work);

 private:
  QLabel* line_;
};

}  // namespace zatrax::mossui
