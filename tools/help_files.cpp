/*
 * Builds the contents of two RESOURCE files and encodes bytes as base64. The readme is a fixed
 * text, while the classification listing is put together from the lists that classification()
 * returns. Nothing here touches the disk: each function hands back its whole result as one string.
 */
#include "help_files.h"

#include <algorithm>
#include <cstdint>

#include "classification.h"

using namespace zatrax::platform;

namespace zatrax::sample {

std::string base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    if (n > 1) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
    // A group of n bytes gives n + 1 digits and then '=' up to four: the single byte "M" (0x4D)
    // gives digits 19 and 16, so "TQ==".
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

std::string base64Lines(const std::string& bytes) {
  std::string all = base64(bytes), out;
  for (std::size_t i = 0; i < all.size(); i += 76) out += all.substr(i, 76) + "\r\n";
  return out;
}

std::string resourceReadme() {
  return std::string(
      "Фактические расходы\n"
      "\n"
      "Папка программы:\n"
      "  DB        - таблицы данных и справочников, сведения об изменениях, справка;\n"
      "  TEMP      - временные файлы отчетов (очищается при запуске и выходе);\n"
      "  ZIP       - резервные копии данных по дням;\n"
      "  RESOURCE  - файлы, переносимые в новую папку программы.\n"
      "\n"
      "Перед созданием новой папки программы снимите копию данных.\n");
}

Text resourceClassification() {
  const Classification& c = classification();
  Text out = ru("Статьи и подстатьи\r\n\r\n");
  for (const auto& a : c.articles) {
    out += a.kod + " " + a.name + "\r\n";
    // A sub-article whose code matches no article is left out of the listing.
    for (const auto& s : c.subArticles)
      if (s.kod == a.kod) out += "    " + s.podkod + " " + s.name + "\r\n";
  }
  return out;
}

}  // namespace zatrax::sample
