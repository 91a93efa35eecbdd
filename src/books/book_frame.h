#pragma once
// What every reference book shares: the exclusive open, the browse columns and status
// panel, the closing clean-up and the re-sort by copy.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dbf_table.h"
#include "ui/context.h"
#include "ui/records_at_once.h"

namespace zatrax::books {

/// Closes every table when a book returns, early returns and errors included.
class TablesClosedOnExit {
 public:
  explicit TablesClosedOnExit(ui::Context& ctx) : ctx_(ctx) {}
  ~TablesClosedOnExit() { ctx_.db.closeAll(); }
  TablesClosedOnExit(const TablesClosedOnExit&) = delete;
  TablesClosedOnExit& operator=(const TablesClosedOnExit&) = delete;

 private:
  ui::Context& ctx_;
};

/// Opens `file` of the data folder exclusively in its own work area, on its first
/// record. nullptr when it cannot be opened (another workstation holds it, it is
/// missing or damaged); USEEXCLUS has then told the user why. A table without one of
/// `fields` throws DbfError before anything is shown, so that no column, chooser or
/// panel meets a missing field inside the browse.
platform::Table* openBookTable(ui::Context& ctx, std::string_view file,
                               std::initializer_list<std::string_view> fields);

/// A book's table for the time of its browse: opened exclusively on a folder; on a server
/// entered at once, each record held only while it is edited.
class BookTable {
 public:
  BookTable(ui::Context& ctx, std::string_view file, std::initializer_list<std::string_view> fields);
  ~BookTable();
  BookTable(const BookTable&) = delete;
  BookTable& operator=(const BookTable&) = delete;

  /// nullptr when it could not be opened (the user was told why).
  platform::Table* table() const { return table_; }
  /// The browse, then the closing clean-up: the records `isEmpty` accepts go (on a
  /// server only those this run added), and with `dbkFile` the book is re-sorted on
  /// `key` by copy (on a folder only: the server keeps the key's order).
  void browse(ui::BrowseSpec& spec, const platform::RecordPredicate& isEmpty, std::string_view dbkFile = {},
              const std::string& key = {});
  /// A number the book holds once: on a server the server checks it too, against what
  /// other accountants saved meanwhile.
  void numbersUnique(server::UniqueNumber unique) { unique_ = std::move(unique); }

 private:
  ui::Context& ctx_;
  std::string file_;
  std::optional<ui::RecordsAtOnce> atOnce_;
  platform::Table* table_ = nullptr;
  std::optional<server::UniqueNumber> unique_;
};

/// A column typed into directly.
ui::BrowseColumn plainColumn(const platform::Text& header, std::string field, int width);
/// A column that changes only through its chooser.
ui::BrowseColumn chooserColumn(const platform::Text& header, std::string field, int width,
                               std::function<void(ui::Browse&)> choose);
/// Gives a chooser column the list its filter line offers; an entry's first
/// `codeWidth` characters are its code.
void offerList(ui::BrowseColumn& column, const ui::Lines& list, int codeWidth);
/// A number column whose numbers stand for positions that records and reports rely on
/// (institutions, sources): a number another record of the book has is refused,
/// naming that record: "Номер 3 уже есть у учреждения \"Дом творчества\"!". `whose`
/// is "учреждения", `nameField` the book's name field.
ui::BrowseColumn uniqueNumberColumn(const platform::Text& header, std::string field, int width,
                                    std::string nameField, platform::Text whose);

/// How expense records use a book's code: the book's code field, the field of FACT.DB
/// and LIMIT.DB holding it, the book's name field and how the message names the code's
/// owner ("учреждения", "источника финансирования").
struct CodeUse {
  std::string bookField;
  std::string recordField;
  std::string nameField;
  platform::Text whose;
};
/// The deletion routine of a book whose codes expense records use: with records using
/// the current code it asks with their count ("У учреждения \"Дом творчества\" 500
/// записей фактических расходов и 366 записей сметы. Удалить?"), not deleting being
/// the first answer; an unused code gets the library's usual question.
std::function<bool(ui::Browse&)> deletionCountingUse(ui::Context& ctx, CodeUse use);

/// The books' status panel: two lines in "12.Courier".
void setStatusPanel(ui::BrowseSpec& spec, std::function<platform::Text()> text);

/// Closing clean-up rules: which record counts as empty.
/// The numeric field is 0 (a blank number reads as 0).
platform::RecordPredicate numberIsZero(const platform::Table& t, std::string_view field);
/// The character field holds only blanks.
platform::RecordPredicate textIsBlank(const platform::Table& t, std::string_view field);
/// Both the code and the name are empty; a numeric code counts as empty when 0.
platform::RecordPredicate codeAndNameEmpty(const platform::Table& t, std::string_view code,
                                           std::string_view name);

/// The closing clean-up: deletes the records `isEmpty` accepts and packs the table.
void removeEmptyRecords(platform::Table& t, const platform::RecordPredicate& isEmpty);

/// Re-sort by copy: sorts the book's table (opened from `file`) on `key` into
/// `dbkFile` of the data folder, closes all tables and copies the sorted file back
/// only when both have the same size (a mismatch leaves the table as it is, silently).
void resortBook(ui::Context& ctx, std::string_view file, std::string_view dbkFile, const std::string& key);

}  // namespace zatrax::books
