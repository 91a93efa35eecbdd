#pragma once
// The names the books give the codes of a record ("3" -> "СОШ № 2"), read once from the
// books of the data folder when first asked. A book that cannot be read (held by a
// book's window elsewhere, missing) gives no names: the code is shown alone.
#include <filesystem>
#include <map>
#include <string>

#include "platform/cp866.h"

namespace zatrax::journalview {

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
