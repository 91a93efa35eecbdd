#pragma once
// A program folder with the entry tests' books, for the data check: records with
// each kind of problem are added by the tests.
#include <string>
#include <vector>

#include "entry/entry_fixture.h"

namespace zatrax::test {

class CheckTest : public EntryTest {
 protected:
  /// A LIMIT.DB row: the classification of row() and the three plan amounts.
  static Row planRow(int year, int month, int bill, int org, const std::string& mo, const std::string& kod,
                     const std::string& podkod, int statn, const std::string& summa2, const std::string& summa,
                     const std::string& summa1) {
    Row r = row(year, month, bill, org, mo, kod, podkod, statn, summa);
    r["SUMMA2"] = summa2;
    r["SUMMA1"] = summa1;
    return r;
  }
  static Row with(Row r, const Row& changes) {
    for (const auto& [f, v] : changes) r[f] = v;
    return r;
  }
  /// A record free of problems.
  static Row clean() { return row(2024, 3, 1, 1, "МО-1", "210", "211", 1, "100"); }

  /// The lines of the one TXTVIEW call.
  std::vector<std::string> reportLines() const {
    auto v = calls("TXTVIEW");
    if (v.size() != 1) return {};
    std::vector<std::string> out;
    std::string text = v[0].at("text").get<std::string>();
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    return out;
  }
};

}  // namespace zatrax::test
