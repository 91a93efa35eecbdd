#include "books/book_frame.h"

#include <filesystem>

#include "platform/file_names.h"
#include "store/resort.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::books {

Table* openBookTable(ui::Context& ctx, std::string_view file, std::initializer_list<std::string_view> fields) {
  if (!ui::USEEXCLUS(ctx, ctx.pathDb() / std::string(file))) {
    ctx.db.closeAll();
    return nullptr;
  }
  Table& t = ctx.db.current();
  for (std::string_view f : fields) t.fieldOrThrow(f);
  t.goTop();
  return &t;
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

void setStatusPanel(ui::BrowseSpec& spec, std::function<Text()> text) {
  spec.panel = std::move(text);
  spec.panelLines = 2;
  spec.panelFont = "12.Courier";
}

RecordPredicate numberIsZero(const Table& t, std::string_view field) {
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
  return [codeEmpty, nameEmpty](const RecordView& r) { return codeEmpty(r) && nameEmpty(r); };
}

void removeEmptyRecords(Table& t, const RecordPredicate& isEmpty) {
  t.deleteWhere(isEmpty);
  t.pack();
}

void resortBook(ui::Context& ctx, std::string_view file, std::string_view dbkFile, const std::string& key) {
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
