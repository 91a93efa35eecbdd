/*
 * Builds a report in memory: finished lines pile up in a list while one open line takes appended
 * text, its length serving as the column. Nothing reaches the disk until save, which joins the
 * whole text first.
 */
#include "platform/line_writer.h"

#include <fstream>
#include <stdexcept>

namespace zatrax::platform {

void LineWriter::down(int k, int c) {
  for (int i = 0; i < k; ++i) {
    lines_.push_back(std::move(current_));
    // A moved-from value has no promised content, so it is emptied before col measures it.
    current_.clear();
  }
  col(c);
}

void LineWriter::col(int c) {
  if (c > 0 && current_.size() < static_cast<std::size_t>(c)) current_.resize(static_cast<std::size_t>(c), ' ');
}

void LineWriter::write(std::string_view text) { current_ += text; }

void LineWriter::newLine(std::string_view text) {
  lines_.push_back(std::move(current_));
  current_ = Text(text);
}

Text LineWriter::text() const {
  Text out;
  for (const auto& l : lines_) {
    out += l;
    out += '\n';
  }
  out += current_;
  out += '\n';
  return out;
}

void LineWriter::save(const std::filesystem::path& path) const {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  Text t = text();
  f.write(t.data(), static_cast<std::streamsize>(t.size()));
  // Closing first flushes the buffer, so a failed last write shows in the check.
  f.close();
  if (!f) throw std::runtime_error("cannot write report file " + path.string());
}

}  // namespace zatrax::platform
