/*
 * Runs the browse of a reference table in one of two ways and supplies the pieces its
 * specification is built from. BookTable's constructor chooses the way once, by whether ctx.server
 * is set, and from then on the presence of atOnce_ carries that choice through browse and the
 * destructor. On a folder the table is edited directly, then purged of empty records and, if
 * asked, re-sorted. On a server the editing runs between start and stop of RecordsAtOnce. The
 * number check and the deletion routine are callbacks that work on the browsed table while the
 * browse is open.
 */
#include "books/book_frame.h"

#include <charconv>
#include <filesystem>
#include <optional>

#include "platform/file_names.h"
#include "store/resort.h"
#include "ui/browse_rules.h"
#include "ui/holders.h"
#include "ui/journaled.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::books {

Table* openBookTable(ui::Context& ctx, std::string_view file, std::initializer_list<std::string_view> fields) {
  if (!ui::USEEXCLUS(ctx, ctx.pathDb() / std::string(file))) {
    // A failed open closes the tables opened earlier in ctx.db too, so a caller must not go on
    // using them after nullptr.
    ctx.db.closeAll();
    return nullptr;
  }
  Table& t = ctx.db.current();
  for (std::string_view f : fields) t.fieldOrThrow(f);
  ui::journaled(ctx, t);
  t.goTop();
  return &t;
}

BookTable::BookTable(ui::Context& ctx, std::string_view file, std::initializer_list<std::string_view> fields)
    : ctx_(ctx), file_(file) {
  // Set up before the table is opened; the destructor unwinds in the opposite order, closing the
  // tables before it resets this.
  if (ctx_.server) atOnce_.emplace(ctx_, ctx_.pathDb() / file_);
  table_ = openBookTable(ctx_, file, fields);
}

BookTable::~BookTable() {
  // Entered at once, the table closes before the working copies hold it whole again.
  if (!atOnce_) return;
  // After a browse that ran to its end this is the second stop; it matters when browse threw or
  // was never called.
  atOnce_->stop();
  ctx_.db.closeAll();
  atOnce_.reset();
}

void BookTable::browse(ui::BrowseSpec& spec, const RecordPredicate& isEmpty, std::string_view dbkFile,
                       const std::string& key) {
  // The re-sort comes last because it closes the tables: table_ must not be used after it, nor
  // browse called again.
  if (!atOnce_) {
    ctx_.ui.MBROW(*table_, spec);
    removeEmptyRecords(*table_, isEmpty);
    if (!dbkFile.empty()) resortBook(ctx_, file_, dbkFile, key);
    return;
  }
  // The test is inverted here: start gets the rule for records that are filled in, dropOwn below
  // the rule for empty ones. unique_ has a value only if numbersUnique was called before browse.
  atOnce_->start(*table_, spec.columns, [isEmpty](const RecordView& r) { return !isEmpty(r); }, unique_);
  atOnce_->offer(spec);
  ctx_.ui.MBROW(*table_, spec);
  // A refused clean-up is reported and goes no further, so stop below still runs.
  try {
    atOnce_->dropOwn(isEmpty);
  } catch (const DbfError& e) {
    ui::tellRefusal(ctx_, e);
  }
  atOnce_->stop();
}

ui::BrowseColumn plainColumn(const Text& header, std::string field, int width) {
  return ui::BrowseColumn{header, std::move(field), {}, true, width};
}

ui::BrowseColumn chooserColumn(const Text& header, std::string field, int width,
                               std::function<void(ui::Browse&)> choose) {
  return ui::BrowseColumn{header, std::move(field), std::move(choose), false, width};
}

void offerList(ui::BrowseColumn& column, const ui::Lines& list, int codeWidth) {
  column.choices = list;
  column.codeWidth = codeWidth;
}

namespace {

// A typed text read as a whole number; nullopt when it is none.
std::optional<std::int64_t> typedNumber(const Text& typed) {
  std::string t = trim(typed);
  if (t.empty()) return std::nullopt;
  std::int64_t v = 0;
  // from_chars stops at the first character that is no digit: "12a" yields 12 but leaves p short
  // of the end and is rejected. A number too large for 64 bits is rejected through ec.
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

// "1 запись", "3 записи", "5 записей".
Text records(std::size_t n) {
  // Russian plurals follow the last digit except for 11 to 14, hence the two remainders: 21 gives
  // "запись" and 22 "записи", but 112 has last2 = 12 and gives "записей".
  std::size_t last2 = n % 100, last = n % 10;
  const char* word = (last2 >= 11 && last2 <= 14) || last == 0 || last >= 5 ? " записей" : last == 1 ? " запись" : " записи";
  return std::to_string(n) + ru(word);
}

// "2 записи фактических расходов и 1 запись сметы", the parts with no records left out.
Text usesText(std::size_t facts, std::size_t plans) {
  Text what;
  if (facts > 0) what = records(facts) + ru(" фактических расходов");
  if (plans > 0) what += (what.empty() ? Text() : ru(" и ")) + records(plans) + ru(" сметы");
  return what;
}

// A book's code as the expense records hold it: a number, or a text without its
// trailing blanks.
struct Code {
  bool number = false;
  std::int64_t value = 0;
  std::string text;
};

// How many live records of a table of the data folder use the code; 0 when the table
// cannot be read (another workstation holds it exclusively).
std::size_t countUses(ui::Context& ctx, const std::string& file, const std::string& field, const Code& code) {
  try {
    // Opened through a handle of its own, not through ctx.db, so the browsed book stays the
    // current table.
    auto t = Table::open(resolveFile(ctx.pathDb() / file), OpenMode::Shared);
    int f = t->field(field);
    if (f < 0) return 0;
    const bool number = code.number;
    const std::int64_t value = code.value;
    const std::string& text = code.text;
    std::size_t n = 0;
    t->forEach([&](const RecordView& r) {
      // Leading blanks count as part of a text code; only the trailing padding of the field is
      // ignored.
      if (number ? r.num(f) == value : trimRight(r.raw(f)) == text) ++n;
    });
    return n;
  } catch (const DbfError&) {
    return 0;
  }
}

}  // namespace

ui::BrowseColumn uniqueNumberColumn(const Text& header, std::string field, int width, std::string nameField,
                                    Text whose) {
  ui::BrowseColumn c = plainColumn(header, field, width);
  // The names are captured by value because the check outlives this call. nullopt means no
  // objection, so text that is no whole number passes here as well.
  c.check = [field, nameField, whose](Table& t, const Text& typed) -> std::optional<Text> {
    auto number = typedNumber(typed);
    if (!number || *number == 0) return std::nullopt;  // 0 is an empty record, removed on closing
    int f = t.fieldOrThrow(field), name = t.fieldOrThrow(nameField);
    // The scan moves the cursor of the very table being browsed, so the edited record is
    // remembered here and returned to before the answer is given.
    const std::uint32_t current = t.recNo();
    std::optional<Text> refusal;
    for (std::uint32_t i = 1; i <= t.recCount() && !refusal; ++i) {
      if (i == current) continue;
      t.goTo(i);
      const RecordView r = t.record();
      if (!r.deleted() && r.num(f) == *number)
        refusal = ru("Номер ") + std::to_string(*number) + ru(" уже есть у ") + whose + " \"" +
                  trim(r.raw(name)) + ru("\"!");
    }
    t.goTo(current);
    return refusal;
  };
  return c;
}

std::function<bool(ui::Browse&)> deletionCountingUse(ui::Context& ctx, CodeUse use) {
  // `use` is copied because callers pass a temporary; ctx is held by reference and must outlive
  // the browse.
  return [&ctx, use](ui::Browse& b) {
    Table& t = b.table();
    if (t.eof() || t.recCount() == 0) return b.hasRecords();
    const RecordView r = t.record();
    const int code = t.fieldOrThrow(use.bookField), name = t.fieldOrThrow(use.nameField);
    // The type of the book's field alone decides how codes are compared, so the field named by
    // recordField must be of the same kind.
    const char type = t.layout()[static_cast<std::size_t>(code)].type;
    Code c;
    c.number = type == 'N' || type == 'F';
    if (c.number) c.value = r.num(code);
    else c.text = trimRight(r.raw(code));
    // The archive's records name their codes through the same books, so a code that
    // only the archive still uses is in use too.
    const Text working = usesText(countUses(ctx, "FACT.DB", use.recordField, c), countUses(ctx, "LIMIT.DB", use.recordField, c));
    const Text archived =
        usesText(countUses(ctx, "AFACT.DB", use.recordField, c), countUses(ctx, "ALIMIT.DB", use.recordField, c));
    if (working.empty() && archived.empty()) return ui::libraryDeleteRow(ctx.ui, b);
    Text what = working;
    // Two working facts and one archived plan read "2 записи фактических расходов, в архиве 1
    // запись сметы"; with archived uses alone the comma is left out.
    if (!archived.empty()) what += (what.empty() ? Text() : Text(", ")) + ru("в архиве ") + archived;
    Text owner = trim(r.raw(name));
    // A text code (article, КБК) is part of how the user names it; a number is not.
    if (code != name && !c.number) owner = trim(r.raw(code)) + (owner.empty() ? Text() : " " + owner);
    int answer = ctx.ui.ALERTBOX(ru("Удаление записи"),
                                 {ru("У ") + use.whose + " \"" + owner + "\" " + what + ru(". Удалить?")},
                                 {ru("Не удалять запись"), ru("Удалить запись")});
    // Any answer but the second button keeps the record.
    if (answer != 2) {
      b.refreshAll();
      return b.hasRecords();
    }
    return ui::deleteCurrentRow(b);
  };
}

void setStatusPanel(ui::BrowseSpec& spec, std::function<Text()> text) {
  spec.panel = std::move(text);
  spec.panelLines = 2;
  spec.panelFont = "12.Courier";
}

RecordPredicate numberIsZero(const Table& t, std::string_view field) {
  // The field's position is looked up once and captured, so the predicate keeps no reference to
  // the table, but it fits only records of the same layout.
  int f = t.fieldOrThrow(field);
  return [f](const RecordView& r) { return r.num(f) == 0; };
}

RecordPredicate textIsBlank(const Table& t, std::string_view field) {
  int f = t.fieldOrThrow(field);
  return [f](const RecordView& r) { return isBlank(r.raw(f)); };
}

RecordPredicate codeAndNameEmpty(const Table& t, std::string_view code, std::string_view name) {
  int c = t.fieldOrThrow(code);
  char type = t.layout()[static_cast<std::size_t>(c)].type;
  RecordPredicate codeEmpty = type == 'N' || type == 'F' ? numberIsZero(t, code) : textIsBlank(t, code);
  RecordPredicate nameEmpty = textIsBlank(t, name);
  // Both parts must be empty: a record with a name but no code yet, or a code without a name,
  // survives closing.
  return [codeEmpty, nameEmpty](const RecordView& r) { return codeEmpty(r) && nameEmpty(r); };
}

void removeEmptyRecords(Table& t, const RecordPredicate& isEmpty) {
  t.deleteWhere(isEmpty);
  // Packing renumbers the records that remain, so record numbers taken before it no longer hold.
  t.pack();
}

void resortBook(ui::Context& ctx, std::string_view file, std::string_view dbkFile, const std::string& key) {
  // The work area is found by the file's stem in upper case: "Kod.DB" gives "KOD".
  std::string alias = upperAscii(std::filesystem::path(std::string(file)).stem().string());
  try {
    store::resortByCopy(ctx.db, alias, ctx.pathDb() / std::string(dbkFile), {key});
  } catch (const DbfError& e) {
    // The replacement is atomic: the table stays complete, only unsorted.
    ctx.db.closeAll();
    ctx.ui.ERRORBOX({ru("Не удалось упорядочить таблицу ") + std::string(file) + ": " + Text(e.what())});
  }
}

}  // namespace zatrax::books
