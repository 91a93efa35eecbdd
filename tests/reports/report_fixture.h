#pragma once
// Report tests: a program folder with small books, helpers to run a report with
// scripted answers and to compare its text with a reference file kept beside the tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/program_folder.h"

namespace zatrax::test {

/// A FACT.DB record: year, month, source, institution, journal, КБК, article,
/// sub-article, expense, amount.
Row fact(int year, int month, int bill, int org, const std::string& mo, const std::string& razdel,
         const std::string& kod, const std::string& podkod, int statn, const std::string& summa);

/// Text lines of a report (UTF-8), the last empty line (after the final line end) dropped.
std::vector<std::string> splitLines(const std::string& text);

/// The reference file's text (UTF-8); an empty optional when the file is missing.
std::string referencePath(const std::string& name);

/// Compares a report with tests/reports/expected/<name> line by line; a missing
/// reference fails. With ZATRAX_WRITE_REFERENCES=1 the actual text is written there
/// (the test still fails, so that a written file is always looked at).
void expectReference(const std::string& name, const std::string& actual);

class ReportTest : public ProgramFolderTest {
 public:
  /// Appends rows to a table of the data folder.
  void addRows(const std::string& file, const std::vector<Row>& rows) { fill(file, rows); }
  /// Replaces every record of a table with these rows.
  void replaceRows(const std::string& file, const std::vector<Row>& rows);

 protected:
  /// Two sources, two institutions, two journals, two КБК codes, two articles, three
  /// sub-articles, five expenses in two groups.
  void fillBooks();
  /// The text of the one viewer call with this name (TXTVIEW, TEXTEDIT or EDITOR).
  std::string viewerText(const std::string& call);
  /// The texts of all ERRORBOX calls, one line each joined by '\n'.
  std::vector<std::string> errors();
  /// The viewer text's lines.
  std::vector<std::string> viewerLines(const std::string& call) { return splitLines(viewerText(call)); }
};

/// True when some line equals `line` exactly.
bool hasLine(const std::vector<std::string>& lines, const std::string& line);
/// True when some line starts with `prefix`.
bool hasLineStarting(const std::vector<std::string>& lines, const std::string& prefix);
/// The first line starting with `prefix`, or "" when none.
std::string lineStarting(const std::vector<std::string>& lines, const std::string& prefix);

/// `text` padded with blanks to `width` characters (UTF-8 text, counted in characters).
std::string pad(const std::string& text, std::size_t width);
/// The amount cells of a line from column 64: "1500.00" right-aligned in 15, blanks
/// for "", one blank between cells.
std::string cells(const std::vector<std::string>& amounts);

/// The two КБК codes of fillBooks().
extern const std::string kKbk1;
extern const std::string kKbk2;

/// A year of records: both institutions, both journals, one closing entry of March.
void usualFacts(ReportTest& t);

/// A report run checked by its lines: `block` must stand in the report as consecutive
/// lines, and no line may start with any of `absent`.
struct ReportCase {
  std::string name;
  std::function<void(ReportTest&)> setup;  // books and records beyond fillBooks()
  nlohmann::ordered_json answers;
  std::vector<std::string> block;
  std::vector<std::string> absent;
  friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
};
void expectBlockAndAbsent(const std::vector<std::string>& lines, const ReportCase& c);

/// An expense line: "РАСХОД:   " and the entry from column 1, the cells from column 64.
std::string expenseLine(const std::string& entry, const std::vector<std::string>& amounts);
/// A line of text from column 1 with the cells from column 64.
std::string totalLine(const std::string& text, const std::vector<std::string>& amounts);

}  // namespace zatrax::test
