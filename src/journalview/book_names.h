#pragma once
// The names the books give the codes of a record ("3" -> "СОШ № 2"), read once from the
// books of the data folder when first asked. A book that cannot be read (held by a
// book's window elsewhere, missing) gives no names: the code is shown alone.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "platform/cp866.h"

namespace zatrax::journalview {

/// Held while a book or a table's layout is read from the folder: the threads of a
/// filter over the journal read them one at a time, as a store that keeps the tables
/// elsewhere passes one opening at a time.
std::mutex& folderReads();

/// Safe to ask from several threads at once: each book is read once, by the first.
class BookNames {
 public:
  explicit BookNames(std::filesystem::path pathDb) : pathDb_(std::move(pathDb)) {}

  /// The name of the code `code` (trimmed) of field `field` of an expense record;
  /// `article` is the record's article, which a sub-article's name depends on. Empty
  /// when the field names no book or the book has no such code.
  platform::Text name(const std::string& field, const platform::Text& code, const platform::Text& article = {});

 private:
  const std::map<platform::Text, platform::Text>& book(const std::string& file);

  std::filesystem::path pathDb_;
  std::map<std::string, std::map<platform::Text, platform::Text>> books_;
};

}  // namespace zatrax::journalview
