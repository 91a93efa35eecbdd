#include "journalview/book_names.h"

#include "platform/dbf_table.h"
#include "platform/file_names.h"

using namespace zatrax::platform;

namespace zatrax::journalview {
namespace {

struct Book {
  const char* field;  // of the expense record
  const char* file;
  const char* code;   // the book's code field
  const char* name;
};

constexpr Book kBooks[] = {{"BILL", "SCET.DB", "NUMBER", "NAME"}, {"ORG", "UCH.DB", "NOM", "UCH"},
                           {"RAZDEL", "RAZDEL.DB", "KOD", "NAME"}, {"KOD", "KOD.DB", "KOD", "NAME"},
                           {"PODKOD", "PODKOD.DB", "PODKOD", "NAME"}, {"STATN", "STAT.DB", "STATN", "NAME"}};

}  // namespace

std::mutex& folderReads() {
  static std::mutex m;
  return m;
}

const std::map<Text, Text>& BookNames::book(const std::string& file) {
  // A book once read is never read again nor dropped: its names stay where they are.
  std::lock_guard held(folderReads());
  auto it = books_.find(file);
  if (it != books_.end()) return it->second;
  auto& names = books_[file];
  const Book* b = nullptr;
  for (const auto& x : kBooks)
    if (file == x.file) b = &x;
  try {
    auto t = Table::open(resolveFile(pathDb_ / file), OpenMode::Shared);
    const int code = t->fieldOrThrow(b->code), name = t->fieldOrThrow(b->name);
    // A sub-article is named within its article: the same code may stand under two.
    const int article = file == std::string("PODKOD.DB") ? t->field("KOD") : -1;
    t->forEach([&](const RecordView& r) {
      const Text key = trim(r.str(code));
      names.emplace(article >= 0 ? trim(r.str(article)) + "/" + key : key, trim(r.str(name)));
      if (article >= 0) names.emplace(key, trim(r.str(name)));
    });
  } catch (const std::exception&) {
    names.clear();
  }
  return names;
}

Text BookNames::name(const std::string& field, const Text& code, const Text& article) {
  if (code.empty()) return {};
  for (const auto& b : kBooks)
    if (field == b.field) {
      const auto& names = book(b.file);
      if (field == "PODKOD")
        if (auto it = names.find(trim(article) + "/" + code); it != names.end()) return it->second;
      auto it = names.find(code);
      return it == names.end() ? Text() : it->second;
    }
  return {};
}

}  // namespace zatrax::journalview
