// The sample program folder: complete, consistent with its own books, deterministic
// from the seed, usable by the program, and never written over existing data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "app/help.h"
#include "app/news.h"
#include "app/routines.h"
#include "app/startup.h"
#include "help_files.h"
#include "platform/dbf_table.h"
#include "platform/money.h"
#include "release/release.h"
#include "sample_folder.h"
#include "store/catalogue.h"
#include "support/program_folder.h"
#include "ui/scripted_library.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace zatrax;
using test::Row;

namespace {

// The expected dates below depend on this day, such as the backup date of 12.03.2024 and March
// 2024 as the last month with records.
constexpr year_month_day kToday = year(2024) / 3 / 15;

// Each test works under a random root of its own, so several folders can stand side by side in it
// and all go in one removal.
class SampleFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("zatrax-sample-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path make(const std::string& name, sample::Options o) {
    fs::path dir = root / name;
    sample::writeProgramFolder(dir, o);
    return dir;
  }
  // Values come back as UTF-8 text without trailing blanks, which is why the tests compare years
  // and codes as strings.
  static std::vector<Row> rows(const fs::path& dir, const std::string& table) {
    return test::readTable(dir / "DB" / table);
  }
  fs::path root;
};

// An absent field or text that does not start with a number throws, which ends the test as a
// failure.
std::int64_t number(const Row& r, const std::string& field) { return std::stoll(r.at(field)); }
// The field must hold a readable amount, because the result is dereferenced directly.
platform::Money amount(const Row& r, const std::string& field) { return *platform::parseMoney(r.at(field)); }

// Every code of every FACT.DB and LIMIT.DB record exists in its book, and the chain
// КБК / article / sub-article / expense item holds together.
void expectRecordsMatchTheBooks(const fs::path& dir, const std::string& table) {
  // Collects one column of a book as a set of texts, so looking up a code ignores record order and
  // repeats.
  auto codes = [&](const std::string& book, const std::string& field) {
    std::set<std::string> s;
    for (const auto& r : test::readTable(dir / "DB" / book)) s.insert(r.at(field));
    return s;
  };
  auto sources = codes("SCET.DB", "NUMBER"), institutions = codes("UCH.DB", "NOM"), journals = codes("MO.DB", "MO"),
       budget = codes("RAZDEL.DB", "KOD"), articles = codes("KOD.DB", "KOD");
  // Both maps lead from child to parent: PODKOD to its KOD, and STATN to its PODKOD. Following
  // them upwards from a record must give the codes the record itself carries. A child missing from
  // its map makes at() throw, which also fails the test.
  std::map<std::string, std::string> articleOf, subArticleOf;
  for (const auto& r : test::readTable(dir / "DB" / "PODKOD.DB")) articleOf[r.at("PODKOD")] = r.at("KOD");
  for (const auto& r : test::readTable(dir / "DB" / "STAT.DB")) subArticleOf[r.at("STATN")] = r.at("PODKOD");
  auto all = test::readTable(dir / "DB" / table);
  // Without this, an empty table would pass, as the loop below would check nothing.
  ASSERT_FALSE(all.empty());
  for (const auto& r : all) {
    SCOPED_TRACE(table + " " + r.at("YEAR") + "/" + r.at("MONTH") + " " + r.at("KOD") + " " + r.at("PODKOD"));
    EXPECT_TRUE(sources.count(r.at("BILL")));
    EXPECT_TRUE(institutions.count(r.at("ORG")));
    // This one journal value is allowed although MO.DB does not list it.
    EXPECT_TRUE(journals.count(r.at("MO")) || r.at("MO") == "ЗАК/ЗП");
    EXPECT_TRUE(budget.count(r.at("RAZDEL")));
    EXPECT_TRUE(articles.count(r.at("KOD")));
    EXPECT_EQ(articleOf.at(r.at("PODKOD")), r.at("KOD"));
    // A STATN of 0 is accepted without a STAT.DB record and has no parent to compare.
    if (r.at("STATN") != "0") EXPECT_EQ(subArticleOf.at(r.at("STATN")), r.at("PODKOD"));
    // The code has 17 digits, so this takes the last three: a code ending in 210 must stand in a
    // record whose KOD is 210.
    EXPECT_EQ(r.at("RAZDEL").substr(14), r.at("KOD")) << "КБК ends with the article's group";
    EXPECT_NE(number(r, "MONTH"), 0);
    EXPECT_NE(number(r, "ORG"), 0);
  }
}

TEST_F(SampleFolderTest, BooksHoldTheClassification) {
  fs::path dir = make("P", {7, std::nullopt, kToday});
  for (const char* sub : {"DB", "TEMP", "ZIP", "RESOURCE"}) EXPECT_TRUE(fs::is_directory(dir / sub)) << sub;
  EXPECT_FALSE(fs::is_empty(dir / "RESOURCE"));
  // Compares the structure stored in each table with the catalogue, field by field and in order.
  // The size assertion comes first because the loop indexes both layouts with the same number.
  for (const auto& t : store::catalogue()) {
    auto layout = platform::Table::readLayout(dir / "DB" / t.file);
    ASSERT_EQ(layout.size(), t.layout.size()) << t.file;
    for (std::size_t i = 0; i < layout.size(); ++i)
      EXPECT_EQ(std::tie(layout[i].name, layout[i].type, layout[i].length, layout[i].decimals),
                std::tie(t.layout[i].name, t.layout[i].type, t.layout[i].length, t.layout[i].decimals));
  }

  // Keeps the records' order and repeats, so comparing with a literal list checks the order as
  // well as the contents.
  auto column = [&](const std::string& table, const std::string& field) {
    std::vector<std::string> v;
    for (const auto& r : rows(dir, table)) v.push_back(r.at(field));
    return v;
  };
  EXPECT_EQ(column("KOD.DB", "KOD"), (std::vector<std::string>{"210", "220", "260", "290", "300"}));
  EXPECT_EQ(rows(dir, "KOD.DB")[0].at("NAME"), "Оплата труда и начисления на оплату труда");
  EXPECT_EQ(column("PODKOD.DB", "PODKOD"), (std::vector<std::string>{"211", "212", "213", "221", "222", "223", "224",
                                                                     "225", "226", "262", "290", "310", "340"}));
  EXPECT_EQ(column("UCH.DB", "NOM"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(column("SCET.DB", "NUMBER"), (std::vector<std::string>{"1", "2", "3"}));
  for (const auto& r : rows(dir, "SCET.DB")) EXPECT_TRUE(number(r, "KODVID") >= 1 && number(r, "KODVID") <= 9);
  EXPECT_EQ(column("MO.DB", "MO"),
            (std::vector<std::string>{"ЖО 1", "ЖО 2", "ЖО 3", "ЖО 4", "ЖО 5", "ЖО 6", "ЖО 7", "ЖО 8"}));
  auto kbk = column("RAZDEL.DB", "KOD");
  EXPECT_GE(kbk.size(), 15u);
  // A set drops repeats, so equal sizes mean that no code occurs twice.
  EXPECT_EQ(std::set<std::string>(kbk.begin(), kbk.end()).size(), kbk.size());
  // Taking the last three digits of a code, as the record checks do, relies on this length.
  for (const auto& k : kbk) EXPECT_TRUE(k.size() == 17 && std::all_of(k.begin(), k.end(), ::isdigit)) << k;
  auto items = column("STAT.DB", "STATN");
  // Compared as numbers, because as text "10" would come before "9".
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                             [](const auto& a, const auto& b) { return std::stoi(a) < std::stoi(b); }));
  // A GRUP of 0 is allowed without a group; any other value must be a number from GRUP.DB.
  auto groups = column("GRUP.DB", "NUMBER");
  for (const auto& r : rows(dir, "STAT.DB"))
    EXPECT_TRUE(r.at("GRUP") == "0" || std::count(groups.begin(), groups.end(), r.at("GRUP"))) << r.at("NAME");
  // Every letter of the names has its CP866 byte (one without would read back as '?').
  for (const auto& t : {"KOD.DB", "PODKOD.DB", "STAT.DB", "RAZDEL.DB", "GRUP.DB", "SCET.DB"})
    for (const auto& r : rows(dir, t)) EXPECT_EQ(r.at("NAME").find('?'), std::string::npos) << r.at("NAME");

  auto ved = rows(dir, "VEDOMOST.DB");
  // Fatal, because the next line reads the first record and would run past the end of an empty
  // table.
  ASSERT_EQ(ved.size(), 1u);
  for (const auto& [field, value] : ved[0]) EXPECT_FALSE(value.empty()) << field;
  auto zip = rows(dir, "DATEZIP.DB");
  ASSERT_EQ(zip.size(), 1u);
  // Three days before kToday, 15 March.
  EXPECT_EQ(zip[0].at("DATEZIP"), "12.03.2024");
  auto news = rows(dir, "WILLDELT.DB");
  ASSERT_GE(news.size(), 2u);
  // The bound leaves out the last record: all earlier news are marked as read with "+", and the
  // last has an empty mark. The new version notice on the first start depends on that.
  for (std::size_t i = 0; i + 1 < news.size(); ++i) EXPECT_EQ(news[i].at("READDELT"), "+");
  EXPECT_EQ(news.back().at("READDELT"), "");
  EXPECT_TRUE(rows(dir, "AFACT.DB").empty());
  EXPECT_TRUE(rows(dir, "ALIMIT.DB").empty());
}

TEST_F(SampleFolderTest, TwoYearsOfRecordsSortedAndConsistent) {
  fs::path dir = make("P", {11, std::nullopt, kToday});
  expectRecordsMatchTheBooks(dir, "FACT.DB");
  expectRecordsMatchTheBooks(dir, "LIMIT.DB");

  using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::string, std::string,
                         std::string, std::int64_t>;
  // Builds the order the records must stand in. Numbers compare as numbers, so month 2 comes
  // before month 10. Text is compared as CP866 bytes padded with blanks to a fixed width, so short
  // values compare as if they filled that width. RAZDEL and the amounts take no part.
  auto key = [](const Row& r) {
    auto padded = [](std::string s, std::size_t w) { return platform::padRight(platform::toCp866(s), w); };
    return Key{number(r, "YEAR"),   number(r, "MONTH"), number(r, "BILL"), number(r, "ORG"),
               padded(r.at("MO"), 10), padded(r.at("KOD"), 3), padded(r.at("PODKOD"), 3), number(r, "STATN")};
  };
  std::map<std::string, platform::Money> actualByLine;
  std::size_t closing = 0;
  auto fact = rows(dir, "FACT.DB");
  for (std::size_t i = 0; i < fact.size(); ++i) {
    const Row& r = fact[i];
    // Equal keys are allowed, since records may differ just in fields outside the key.
    if (i > 0) EXPECT_LE(key(fact[i - 1]), key(r)) << "record " << i + 1;
    // With kToday in March 2024, the records cover 2023 and the first three months of 2024.
    EXPECT_TRUE((r.at("YEAR") == "2023") || (r.at("YEAR") == "2024" && number(r, "MONTH") <= 3)) << r.at("YEAR");
    // These records must all fall in December 2023. They are kept out of the sums, so the plans
    // below are compared with the ordinary records alone.
    if (r.at("MO") == "ЗАК/ЗП") {
      ++closing;
      EXPECT_EQ(r.at("YEAR") + "/" + r.at("MONTH"), "2023/12");
      continue;
    }
    // Adds up the actual amounts by line. The fields are joined without a separator, yet lines
    // stay distinct: BILL (1 to 3) and ORG (1 to 5) take one digit and RAZDEL has a fixed length,
    // so a month of one or two digits cannot be confused with what follows it.
    actualByLine[r.at("YEAR") + r.at("MONTH") + r.at("BILL") + r.at("ORG") + r.at("MO") + r.at("RAZDEL") +
                 r.at("STATN")] += amount(r, "SUMMA");
  }
  // The loop only checks the closing records it meets, so at least one has to exist.
  EXPECT_GE(closing, 1u);
  EXPECT_TRUE(std::any_of(fact.begin(), fact.end(), [](const Row& r) { return r.at("YEAR") == "2024"; }));

  // Plans: cash expenditures are the month's actual ones, within the appropriations,
  // which stay within the estimate.
  auto limit = rows(dir, "LIMIT.DB");
  for (std::size_t i = 0; i < limit.size(); ++i) {
    const Row& r = limit[i];
    if (i > 0) EXPECT_LE(key(limit[i - 1]), key(r)) << "record " << i + 1;
    EXPECT_LE(amount(r, "SUMMA1"), amount(r, "SUMMA"));
    EXPECT_LE(amount(r, "SUMMA"), amount(r, "SUMMA2"));
    // Must join the same fields in the same order as the sums above, or no line would be found.
    std::string line = r.at("YEAR") + r.at("MONTH") + r.at("BILL") + r.at("ORG") + r.at("MO") + r.at("RAZDEL") +
                       r.at("STATN");
    // A plan line without actual records is compared with a default Money. Actual lines that have
    // no plan are not looked at here.
    EXPECT_EQ(amount(r, "SUMMA1"), actualByLine[line]) << line;
  }
}

TEST_F(SampleFolderTest, SameSeedSameFolderOtherSeedOtherData) {
  // A and B share a seed and must match byte for byte; C differs from them in the seed alone.
  fs::path a = make("A", {5, std::nullopt, kToday}), b = make("B", {5, std::nullopt, kToday}),
           c = make("C", {6, std::nullopt, kToday});
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(a)) {
    if (!e.is_regular_file()) continue;
    ++files;
    auto rel = fs::relative(e.path(), a);
    // A file missing from B reads as an empty string and so shows up as a difference. Copying the
    // date bytes keeps the test steady when midnight falls between the two writes.
    std::string x = test::readFile(e.path()), y = test::readFile(b / rel);
    // The header's date of last change (bytes 1 to 3) is the day of writing.
    if (rel.extension() == ".DB" && x.size() > 4 && y.size() > 4) x.replace(1, 3, y, 1, 3);
    // Comparing inside EXPECT_TRUE makes a failure print the file's name instead of two binary
    // contents.
    EXPECT_TRUE(x == y) << rel;
  }
  // More files than tables, because the folder also holds the help file and the contents of
  // RESOURCE. It also shows that the walk found something to compare.
  EXPECT_GT(files, store::catalogue().size());
  EXPECT_NE(rows(a, "FACT.DB"), rows(c, "FACT.DB"));
  // The seed changes the records but not this book.
  EXPECT_EQ(rows(a, "KOD.DB"), rows(c, "KOD.DB"));
}

TEST_F(SampleFolderTest, RecordCountGivesLargeTablesOfThatSize) {
  // A record count fixes the size of both tables exactly and stretches the records over two full
  // years, to December 2024, although kToday is in March. Without a count they end with the
  // current month.
  fs::path dir = make("L", {3, 4000, kToday});
  auto fact = rows(dir, "FACT.DB"), limit = rows(dir, "LIMIT.DB");
  ASSERT_EQ(fact.size(), 4000u);
  ASSERT_EQ(limit.size(), 4000u);
  EXPECT_EQ(fact.front().at("YEAR") + "/" + fact.front().at("MONTH"), "2023/1");
  EXPECT_EQ(fact.back().at("YEAR") + "/" + fact.back().at("MONTH"), "2024/12");
  expectRecordsMatchTheBooks(dir, "FACT.DB");
  expectRecordsMatchTheBooks(dir, "LIMIT.DB");
  // The large tables must hold closing records too.
  EXPECT_TRUE(std::any_of(fact.begin(), fact.end(), [](const Row& r) { return r.at("MO") == "ЗАК/ЗП"; }));
}

TEST_F(SampleFolderTest, ExistingDataIsNeverWrittenOver) {
  fs::path dir = root / "OLD";
  fs::create_directories(dir / "DB");
  platform::Table::create(dir / "DB" / "FACT.DB", store::factLayout());
  test::fillTable(dir / "DB" / "FACT.DB", {{{"YEAR", "2020"}, {"ORG", "1"}, {"SUMMA", "10.00"}}});
  // Read after fillTable has returned and its table object is gone, so these are the bytes as left
  // on disk.
  std::string before = test::readFile(dir / "DB" / "FACT.DB");
  EXPECT_THROW(sample::writeProgramFolder(dir, {1, std::nullopt, kToday}), std::runtime_error);
  EXPECT_EQ(test::readFile(dir / "DB" / "FACT.DB"), before);
  // KOD.DB must be absent, so the refusal comes before that table is created, not halfway through
  // the writing.
  EXPECT_FALSE(fs::exists(dir / "DB" / "KOD.DB"));
}

// Starts the program twice on one folder. The first start must show the notice once and open the
// help; the second must find it marked as read.
TEST_F(SampleFolderTest, TheProgramStartsOnItWithTheNewVersionNoticeOnce) {
  fs::path dir = make("P", {1, std::nullopt, kToday});
  // Both starts share one clock, set to the day the folder was made for.
  ui::FixedClock clock{ui::DateTime{kToday, 9, 0, 0}};
  {
    ui::ScriptedLibrary lib;
    ui::Context ctx(lib, clock, dir);
    app::prepare(ctx);
    EXPECT_FALSE(ctx.settings.logical("SVEDREAD")) << "the newest change news are unread";
    // The answer has to be queued before the routine runs, as the scripted library replies from
    // its queue.
    lib.add(nlohmann::ordered_json::parse(R"([{"ALERTBOX": 2}])"));
    ASSERT_TRUE(app::runRoutine(ctx, "START", 0));
    EXPECT_EQ(lib.calls("ALERTBOX").size(), 1u);
    app::SALHLP(ctx);
    EXPECT_TRUE(lib.calls("ERRORBOX").empty());
    // Fatal, because the next line reads the first recorded call.
    ASSERT_EQ(lib.calls("HELPVIEW").size(), 1u);
    EXPECT_EQ(lib.calls("HELPVIEW")[0]["shown"], true);
    // The second context is built after this block has destroyed the first, so the mark can reach
    // it only if it was stored outside the first context.
    app::WRITESVEDREAD(ctx);
  }
  ui::ScriptedLibrary lib;
  ui::Context ctx(lib, clock, dir);
  app::prepare(ctx);
  EXPECT_TRUE(ctx.settings.logical("SVEDREAD")) << "read once, the notice is not shown again";
}

TEST_F(SampleFolderTest, HelpFileIsASingleFileWebArchive) {
  fs::path dir = make("P", {1, std::nullopt, kToday});
  std::string mht = test::readFile(dir / "DB" / "ZATRAX.mht");
  // Each line feed needs a carriage return before it, as MIME lines end in CRLF. A line feed at
  // the very start fails without reading before the text.
  for (std::size_t i = 0; i < mht.size(); ++i)
    if (mht[i] == '\n') ASSERT_TRUE(i > 0 && mht[i - 1] == '\r') << "bare line feed at " << i;
  ASSERT_NE(mht.find("MIME-Version: 1.0\r\n"), std::string::npos);
  auto b = mht.find("boundary=\"");
  ASSERT_NE(b, std::string::npos);
  // The searched text is 10 characters long, so the value starts at b + 10. For boundary="abc" the
  // closing quote is at b + 13, and 13 - 10 leaves 3 characters.
  std::string boundary = mht.substr(b + 10, mht.find('"', b + 10) - b - 10);
  // In the body a delimiter is the boundary after two hyphens, on a line of its own. The header's
  // mention is followed by a quote and does not match.
  auto part = mht.find("--" + boundary + "\r\n");
  // The page is the first part; the pictures follow it.
  auto end = mht.find("\r\n--" + boundary, part + 1);
  ASSERT_TRUE(part != std::string::npos && end != std::string::npos && part < end);
  std::string section = mht.substr(part, end - part);
  EXPECT_NE(section.find("Content-Type: text/html; charset=\"utf-8\""), std::string::npos);
  // A blank line separates the part's headers from its body; the 4 skips the two line ends found.
  std::string body = section.substr(section.find("\r\n\r\n") + 4);
  // Line breaks inside a base64 body carry no data, and removing them lets the body be compared
  // with the encoder's output.
  body.erase(std::remove_if(body.begin(), body.end(), [](char ch) { return ch == '\r' || ch == '\n'; }), body.end());
  // Decoded and encoded again it is the same text: a well-formed base64 body.
  std::string decoded;
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Each digit adds 6 bits to acc, and once 8 or more are waiting the upper 8 become a byte. For
  // "Zg==", Z is 25 and g is 32: 25 * 64 + 32 is 1632, and shifting out the 4 spare bits gives
  // 102, the letter f.
  std::uint32_t acc = 0;
  int bits = 0;
  for (char ch : body) {
    // Padding marks the end of the data; the few bits still waiting are dropped.
    if (ch == '=') break;
    auto d = digits.find(ch);
    ASSERT_NE(d, std::string::npos) << "not base64: " << ch;
    acc = acc << 6 | static_cast<std::uint32_t>(d);
    if ((bits += 6) >= 8) decoded += static_cast<char>((acc >> (bits -= 8)) & 0xFF);
  }
  // Equality also covers what the loop ignores: the right amount of padding and zeros in the spare
  // bits.
  EXPECT_EQ(sample::base64(decoded), body);
  EXPECT_NE(decoded.find("<html"), std::string::npos);
  EXPECT_NE(decoded.find("</html>"), std::string::npos);
  EXPECT_NE(decoded.find("Фактические расходы"), std::string::npos);
}

// Inputs of one, two and three bytes need two, one and no padding signs. The last case has bytes
// above 0x7F, which would go wrong if they were widened as negative numbers.
TEST(SampleBase64, KnownVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE", "//4="}};
  for (const auto& [in, out] : cases) EXPECT_EQ(sample::base64(in), out) << in;
}

TEST(SampleCommandLine, ArgumentsAndTheirErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string folder;
    std::uint64_t seed;
    std::optional<std::uint32_t> records;
    bool ok;
  };
  // The folder may stand before or after the options, and the seed is 1 unless given. Numbers must
  // be read whole and within range: the largest 64-bit seed passes, while "-1", "12a", 0 records
  // and 50000001 records are refused. A missing folder, a second one, an option without its value
  // and an unknown option are errors too.
  const std::vector<Case> cases = {
      {{"sample"}, "sample", 1, std::nullopt, true},
      {{"sample", "--seed", "42"}, "sample", 42, std::nullopt, true},
      {{"--records", "1000000", "big"}, "big", 1, 1000000, true},
      {{"x", "--seed", "18446744073709551615", "--records", "1"}, "x", 18446744073709551615ULL, 1, true},
      {{}, "", 1, std::nullopt, false},
      {{"--seed", "3"}, "", 1, std::nullopt, false},
      {{"x", "--seed"}, "", 1, std::nullopt, false},
      {{"x", "--seed", "-1"}, "", 1, std::nullopt, false},
      {{"x", "--seed", "12a"}, "", 1, std::nullopt, false},
      {{"x", "--records", "0"}, "", 1, std::nullopt, false},
      {{"x", "--records", "50000001"}, "", 1, std::nullopt, false},
      {{"x", "y"}, "", 1, std::nullopt, false},
      {{"x", "--fast"}, "", 1, std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto cl = sample::parseCommandLine(c.args);
    // Used in messages alone; an empty argument list has no first element to show.
    std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(cl.error.empty(), c.ok) << shown << " " << cl.error;
    // After an error the other results are not checked, so the expected values in those cases are
    // placeholders.
    if (!c.ok) continue;
    EXPECT_EQ(cl.folder, c.folder);
    EXPECT_EQ(cl.options.seed, c.seed);
    EXPECT_EQ(cl.options.records, c.records);
  }
}

// What the package installs for new program folders: the tables without anyone's
// records, the news of this version still unread, the help file, RESOURCE; no TEMP or ZIP.
TEST_F(SampleFolderTest, InstalledFilesHoldNoRecordsButTheNewsAndTheHelp) {
  // Starts from the defaults and sets two fields, leaving seed and record count as they are.
  sample::Options o;
  o.today = kToday;
  o.installed = true;
  const fs::path dir = make("share", o);
  EXPECT_FALSE(fs::exists(dir / "TEMP"));
  EXPECT_FALSE(fs::exists(dir / "ZIP"));
  // A text for people, read in a Linux editor: UTF-8 with LF line ends.
  const std::string readme = test::readFile(dir / "RESOURCE" / "README.TXT");
  EXPECT_NE(readme.find("Папка программы:\n  DB "), std::string::npos) << readme;
  EXPECT_EQ(readme.find('\r'), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "DB" / "ZATRAX.mht"));
  for (const auto& t : store::catalogue()) {
    ASSERT_TRUE(fs::exists(dir / "DB" / t.file)) << t.file;
    // The news table is the one exception; the other tables must exist with their structure but
    // hold no records.
    if (t.file != "WILLDELT.DB") EXPECT_TRUE(rows(dir, t.file).empty()) << t.file;
  }
  const auto news = rows(dir, "WILLDELT.DB");
  ASSERT_FALSE(news.empty());
  // Checked before the version and date because an empty mark is what makes the news count as
  // unread.
  EXPECT_EQ(news.back().at("READDELT"), "");
  // The newest news are this release's, under its version and day.
  const auto day = release::date();
  char date[16];
  // The calendar parts are class types and need explicit conversion before they go to a variadic
  // function. The result has the form 15.03.2024, which is 10 characters and a terminator and fits
  // the buffer.
  std::snprintf(date, sizeof date, "%02u.%02u.%04d", unsigned(day.day()), unsigned(day.month()), int(day.year()));
  // The version line is in CP866 while the rows are in UTF-8, so it is converted before comparing.
  EXPECT_EQ(news.back().at("VERSIA"), platform::fromCp866(release::versionLine()));
  EXPECT_EQ(news.back().at("DATE"), date);
  EXPECT_EQ(sample::parseCommandLine({"share", "--installed"}).options.installed, true);
}

TEST_F(SampleFolderTest, BenchmarkCacheIsMadeOnceAndAHalfMadeOneIsReplaced) {
  fs::path cache = root / "cache";
  fs::path first = sample::cachedLargeFolder(cache, 500, 2);
  ASSERT_EQ(rows(first, "FACT.DB").size(), 500u);
  // The temporary stream closes at the end of this statement. The extra file serves as a marker:
  // it survives if the folder is reused and vanishes if the folder is made anew.
  std::ofstream(first / "DB" / "MARK.TXT") << "kept";
  EXPECT_EQ(sample::cachedLargeFolder(cache, 500, 2), first);
  EXPECT_TRUE(fs::exists(first / "DB" / "MARK.TXT")) << "a complete folder is reused as it is";

  // Without COMPLETE the folder counts as half made. The missing table stands for the damage that
  // an interrupted run leaves.
  fs::remove(first / "COMPLETE");
  fs::remove(first / "DB" / "LIMIT.DB");
  EXPECT_EQ(sample::cachedLargeFolder(cache, 500, 2), first);
  EXPECT_EQ(rows(first, "LIMIT.DB").size(), 500u);
  // The marker is gone, so the folder was replaced as a whole and not just given its missing
  // table.
  EXPECT_FALSE(fs::exists(first / "DB" / "MARK.TXT"));
  // The finished folder must be the sole entry in the cache.
  for (const auto& e : fs::directory_iterator(cache)) EXPECT_EQ(e.path(), first) << "no work folder left behind";
}

}  // namespace
