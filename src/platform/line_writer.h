#pragma once
// Positioned text output of the reports: a current row and column over a text file.
// Columns count from 0; text is CP866 bytes, one byte per column.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp866.h"

namespace zatrax::platform {

class LineWriter {
 public:
  /// Ends the current line, starts k new lines (k - 1 of them empty) and pads the
  /// last one with blanks up to column c.
  void down(int k, int c);
  /// Pads the current line with blanks up to column c.
  void col(int c);
  /// Appends text at the current position.
  void write(std::string_view text);
  /// Starts one new line and writes the text at column 0.
  void newLine(std::string_view text);

  /// Everything written so far, lines joined with '\n' and ending with '\n'.
  Text text() const;
  /// Writes text() to `path` (created anew). Throws std::runtime_error on failure.
  void save(const std::filesystem::path& path) const;
  std::size_t column() const { return current_.size(); }

 private:
  std::vector<Text> lines_;
  Text current_;
};

}  // namespace zatrax::platform
