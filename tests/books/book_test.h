#pragma once
// Helpers shared by the reference-book tests.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cp866.h"
#include "support/program_folder.h"

namespace zatrax::test {

/// UTF-8 text padded with blanks to `width` characters (as a CP866 field holds it).
inline std::string padded(const std::string& utf8, std::size_t width) {
  return platform::fromCp866(platform::padRight(platform::toCp866(utf8), width));
}

class BookTest : public ProgramFolderTest {
 protected:
  /// The texts of the status panel recorded by {"browse":"panel"} steps, in order.
  std::vector<std::string> panelTexts() const {
    std::vector<std::string> out;
    for (const auto& c : calls("browse"))
      if (c.value("action", "") == "panel") out.push_back(c.at("text").get<std::string>());
    return out;
  }
  /// The "lines" of every ERRORBOX, each box's lines joined.
  std::vector<std::string> errorTexts() const {
    std::vector<std::string> out;
    for (const auto& c : calls("ERRORBOX")) {
      std::string text;
      for (const auto& l : c.at("lines")) text += l.get<std::string>();
      out.push_back(text);
    }
    return out;
  }
  /// The names of the calls in the transcript, in order ("browse" steps included).
  std::vector<std::string> callNames() const {
    std::vector<std::string> out;
    for (const auto& c : lib.transcript()) out.push_back(c.at("call").get<std::string>());
    return out;
  }
};

}  // namespace zatrax::test
