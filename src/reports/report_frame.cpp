/*
 * Carries a report from its reference books to the viewer. readBook turns tables into display
 * lines, and chooseSelection turns picked lines back into the numbers, names and codes that
 * Selection tests against each record. The heading and total helpers append to one LineWriter,
 * which show saves to the report file and opens. The frame's books, sel and period are shared by
 * these steps, so the books must be loaded before the menus, and the selection made before records
 * are tested or a heading is written. The wait flag and the list of work files let fail, show and
 * the destructor clean up in whatever state a report ends.
 */
#include "reports/report_frame.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/file_names.h"
#include "ui/tables.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::reports {

// ---------------------------------------------------------------- display lists

Lines& Dictionaries::list(Book b) {
  switch (b) {
    case Book::Articles: return articles;
    case Book::SubArticles: return subArticles;
    case Book::Kbk: return kbk;
    case Book::Expenses: return expenses;
    case Book::Sources: return sources;
    case Book::Institutions: return institutions;
    case Book::Journals: return journals;
    case Book::Groups: return groups;
  }
  // The switch has no default, so this is reached only by a value outside the enum.
  throw std::logic_error("unknown book");
}

// Casting const away is harmless here: the other overload only picks a member and changes nothing,
// and the result is const again.
const Lines& Dictionaries::list(Book b) const { return const_cast<Dictionaries*>(this)->list(b); }

// The widths given to numberName are a contract with entryNumber: chooseSelection reads sources
// back with width 2 and institutions with width 3. Changing a width here means changing it there
// and in the heading columns.
Lines readBook(ui::Context& ctx, Book b) {
  using ui::fieldNumber;
  using ui::fieldText;
  const fs::path db = ctx.pathDb();
  // The returned lambda keeps the bare pointers, so the field names must outlive it; the string
  // literals passed below do.
  auto codeName = [](const char* code, const char* name) {
    return [code, name](const RecordView& r, const Table& t) {
      return fieldText(r, t, code) + " " + fieldText(r, t, name);
    };
  };
  auto numberName = [](const char* number, int width, const char* name) {
    return [number, width, name](const RecordView& r, const Table& t) {
      return fieldNumber(r, t, number, width) + " " + fieldText(r, t, name);
    };
  };
  switch (b) {
    case Book::Articles: return ui::READDBF(ctx, db / "KOD.DB", codeName("KOD", "NAME"));
    case Book::SubArticles: return ui::READDBF(ctx, db / "PODKOD.DB", codeName("PODKOD", "NAME"));
    case Book::Kbk: return ui::READDBF(ctx, db / "RAZDEL.DB", codeName("KOD", "NAME"));
    case Book::Expenses: return ui::READDBF(ctx, db / "STAT.DB", numberName("STATN", 4, "NAME"));
    case Book::Sources: return ui::READDBF(ctx, db / "SCET.DB", numberName("NUMBER", 2, "NAME"));
    case Book::Institutions: return ui::READDBF(ctx, db / "UCH.DB", numberName("NOM", 3, "UCH"));
    // The entry is the bare name, with no number before it, because journalChosen compares it
    // whole with a record's MO.
    case Book::Journals:
      return ui::READDBF(ctx, db / "MO.DB", [](const RecordView& r, const Table& t) { return fieldText(r, t, "MO"); });
    case Book::Groups: return ui::READDBF(ctx, db / "GRUP.DB", numberName("NUMBER", 2, "NAME"));
  }
  return {};
}

// This compares a prefix, not a whole code: "21" would also be answered by an entry beginning
// "211", so pass the code at its full width. The pointer leads into the list and lasts only until
// the list changes.
const Text* entryByCode(const Lines& list, std::string_view code) {
  for (const auto& e : list)
    if (startsWith(e, code)) return &e;
  return nullptr;
}

// The width must be that of the number column. With width 2, " 7 Name" is cut to " 7" and gives 7;
// with width 3 the text "1 Name" is cut to "1 N" and gives 0, since the number must fill the whole
// piece.
std::int64_t entryNumber(std::string_view entry, std::size_t width) {
  std::string_view s = entry.substr(0, std::min(width, entry.size()));
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Blank text fails in from_chars and a number followed by other characters stops short of the
  // end; both count as no number.
  if (ec != std::errc() || p != s.data() + s.size()) return 0;
  return v;
}

// An entry without a readable number counts as 0, so a search for 0 stops at the first such entry
// or at the first real 0, whichever comes earlier.
int positionByNumber(const Lines& list, std::int64_t number, std::size_t width) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (entryNumber(list[i], width) == number) return static_cast<int>(i);
  return -1;
}

// Four blanks stand in the place of the code, so entryByCode can find this entry for a code of
// four blanks.
Text subArticlePlaceholder() { return "    " + padRight(ru("Подстатья отсутствует"), 45); }
// The 0 ends in the fourth column, where readBook puts the last digit of STATN, so a search for
// number 0 with width 4 can find this entry.
Text expensePlaceholder() { return "   0 " + padRight(ru("Расход учреждения отсутствует"), 45); }

Text articleMissing(std::string_view kod) {
  return ru("Статья ") + trim(kod) + ru(" отсутствует в справочнике \"Статьи\"!");
}
Text subArticleMissing(std::string_view podkod) {
  return ru("Подстатья ") + trim(podkod) + ru(" отсутствует в справочнике \"Подстатьи\"!");
}
Text expenseMissing(std::int64_t statn) {
  return ru("Расход ") + std::to_string(statn) + ru(" отсутствует в справочнике \"Расходы учреждения по подстатьям\"!");
}

// ---------------------------------------------------------------- selection

namespace {

bool among(const std::vector<std::int64_t>& chosen, std::int64_t n) {
  return std::find(chosen.begin(), chosen.end(), n) != chosen.end();
}

}  // namespace

// With every source chosen nothing is compared, so a record whose number is missing from the book
// passes too. Institutions work the same way.
bool Selection::sourcePasses(std::int64_t bill) const { return allSources() || among(billNumbers, bill); }
bool Selection::institutionPasses(std::int64_t org) const { return allInstitutions() || among(orgNumbers, org); }

bool Selection::kbkPasses(std::string_view razdel) const {
  // All codes chosen still restricts: a blank or unknown RAZDEL is among none of them.
  if (LR == 0) return true;
  const KbkCodes& c = kbkCodes_;
  // The code table is rebuilt when it is missing, when the number of chosen codes has changed or
  // when RAZDEL has another length. Rebuilding writes to a mutable member, so a pass on several
  // threads needs prepare first.
  if (!c.map || c.codes != NARAZDEL.size() || c.map->keyLength() != razdel.size()) makeKbkCodes(razdel.size());
  return c.map->find(razdel.data()) != nullptr;
}

void Selection::makeKbkCodes(std::size_t razdelLength) const {
  auto map = std::make_unique<platform::FixedKeyMap<bool>>(razdelLength);
  // Lookup compares exactly razdelLength bytes, so a code of another length cannot be a key; a
  // repeated code is entered once.
  for (const auto& code : NARAZDEL)
    if (code.size() == razdelLength && !map->find(code.data())) map->add(code.data(), true);
  kbkCodes_.map = std::move(map);
  // This records the size of NARAZDEL, not the number of keys added. Were skipped or repeated
  // codes left out of the count, kbkPasses would find a difference on every record and rebuild
  // each time.
  kbkCodes_.codes = NARAZDEL.size();
}

void Selection::prepare(const platform::Table& t) const {
  // With no КБК entries kbkPasses returns before it looks at the table, so there is nothing to
  // make.
  if (LR == 0) return;
  const int razdel = t.field("RAZDEL");
  if (razdel >= 0) makeKbkCodes(static_cast<std::size_t>(t.layout()[static_cast<std::size_t>(razdel)].length));
}

// Blanks are cut from both sides of the comparison because MO comes from a fixed-width field.
// Leading blanks still count.
bool Selection::journalChosen(std::string_view mo) const {
  std::string_view m = mo;
  while (!m.empty() && m.back() == ' ') m.remove_suffix(1);
  for (const auto& j : MO_) {
    std::string_view c = j;
    while (!c.empty() && c.back() == ' ') c.remove_suffix(1);
    if (c == m) return true;
  }
  return false;
}

// The all-chosen tests repeat those inside sourcePasses and institutionPasses on purpose: an
// argument is evaluated before the call, so without them bill and org would be parsed for every
// record of the year.
bool Selection::common(const FactRecord& r, int year) const {
  // Fields are parsed only when a condition needs them: most selections choose all.
  return r.year() == year && (allSources() || sourcePasses(r.bill())) &&
         (allInstitutions() || institutionPasses(r.org())) && kbkPasses(r.razdel());
}

// Months before MS1 pass as well: for March to May, January and February records are taken too,
// which a year-to-date column needs. A part that also sums the period must test inPeriod itself.
bool Selection::factExtract(const FactRecord& r, const Period& p) const {
  if (!common(r, p.GDR) || !p.toDate(r.month())) return false;
  // With some journals chosen the closing entry gets no test of its own; it passes only if its MO
  // is among the chosen names.
  return someJournals() ? journalChosen(r.mo()) : !r.closingEntry();
}

PeriodDialog standardPeriodDialog() {
  return {ru("Выбор периода"), {ru("Год"), ru("от месяца"), ru("до месяца")}, 0};
}

// ---------------------------------------------------------------- the frame

ReportFrame::ReportFrame(ui::Context& c, Text t) : ctx(c), title(std::move(t)) {}

ReportFrame::~ReportFrame() {
  // Tables are closed before the work files are deleted, since a work file may itself be an open
  // table.
  ctx.db.closeAll();
  if (wait_) {
    try {
      hideWait();
    } catch (...) {
      // the library failing while a report unwinds must not end the program
    }
  }
  deleteWorkFiles();
}

// Each list is replaced, not extended, so loading a book after addPlaceholders would drop its
// placeholder.
void ReportFrame::loadBooks(std::initializer_list<Book> which) {
  for (Book b : which) books.list(b) = readBook(ctx, b);
}

void ReportFrame::nameWorkFiles(bool withExtract) {
  reportFile = addWorkFile(true);
  if (withExtract) extractFile = addWorkFile(false);
}

// The path is noted as soon as it is named, before anything is written there, so a report that
// breaks off while writing still has its file deleted.
fs::path ReportFrame::addWorkFile(bool textFile) {
  fs::path p = ctx.pathTmp() / ui::RFILE(ctx, textFile);
  workFiles_.push_back(p);
  return p;
}

// Stops at the first empty list, so the user sees one message however many books are empty.
bool ReportFrame::checkBooks(std::initializer_list<Book> required, const Text& message) {
  for (Book b : required)
    if (books.list(b).empty()) {
      ctx.ui.ERRORBOX({message});
      return false;
    }
  return true;
}

// Call this after checkBooks: a placeholder makes an empty list look filled.
void ReportFrame::addPlaceholders() {
  books.subArticles.push_back(subArticlePlaceholder());
  books.expenses.push_back(expensePlaceholder());
}

namespace {

// A number typed into a dialog field; anything that is not a number reads as 0.
int fieldInt(const Text& s) {
  std::string t = trim(s);
  int v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // "3x" yields 3 but stops before the end, so it becomes 0. That lies outside both the year and
  // the month range, and periodRefusal therefore turns it down.
  if (ec != std::errc() || p != t.data() + t.size()) return 0;
  return v;
}

// A field's name as a message quotes it: its label without the closing colon.
Text fieldName(const Text& label) {
  std::string t = trim(label);
  if (!t.empty() && t.back() == ':') t.pop_back();
  return trim(t);
}

}  // namespace

// The checks run year, first month, last month, then their order, and the first failure is the one
// reported, with the index of its field.
std::optional<ui::FormRefusal> periodRefusal(const PeriodDialog& d, const std::vector<Text>& values) {
  auto named = [&](int field, const char* rest) {
    return ui::FormRefusal{field, ru("Поле \"") + fieldName(d.labels[static_cast<std::size_t>(field)]) + ru(rest)};
  };
  // A value the form did not supply counts as 0 and is refused like an empty field.
  auto value = [&](std::size_t i) { return i < values.size() ? fieldInt(values[i]) : 0; };
  int year = value(0);
  if (year < 1900 || year > 2099) return named(0, "\": укажите год от 1900 до 2099!");
  for (int i : {1, 2})
    if (int m = value(static_cast<std::size_t>(i)); m < 1 || m > 12) return named(i, "\": укажите месяц от 1 до 12!");
  // Both months belong to the one year, so a period such as 11 to 2 cannot run over New Year.
  if (value(1) > value(2)) return named(1, "\": первый месяц периода позже последнего!");
  return std::nullopt;
}

bool ReportFrame::askPeriod(const PeriodDialog& d) {
  auto today = ctx.clock.today();
  int year = static_cast<int>(today.year());
  int month = static_cast<int>(static_cast<unsigned>(today.month()));
  // With firstMonth 1 a dialog opened in May offers 1 to 5; with 0 it offers 5 to 5.
  int first = d.firstMonth > 0 ? d.firstMonth : month;
  std::vector<ui::FormField> fields = {
      {d.labels[0], std::to_string(year), "9999"},
      {d.labels[1], padLeft(std::to_string(first), 2), "99"},
      {d.labels[2], padLeft(std::to_string(month), 2), "99"},
  };
  auto values = ctx.ui.XGET(title, d.subtitle, fields,
                            [&d](const std::vector<Text>& v) { return periodRefusal(d, v); });
  // On cancel the period keeps its former values.
  if (!values || values->size() < 3) return false;
  period.GDR = fieldInt((*values)[0]);
  period.MS1 = fieldInt((*values)[1]);
  period.MS2 = fieldInt((*values)[2]);
  return true;
}

// Returns 1-based positions. `cancelled` is only ever set here, so the caller clears it once and
// tests it after each menu.
std::vector<int> ReportFrame::menu(const Lines& list, const char* subject, MenuRule rule, bool& cancelled) {
  std::vector<int> all;
  for (int i = 1; i <= static_cast<int>(list.size()); ++i) all.push_back(i);
  bool ask = rule == MenuRule::Always || (rule == MenuRule::MoreThanOne && list.size() > 1) ||
             (rule == MenuRule::NotEmpty && !list.empty());
  if (!ask) return all;
  // The title is the report's; the lists of four books look alike, so each says which.
  auto chosen = ctx.ui.XMENU(list, title, ru(subject));
  // An empty answer from a menu that was shown means cancel. An empty list passed over without
  // asking also returns no positions, but leaves the flag alone.
  if (chosen.empty()) cancelled = true;
  return chosen;
}

bool ReportFrame::chooseSelection(const SelectionMenus& m) {
  // Assigning a fresh Selection also drops the КБК table of an earlier choice, because assigning
  // KbkCodes resets its map.
  sel = Selection{};
  // The all-chosen tests compare against these sizes, so they must be the sizes of the very lists
  // the menus are about to show.
  sel.LB = books.sources.size();
  sel.LO = books.institutions.size();
  sel.AM = books.journals.size();
  sel.LR = books.kbk.size();
  bool cancelled = false;
  sel.SC_ = menu(books.sources, "Выбор источников финансирования", m.sources, cancelled);
  if (cancelled) return false;
  sel.UAVIBOR = menu(books.institutions, "Выбор учреждений", m.institutions, cancelled);
  if (cancelled) return false;
  std::vector<int> journals = menu(books.journals, "Выбор журналов операций", m.journals, cancelled);
  if (cancelled) return false;
  std::vector<int> kbk = menu(books.kbk, "Выбор КБК", m.kbk, cancelled);
  if (cancelled) return false;
  // Positions count from 1, hence the p - 1. Records carry the book's number, not its position: if
  // the third source reads " 7 Name", position 3 becomes 7.
  for (int p : sel.SC_) sel.billNumbers.push_back(entryNumber(books.sources[static_cast<std::size_t>(p - 1)], 2));
  for (int p : sel.UAVIBOR)
    sel.orgNumbers.push_back(entryNumber(books.institutions[static_cast<std::size_t>(p - 1)], 3));
  for (int p : journals) sel.MO_.push_back(books.journals[static_cast<std::size_t>(p - 1)]);
  // The code leads the entry, so its first 17 characters are what is wanted. RAZDEL must have the
  // same length, as makeKbkCodes passes over codes of any other.
  for (int p : kbk) sel.NARAZDEL.push_back(padRight(books.kbk[static_cast<std::size_t>(p - 1)], 17));
  return true;
}

void ReportFrame::showWait() {
  ctx.ui.PROCESS(ru("Подождите, пожалуйста..."));
  // Set after the call, so that a failure to show the message does not make the destructor try to
  // remove it.
  wait_ = true;
}

void ReportFrame::hideWait() {
  if (!wait_) return;
  // Cleared before the call: if removal throws, the destructor does not try a second time.
  wait_ = false;
  ctx.ui.PROCESS_OFF();
}

// The pointer is to the database's current table and is good only until the tables are closed. On
// failure the wait message is already gone, so the caller just returns.
Table* ReportFrame::openSource(const std::string& sourceFile, OpenMode mode) {
  fs::path source = ctx.pathDb() / sourceFile;
  bool opened = mode == OpenMode::Exclusive ? ui::USEEXCLUS(ctx, source) : ui::USESHARED(ctx, source);
  if (!opened) {
    ctx.db.closeAll();
    hideWait();
    return nullptr;
  }
  return &ctx.db.current();
}

bool ReportFrame::tookFactExtract(std::optional<std::size_t> taken) {
  // No value means the table could not be opened and openSource has already cleaned up; a second
  // message here would be wrong.
  if (!taken) return false;
  if (*taken == 0) {
    failNoData();
    return false;
  }
  return true;
}

void ReportFrame::fail(const Text& message, WaitOff order) {
  if (order == WaitOff::BeforeMessage) hideWait();
  ctx.ui.ERRORBOX({message});
  ctx.db.closeAll();
  // After BeforeMessage this does nothing, as the flag is already cleared; after AfterMessage it
  // is the real removal.
  hideWait();
  deleteWorkFiles();
}

void ReportFrame::failNoData() { fail(ru("Данные отсутствуют!")); }

void ReportFrame::setPrintSettings(const Text& orientation, int size) {
  ui::Value& sprint = ctx.settings.ref("SPRINT");
  // A setting of another kind is replaced by an empty array, and a short one is lengthened to 6;
  // existing elements other than the two set below are kept.
  if (sprint.kind != ui::Value::Kind::Array) sprint = ui::Value::array({});
  if (sprint.items.size() < 6) sprint.items.resize(6);
  sprint.items[4] = ui::Value::of(orientation);
  sprint.items[5] = ui::Value::of(size);
  // Discards whatever was written so far, so this step must come before the first line of the
  // report.
  out_ = LineWriter();
}

Text ReportFrame::periodText() const {
  Text year = padLeft(std::to_string(period.GDR), 4);
  Text first = MUPPER(ui::SMONTH(period.MS1));
  if (period.MS1 == period.MS2) return first + " " + year + ru(" г.");
  return first + " - " + MUPPER(ui::SMONTH(period.MS2)) + " " + year + ru(" г.");
}

void ReportFrame::writeSelectionHeading(const HeadingOptions& o) {
  auto& w = out_;
  // Sources.
  w.down(2, 5);
  // A book with a single entry is named even though all of it is chosen. With an empty book
  // neither branch writes text and the row stays blank.
  if (sel.allSources() && sel.LB > 1) {
    w.write(ru("ВСЕ ИСТОЧНИКИ ФИНАНСИРОВАНИЯ"));
  } else {
    for (std::size_t i = 0; i < sel.SC_.size(); ++i) {
      const Text& e = books.sources[static_cast<std::size_t>(sel.SC_[i] - 1)];
      if (i == 0) w.write(ru("ИСТОЧНИК ФИНАНСИРОВАНИЯ: "));
      else w.down(1, o.furtherSourceColumn);
      // The number and its blank take the first 3 characters, so they disappear from the heading
      // once the entry has 33 or more.
      w.write(MUPPER(right(e, 30)));
    }
  }
  // Institutions.
  w.down(1, 5);
  if (sel.allInstitutions() && sel.LO > 1) {
    w.write(ru("ВСЕ УЧРЕЖДЕНИЯ"));
  } else {
    for (std::size_t i = 0; i < sel.UAVIBOR.size(); ++i) {
      const Text& e = books.institutions[static_cast<std::size_t>(sel.UAVIBOR[i] - 1)];
      // Later names line up under the first: column 5 plus the 12 characters of the label is 17.
      // The journals' 22 and the КБК's 10 follow from their labels in the same way.
      if (i == 0) w.write(ru("УЧРЕЖДЕНИЕ: "));
      else w.down(1, 17);
      w.write(MUPPER(right(e, 15)));
    }
  }
  // Journals (no line in a report that chooses none).
  if (o.journals) {
    w.down(1, 5);
    // A journal given by the caller is named alone, whatever the selection holds.
    if (o.journal) {
      w.write(ru("ЖУРНАЛ ОПЕРАЦИЙ: ") + MUPPER(*o.journal));
    } else if (sel.allJournals() && sel.MO_.size() > 1) {
      w.write(ru("ВСЕ ЖУРНАЛЫ ОПЕРАЦИЙ"));
    } else {
      for (std::size_t i = 0; i < sel.MO_.size(); ++i) {
        if (i == 0) w.write(ru("ЖУРНАЛ ОПЕРАЦИЙ: "));
        else w.down(1, 22);
        w.write(MUPPER(sel.MO_[i]));
      }
    }
  }
  // КБК codes.
  if (sel.LR > 0) {
    w.down(1, 5);
    if (sel.allKbk() && sel.LR > 1) {
      w.write(ru("ВСЕ КБК"));
    } else {
      for (std::size_t i = 0; i < sel.NARAZDEL.size(); ++i) {
        // NARAZDEL holds only codes, so the book is searched again for the entry with its name; a
        // code not found there is written as it is.
        const Text* e = entryByCode(books.kbk, sel.NARAZDEL[i]);
        if (i == 0) w.write(ru("КБК: "));
        else w.down(1, 10);
        w.write(MUPPER(e ? *e : sel.NARAZDEL[i]));
      }
    }
  }
  // Period.
  w.down(2, 5);
  w.write(periodText());
}

void ReportFrame::writeColumnHeader96(const Text& firstTitleLine) {
  auto& w = out_;
  w.newLine("");
  w.newLine(dashes(96));
  w.newLine(firstTitleLine);
  // This line continues a word begun in the line above, so firstTitleLine must hold its beginning
  // and have its bars in the same columns.
  w.newLine(ru("                                                               │бранный период │ с начала года"));
  w.newLine(dashes(96));
  w.newLine(ru("                               1                               │       2       │       3"));
  w.newLine(dashes(96));
}

// Two 15-character cells fill columns 64 to 78 and 80 to 94; the blank at 79 falls under the
// second bar of writeColumnHeader96.
void ReportFrame::writeAmounts(std::initializer_list<Money> amounts) {
  out_.col(64);
  bool first = true;
  for (Money m : amounts) {
    if (!first) out_.write(" ");
    out_.write(amountCell(m));
    first = false;
  }
}

void ReportFrame::writeDashes(int width) {
  out_.down(1, 0);
  out_.write(dashes(width));
}

// The label starts at column 1 and the amounts at 64, which leaves it 63 characters.
void ReportFrame::writeTotalLine(const Text& label, std::initializer_list<Money> amounts, int width) {
  out_.down(1, 1);
  out_.write(label);
  writeAmounts(amounts);
  writeDashes(width);
}

void ReportFrame::writeGrandTotal(std::initializer_list<Money> amounts, int width) {
  writeTotalLine(ru("ИТОГО"), amounts, width);
}

void ReportFrame::writeAllJournalLine(std::initializer_list<Money> amounts, int width) {
  writeTotalLine(ru("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ"), amounts, width);
}

sheet::Row& ReportFrame::addTotalRow(int skip, const Text& label) {
  return sheet.add(sheet::RowKind::Total).skip(skip).text(label);
}

void ReportFrame::writeDateTime() {
  // The clock is read once, so date and time belong to the same moment even around midnight.
  ui::DateTime now = ctx.clock.now();
  out_.down(1, 0);
  out_.write(ui::formatDate(now.date));
  out_.col(12);
  out_.write(ui::formatTime(now));
}

void ReportFrame::show(Viewer viewer, const Text& viewerTitle) {
  ctx.db.closeAll();
  try {
    out_.save(reportFile);
  } catch (const std::exception&) {
    // fail removes the wait message and deletes the work files, so a report that could not be
    // saved never reaches the viewer.
    fail(ru("Не удалось записать файл отчета ") + reportFile.filename().string());
    return;
  }
  hideWait();
  // The sheet is moved out and must be attached before the viewer opens. Code that needs it for
  // something else has to copy it before show, as PRINT_ISPOLN does for its chart.
  if (!sheet.rows.empty()) ctx.ui.attachSheet(std::make_shared<const sheet::Sheet>(std::move(sheet)));
  switch (viewer) {
    case Viewer::Txtview: ctx.ui.TXTVIEW(reportFile); break;
    case Viewer::Textedit: ctx.ui.TEXTEDIT(reportFile, viewerTitle); break;
    case Viewer::Editor: ctx.ui.EDITOR(reportFile); break;
  }
  deleteWorkFiles();
}

Lines ReportFrame::textLines(const Text& all) {
  Lines lines;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == Text::npos) end = all.size();
    std::size_t a = all.find_first_not_of(' ', start);
    // For a line of blanks the first other character is the line break itself or lies beyond it,
    // so the line is skipped.
    if (a != Text::npos && a < end) {
      std::size_t b = all.find_last_not_of(' ', end - 1);
      lines.push_back(all.substr(a, b - a + 1));
    }
    start = end + 1;
  }
  return lines;
}

// The text gathered so far is set aside and put back, so this can be called before or after the
// report's own heading is written.
Lines ReportFrame::selectionLines(const HeadingOptions& options) {
  // The heading is written once, by writeSelectionHeading; its lines are taken from a
  // writer of their own so the two renderings cannot drift apart.
  LineWriter report = std::move(out_);
  out_ = LineWriter();
  writeSelectionHeading(options);
  Text all = out_.text();
  out_ = std::move(report);
  return textLines(all);
}

void ReportFrame::startSheet(const Text& printedTitle, sheet::Orientation orientation, const Lines& heading) {
  // Before :: the name means the namespace, not the member. The fresh object drops rows added
  // earlier, so call this before adding any.
  sheet = sheet::Sheet();
  sheet.title = title;
  sheet.period = sheet::periodName(period.GDR, period.MS1, period.MS2);
  sheet.orientation = orientation;
  sheet.add(sheet::RowKind::Title).text(printedTitle);
  for (const auto& line : heading) sheet.add(sheet::RowKind::Heading).text(line);
  sheet.add(sheet::RowKind::Blank);
}

void ReportFrame::deleteWorkFiles() {
  // The list is not emptied, so after show or fail the destructor goes over the same paths again,
  // including files never created.
  for (const auto& f : workFiles_) ui::removeFile(f);
}

// A negative count is raised to 0 first, since converting it to size_t would give an enormous
// length.
Text dashes(int n) { return Text(static_cast<std::size_t>(std::max(n, 0)), '-'); }
Text blanks(int n) { return Text(static_cast<std::size_t>(std::max(n, 0)), ' '); }

}  // namespace zatrax::reports
