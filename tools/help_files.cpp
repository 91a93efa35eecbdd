#include "help_files.h"

#include <algorithm>
#include <cstdint>

#include "classification.h"

using namespace zatrax::platform;

namespace zatrax::sample {
namespace {

constexpr const char* kBoundary = "----=_NextPart_ZATRAX_000_0001";

const char* kPage = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<title>ZATRAX — Фактические расходы</title>
<style>
body { font-family: Arial, sans-serif; margin: 2em; max-width: 50em; }
h1 { font-size: 1.5em; }
h2 { font-size: 1.2em; margin-top: 1.5em; }
</style>
</head>
<body>
<h1>Фактические расходы</h1>
<p>Программа ведет учет фактических расходов и плановых показателей бюджетного
учреждения или группы учреждений по месяцам. Каждая запись относится к году и месяцу
и классифицируется по источнику финансирования, учреждению, журналу операций, коду
бюджетной классификации (КБК), статье, подстатье и расходу учреждения.</p>
<h2>Данные</h2>
<p>«Ввод фактических расходов» — ввод и исправление сумм фактических расходов.
«Ввод данных по смете, ассигнований (ЛБО), кассовых расходов» — ввод плановых
показателей: утверждено по смете, ассигнования (лимиты бюджетных обязательств) и
кассовые расходы. В окне ввода коды выбираются из справочников; заключительная
запись отмечается журналом «ЗАК/ЗП».</p>
<h2>Отчеты</h2>
<p>Пять вариантов отчета «Фактические расходы» (с дополнительными итогами, по
журналам операций, с учетом заключительной записи, по группам расходов учреждения) и
«Ведомость аналитического учета» (форма 309) в двух вариантах. Отчет показывается в
окне просмотра, откуда его можно напечатать.</p>
<h2>Справочники</h2>
<p>Учреждения, источники финансирования, журналы операций, бюджетная
классификация РФ, статьи, подстатьи, расходы учреждения по подстатьям и группам,
группы расходов учреждения и настройка ведомостей.</p>
<h2>Архив</h2>
<p>Старые месяцы переносятся в архив и при необходимости извлекаются обратно;
архив можно просматривать.</p>
<h2>Резервные копии</h2>
<p>Копия папки данных сохраняется в архив ZIP в папке ZIP; из копии данные можно
восстановить. Программа напоминает, если копия давно не делалась.</p>
<h2>Новая папка</h2>
<p>Для нового года работы создается новая папка программы: справочники
переносятся, таблицы расходов и планов остаются пустыми.</p>
<h2>Папки программы</h2>
<p>DB — таблицы и эта справка, TEMP — временные файлы отчетов, ZIP — резервные
копии, RESOURCE — файлы для новой папки программы.</p>
</body>
</html>
)";

std::string crlf(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

}  // namespace

std::string base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    if (n > 1) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

std::string base64Lines(const std::string& bytes) {
  std::string all = base64(bytes), out;
  for (std::size_t i = 0; i < all.size(); i += 76) out += all.substr(i, 76) + "\r\n";
  return out;
}

std::string helpArchive() {
  std::string m;
  m += "From: <ZATRAX>\r\n";
  m += "Subject: =?utf-8?B?" + base64("ZATRAX — Фактические расходы") + "?=\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" + std::string(kBoundary) + "\"\r\n";
  m += "\r\nThis is a multi-part message in MIME format.\r\n\r\n";
  m += "--" + std::string(kBoundary) + "\r\n";
  m += "Content-Type: text/html; charset=\"utf-8\"\r\n";
  m += "Content-Transfer-Encoding: base64\r\n";
  m += "Content-Location: file:///C:/ZATRAX/DB/ZATRAX.htm\r\n\r\n";
  m += base64Lines(crlf(kPage));
  m += "\r\n--" + std::string(kBoundary) + "--\r\n";
  return m;
}

Text resourceReadme() {
  return ru(crlf(
      "Фактические расходы\n"
      "\n"
      "Папка программы:\n"
      "  DB        - таблицы данных и справочников, сведения об изменениях, справка;\n"
      "  TEMP      - временные файлы отчетов (очищается при запуске и выходе);\n"
      "  ZIP       - резервные копии данных по дням;\n"
      "  RESOURCE  - файлы, переносимые в новую папку программы.\n"
      "\n"
      "Перед созданием новой папки программы снимите копию данных.\n"));
}

Text resourceClassification() {
  const Classification& c = classification();
  Text out = ru("Статьи и подстатьи\r\n\r\n");
  for (const auto& a : c.articles) {
    out += a.kod + " " + a.name + "\r\n";
    for (const auto& s : c.subArticles)
      if (s.kod == a.kod) out += "    " + s.podkod + " " + s.name + "\r\n";
  }
  return out;
}

}  // namespace zatrax::sample
