#pragma once
// The report frame: the steps every report of the family shares, written once.
//
// A report makes one ReportFrame and calls its steps in order:
//   loadBooks (F1)  nameWorkFiles (F2)  checkBooks (F3)  addPlaceholders (F4)
//   askPeriod (F5)  chooseSelection (F6)  showWait (F7)
//   passFactInParts (F8 all-journal pass and F9 extract, one pass over the source table)
//   readInParts + the report's own reference checks (F10; fail() on the first bad record)
//   setPrintSettings + out() (F11)  heading helpers (F12)  the report's body (F13)
//   writeAllJournalLine / writeDateTime (F14)  show (F15)
// What differs per report is passed in: the title, which books, the dialog's texts and
// defaults, which menus are shown, the record conditions and the body.
//
// Every exit, early, with a message or by an exception, closes all tables, removes the
// wait message when it is shown and deletes every work file the frame named: that is
// the destructor's job, so a report body can simply return.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/fixed_key_map.h"
#include "platform/line_writer.h"
#include "platform/money.h"
#include "reports/fact_record.h"
#include "reports/record_parts.h"
#include "sheet/sheet.h"
#include "ui/context.h"

namespace zatrax::reports {

using platform::Money;
using platform::Text;
using ui::Lines;

// ---------------------------------------------------------------- display lists

/// The books a report can read into display lists (F1).
enum class Book { Articles, SubArticles, Kbk, Expenses, Sources, Institutions, Journals, Groups };

/// The display lists of one run; a list not loaded stays empty.
struct Dictionaries {
  Lines articles;      ///< KOD.DB: "KOD NAME"
  Lines subArticles;   ///< PODKOD.DB: "PODKOD NAME"
  Lines kbk;           ///< RAZDEL.DB: "KOD NAME" (17-character code)
  Lines expenses;      ///< STAT.DB: "STATN NAME", number right-aligned in 4
  Lines sources;       ///< SCET.DB: "NUMBER NAME", number right-aligned in 2
  Lines institutions;  ///< UCH.DB: "NOM UCH", number right-aligned in 3
  Lines journals;      ///< MO.DB: the journal's name alone
  Lines groups;        ///< GRUP.DB: "NUMBER NAME", number right-aligned in 2
  Lines& list(Book b);
  const Lines& list(Book b) const;
};

/// Reads one book into its display list (READDBF; an unreadable table gives an error
/// box and an empty list).
Lines readBook(ui::Context& ctx, Book b);

/// The first entry that begins with `code`, or nullptr.
const Text* entryByCode(const Lines& list, std::string_view code);
/// The number written in the first `width` characters of an entry (0 when none).
std::int64_t entryNumber(std::string_view entry, std::size_t width);
/// The 0-based position of the first entry whose first `width` characters read as
/// `number`, or -1.
int positionByNumber(const Lines& list, std::int64_t number, std::size_t width);
inline const Text* entryByNumber(const Lines& list, std::int64_t number, std::size_t width) {
  int p = positionByNumber(list, number, width);
  return p < 0 ? nullptr : &list[static_cast<std::size_t>(p)];
}

/// The placeholder entries appended at F4 (49 and 50 characters).
Text subArticlePlaceholder();
Text expensePlaceholder();

/// The standard messages of the reference check (F10).
Text articleMissing(std::string_view kod);     ///< "Статья … отсутствует в справочнике \"Статьи\"!"
Text subArticleMissing(std::string_view podkod);  ///< "Подстатья … \"Подстатьи\"!"
Text expenseMissing(std::int64_t statn);       ///< "Расход … \"Расходы учреждения по подстатьям\"!"

// ---------------------------------------------------------------- period and selection

/// The period: year GDR, first month MS1, last month MS2.
struct Period {
  int GDR = 0;
  int MS1 = 0;
  int MS2 = 0;
  /// Inside the chosen months (MS1 <= month <= MS2).
  bool inPeriod(std::int64_t month) const { return MS1 <= month && month <= MS2; }
  /// From January up to the last chosen month (month <= MS2).
  bool toDate(std::int64_t month) const { return month <= MS2; }
};

/// The user's choice. Sources and institutions are held as 1-based positions in their
/// lists, as the menus return them, but records are matched by the number written at
/// the start of the chosen entry, so a book numbered with gaps still selects rightly.
/// A source, institution or journal selection as long as its list ("all chosen")
/// imposes no condition; a non-empty КБК list always does, so that a record with a
/// blank or unknown RAZDEL is left out even when every code is chosen.
struct Selection {
  std::vector<int> SC_;     ///< chosen sources (positions)
  std::vector<int> UAVIBOR; ///< chosen institutions (positions)
  Lines MO_;                ///< chosen journals, by name
  Lines NARAZDEL;           ///< chosen КБК codes, 17 characters each
  std::size_t LB = 0;       ///< entries in the source list
  std::size_t LO = 0;       ///< entries in the institution list
  std::size_t AM = 0;       ///< entries in the journal list
  std::size_t LR = 0;       ///< entries in the КБК list
  std::vector<std::int64_t> billNumbers;  ///< numbers of the chosen sources
  std::vector<std::int64_t> orgNumbers;   ///< numbers of the chosen institutions

  bool allSources() const { return SC_.size() >= LB; }
  bool allInstitutions() const { return UAVIBOR.size() >= LO; }
  bool allJournals() const { return MO_.size() >= AM; }
  bool allKbk() const { return NARAZDEL.size() >= LR; }
  /// Fewer journals chosen than the list holds: the all-journal totals are reckoned.
  bool someJournals() const { return !allJournals(); }

  bool sourcePasses(std::int64_t bill) const;
  bool institutionPasses(std::int64_t org) const;
  /// The КБК condition: RAZDEL among the chosen codes whenever the КБК list is not
  /// empty, also with every code chosen.
  bool kbkPasses(std::string_view razdel) const;
  /// MO is one of the chosen journal names (trailing blanks ignored).
  bool journalChosen(std::string_view mo) const;

  /// YEAR equals the year, and the source, institution and КБК conditions hold.
  bool common(const FactRecord& r, int year) const;
  /// Readies the conditions for a pass over `t` whose records are tested on several
  /// threads at once: afterwards they only read.
  void prepare(const platform::Table& t) const;
  /// The chosen КБК codes in a table keyed by RAZDEL's bytes: a table holds millions of
  /// records and a few dozen codes. Made on first use (or by prepare); a copy starts
  /// empty.
  struct KbkCodes {
    KbkCodes() = default;
    KbkCodes(const KbkCodes&) {}
    KbkCodes& operator=(const KbkCodes&) {
      map.reset();
      return *this;
    }
    std::unique_ptr<platform::FixedKeyMap<bool>> map;
    std::size_t codes = 0;  // NARAZDEL's size when it was made
  };
  mutable KbkCodes kbkCodes_;
  void makeKbkCodes(std::size_t razdelLength) const;

  /// The all-journal totals' condition: common() and not the closing entry.
  bool allJournalCounts(const FactRecord& r, int year) const { return common(r, year) && !r.closingEntry(); }
  /// The extract condition of the actual-expenditure report: common(), MONTH <= MS2,
  /// and with some journals chosen MO among them, else MO not the closing entry.
  bool factExtract(const FactRecord& r, const Period& p) const;
};

/// When a selection menu is shown.
enum class MenuRule {
  Always,           ///< even for a single entry
  MoreThanOne,      ///< a single entry is taken without asking
  NotEmpty,         ///< КБК: a menu for any entries, no condition without entries
  Never,            ///< every entry is taken
};

struct SelectionMenus {
  MenuRule sources = MenuRule::MoreThanOne;
  MenuRule institutions = MenuRule::MoreThanOne;
  MenuRule journals = MenuRule::Always;
  MenuRule kbk = MenuRule::NotEmpty;
};

/// The texts and defaults of the period dialog.
struct PeriodDialog {
  Text subtitle;                 ///< e.g. "Выбор периода"
  std::array<Text, 3> labels;    ///< year, first month, last month
  int firstMonth = 0;            ///< default first month; 0: the current month
};
/// The actual-expenditure reports' dialog: "Выбор периода", "Год", "от месяца", "до месяца".
PeriodDialog standardPeriodDialog();
/// Why the typed period cannot be taken, naming the field: a year outside 1900-2099
/// (an empty one too), a month outside 1-12, a first month after the last.
std::optional<ui::FormRefusal> periodRefusal(const PeriodDialog& dialog, const std::vector<Text>& values);

/// Which viewer shows the finished report.
enum class Viewer { Txtview, Textedit, Editor };

// ---------------------------------------------------------------- the frame

class ReportFrame {
 public:
  /// `title` is the period dialog's and every selection menu's title.
  ReportFrame(ui::Context& ctx, Text title);
  ~ReportFrame();
  ReportFrame(const ReportFrame&) = delete;
  ReportFrame& operator=(const ReportFrame&) = delete;

  ui::Context& ctx;
  const Text title;
  Dictionaries books;
  Period period;
  Selection sel;
  std::filesystem::path reportFile;   ///< PATHTMP + RFILE(1)
  std::filesystem::path extractFile;  ///< PATHTMP + RFILE(); empty when not named

  /// F1: reads the books into their lists.
  void loadBooks(std::initializer_list<Book> which);
  /// F2: names the report file and, when asked, the extract table. Nothing is created.
  void nameWorkFiles(bool withExtract = true);
  /// Names one more work file in PATHTMP (a table unless textFile), deleted on every
  /// exit like the other two.
  std::filesystem::path addWorkFile(bool textFile);
  /// F3: false (after ERRORBOX `message`) when one of `required` is empty.
  bool checkBooks(std::initializer_list<Book> required, const Text& message);
  /// F4: the two placeholder entries.
  void addPlaceholders();
  /// F5: the period dialog; false when cancelled. Year and months default to today; the
  /// form takes only a period periodRefusal() accepts.
  bool askPeriod(const PeriodDialog& dialog);
  /// F6: the selection menus in the order sources, institutions, journals, КБК; false
  /// when a menu was cancelled. Sets LB, LO, AM, LR, turns journal positions into names
  /// and КБК positions into their 17-character codes.
  bool chooseSelection(const SelectionMenus& menus = {});
  /// F7: shows "Подождите, пожалуйста..."; hideWait removes it (once).
  void showWait();
  void hideWait();
  bool waitShown() const { return wait_; }

  /// The pass over FACT.DB choosing the frame's extract, in runs side by side
  /// (passInParts): `makePart()` makes each run's part, whose `take(record)` sees the
  /// run's records and returns true for those the extract takes. The parts come back in
  /// the table's order. False when the report ends there (the table could not be read,
  /// or "Данные отсутствуют!" when no part took a record). The reports that use it sum
  /// the records while they are chosen and never read the extract back, so no file is
  /// written for it.
  template <class Part, class MakePart>
  bool passFactInParts(std::vector<Part>& parts, MakePart&& makePart) {
    return tookFactExtract(readInParts("FACT.DB", parts, makePart));
  }
  /// Opens `sourceFile` (a file of PATHDB) shared and offers its records to parts made
  /// by `makePart()`, in runs side by side (passInParts); the table is closed
  /// afterwards. The parts come back in the table's order. The number the parts took
  /// (passInParts); nullopt when it cannot be opened (the user was told; tables closed;
  /// the wait message removed).
  template <class Part, class MakePart>
  std::optional<std::size_t> readInParts(const std::string& sourceFile, std::vector<Part>& parts,
                                         MakePart&& makePart) {
    platform::Table* t = openSource(sourceFile, platform::OpenMode::Shared);
    if (!t) return std::nullopt;
    sel.prepare(*t);
    const std::size_t taken = passInParts(*t, parts, makePart);
    ctx.db.closeAll();
    return taken;
  }

  /// An error exit after F7: ERRORBOX, tables closed, work files deleted, and the wait
  /// message removed before or after the box (the reports differ). The caller returns.
  enum class WaitOff { BeforeMessage, AfterMessage };
  void fail(const Text& message, WaitOff order = WaitOff::BeforeMessage);
  /// "Данные отсутствуют!" for an empty extract (wait message removed first).
  void failNoData();
  /// After the pass over FACT.DB: false when it could not be read or took nothing
  /// ("Данные отсутствуют!").
  bool tookFactExtract(std::optional<std::size_t> taken);

  /// F11: SPRINT element 5 := orientation ("P" or "L"), element 6 := size; from now on
  /// out() collects the report file's lines.
  void setPrintSettings(const Text& orientation, int size);
  platform::LineWriter& out() { return out_; }

  // --- F12 heading pieces (rows relative to the current line)
  struct HeadingOptions {
    int furtherSourceColumn = 30;          ///< column of the second and later sources
    std::optional<Text> journal;           ///< a section of one journal: names it alone
    bool journals = true;                  ///< false: no journal line (a report without journals)
  };
  /// Sources (+2), institutions, journals and КБК (+1 each, journals unless left out,
  /// КБК only with a non-empty list), then the period line (+2), all at column 5.
  void writeSelectionHeading(const HeadingOptions& options);
  void writeSelectionHeading() { writeSelectionHeading(HeadingOptions{}); }
  /// The period line's text: "МАРТ - МАЙ 2024 г." or "МАРТ 2024 г.".
  Text periodText() const;
  /// The seven lines under the heading of a 96-column report: an empty line, dashes,
  /// the two column titles (the first one given), dashes, "1 │ 2 │ 3", dashes.
  void writeColumnHeader96(const Text& firstTitleLine);
  /// Moves to column 64 on the same row and writes the 15-character cells, one blank
  /// between them (blank for zero).
  void writeAmounts(std::initializer_list<Money> amounts);
  /// Row +1 column 0: `width` dashes.
  void writeDashes(int width);

  /// Row +1 column 1: `label` with the amounts, then a dash line of `width`.
  void writeTotalLine(const Text& label, std::initializer_list<Money> amounts, int width);
  /// The report's "ИТОГО" line with the amounts, then a dash line.
  void writeGrandTotal(std::initializer_list<Money> amounts, int width);

  // --- F14
  /// Row +1 column 1 "ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ" with the amounts, then a dash line.
  void writeAllJournalLine(std::initializer_list<Money> amounts, int width);
  /// Row +1: today's date at column 0, the time at column 12.
  void writeDateTime();

  // --- the spreadsheet, written beside the text from the same figures
  /// The report's spreadsheet; show() hands it to the viewer when it has rows.
  sheet::Sheet sheet;
  /// Starts the spreadsheet: the file title (the frame's title) and the period, the
  /// orientation, a Title row with `printedTitle`, one Heading row per line of
  /// `heading`, and an empty row.
  void startSheet(const Text& printedTitle, sheet::Orientation orientation, const Lines& heading);
  /// The same with the lines of the selection heading (writeSelectionHeading's texts).
  void startSheet(const Text& printedTitle, sheet::Orientation orientation, const HeadingOptions& options) {
    startSheet(printedTitle, orientation, selectionLines(options));
  }
  void startSheet(const Text& printedTitle, sheet::Orientation orientation) {
    startSheet(printedTitle, orientation, HeadingOptions{});
  }
  /// A Total row of the spreadsheet (outline level 0): `skip` empty cells, then `label`;
  /// the caller appends the amounts.
  sheet::Row& addTotalRow(int skip, const Text& label);
  /// The lines of the selection heading, trimmed, empty lines left out.
  Lines selectionLines(const HeadingOptions& options);
  /// The lines of a text, trimmed, empty lines left out.
  static Lines textLines(const Text& text);

  /// F15: saves the report file, closes all tables, removes the wait message, shows the
  /// file in the viewer (with the spreadsheet when one was built) and, when it returns,
  /// deletes the work files.
  void show(Viewer viewer, const Text& viewerTitle = {});

  /// Deletes every work file named so far (also done on every exit).
  void deleteWorkFiles();

 private:
  std::vector<int> menu(const Lines& list, const char* subject, MenuRule rule, bool& cancelled);
  /// Opens a table of PATHDB for a pass; nullptr when it cannot be opened (the user was
  /// told; tables closed; the wait message removed).
  platform::Table* openSource(const std::string& sourceFile, platform::OpenMode mode);

  platform::LineWriter out_;
  std::vector<std::filesystem::path> workFiles_;
  bool wait_ = false;
};

/// `n` dashes.
Text dashes(int n);
/// `n` blanks.
Text blanks(int n);

}  // namespace zatrax::reports
