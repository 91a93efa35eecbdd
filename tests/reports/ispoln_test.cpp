// Budget execution (PRINT_ISPOLN): the chart's series and the table against sums the
// test makes itself from the records it wrote, for everything and for subsets; the
// text; the empty year and the error paths; the per cent rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "report_fixture.h"
#include "report_sheet.h"
#include "support/sheet_check.h"
#include "reports/execution_figures.h"

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;

// A record of either table, amounts in kopecks: FACT.DB uses `actual`, LIMIT.DB the
// other three.
struct Rec {
  // One type serves both tables so that the expected sums can treat them alike; amounts a table
  // does not use stay zero. Whole kopecks keep the sums exact.
  int year, month, bill, org;
  std::string mo, razdel, kod;
  std::int64_t estimate = 0, appropriations = 0, cash = 0, actual = 0;
};

// The sign is written separately, because the division alone would lose it for amounts under a
// rouble: -5 gives 0 and 05, printed as -0.05. An amount of 50050 becomes 500.50.
std::string money(std::int64_t kop) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", kop < 0 ? "-" : "", static_cast<long long>(std::llabs(kop) / 100),
                static_cast<long long>(std::llabs(kop) % 100));
  return buf;
}

Row factRow(const Rec& r) {
  return fact(r.year, r.month, r.bill, r.org, r.mo, r.razdel, r.kod, "211", 1, money(r.actual));
}

// The column names do not follow the order of the amounts: SUMMA2 is the estimate, SUMMA the
// appropriations and SUMMA1 the cash spending. Swapping them here would shift the chart's series.
Row limitRow(const Rec& r) {
  return {{"YEAR", std::to_string(r.year)}, {"MONTH", std::to_string(r.month)}, {"BILL", std::to_string(r.bill)},
          {"ORG", std::to_string(r.org)},   {"MO", r.mo},                        {"RAZDEL", r.razdel},
          {"KOD", r.kod},                   {"PODKOD", "211"},                   {"STATN", "1"},
          {"SUMMA2", money(r.estimate)},    {"SUMMA", money(r.appropriations)},  {"SUMMA1", money(r.cash)}};
}

// Months, sources, institutions, both КБК codes, two articles, a closing entry (left
// out) and records of another year (left out).
const std::vector<Rec>& facts() {
  // For January to May article 210 sums to 100000 + 50050 + 400000 = 550050 kopecks. The March
  // closing entry is not in it, and the December record counts only in the monthly series.
  static const std::vector<Rec> r = {
      {2024, 1, 1, 1, "Касса", kKbk1, "210", 0, 0, 0, 100000},
      {2024, 2, 1, 1, "Банк", kKbk1, "210", 0, 0, 0, 50050},
      {2024, 2, 2, 2, "Касса", kKbk2, "220", 0, 0, 0, 25025},
      {2024, 3, 1, 2, "Банк", kKbk1, "220", 0, 0, 0, 30000},
      {2024, 3, 1, 1, "ЗАК/ЗП", kKbk1, "210", 0, 0, 0, 777700},
      {2024, 5, 2, 1, "Касса", kKbk2, "210", 0, 0, 0, 400000},
      {2024, 12, 1, 1, "Касса", kKbk1, "210", 0, 0, 0, 1001},
      {2023, 2, 1, 1, "Касса", kKbk1, "210", 0, 0, 0, 88800},
  };
  return r;
}

const std::vector<Rec>& limits() {
  // Article 210 has appropriations of 250000 + 10010 = 260010 for January to May, less than the
  // 550050 spent, so it is over-spent. Article 220 has 80000 + 60000 = 140000 against 55025 and is
  // not. June and November lie outside that period.
  static const std::vector<Rec> r = {
      {2024, 1, 1, 1, "Касса", kKbk1, "210", 300000, 250000, 200000, 0},
      {2024, 2, 2, 2, "Касса", kKbk2, "220", 100000, 80000, 70000, 0},
      {2024, 3, 1, 2, "Банк", kKbk1, "220", 60000, 60000, 50000, 0},
      {2024, 4, 1, 1, "Касса", kKbk1, "210", 10010, 10010, 0, 0},
      {2024, 6, 2, 1, "Касса", kKbk2, "210", 150000, 120000, 110000, 0},
      {2024, 11, 1, 1, "Банк", kKbk1, "210", 2000, 2000, 2000, 0},
      {2023, 1, 1, 1, "Касса", kKbk1, "210", 99900, 99900, 99900, 0},
  };
  return r;
}

// Describes one selection twice: as the answers given to the menus and as the record values those
// answers should let through. The two must be changed together, since the expected sums use only
// the sets.
struct Choice {
  std::string name;
  int from, to;
  json sources, institutions, kbk;  // XMENU answers: "all" or positions
  std::set<int> bills, orgs;         // empty: all
  std::set<std::string> codes;       // empty: all
  friend void PrintTo(const Choice& c, std::ostream* os) { *os << c.name; }
};

// The test's own version of the selection. The period is left out on purpose of the two uses: the
// monthly series needs the whole year, so months are compared later. Closing entries are dropped
// whatever was chosen, as this report has no journal menu.
bool passes(const Choice& c, const Rec& r) {
  return r.year == 2024 && (c.bills.empty() || c.bills.count(r.bill)) && (c.orgs.empty() || c.orgs.count(r.org)) &&
         (c.codes.empty() || c.codes.count(r.razdel)) && r.mo != "ЗАК/ЗП";
}

using Four = std::array<std::int64_t, 4>;

class IspolnTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fillBooks();
  }
  // Rows are collected first and each table is then filled in one call.
  void fillRecords() {
    std::vector<Row> f, l;
    for (const auto& r : facts()) f.push_back(factRow(r));
    for (const auto& r : limits()) l.push_back(limitRow(r));
    addRows("FACT.DB", f);
    addRows("LIMIT.DB", l);
  }
  void runWith(const Choice& c) {
    // Three menus follow the period here, sources, institutions and КБК, against four in the
    // actual-expenditure report.
    answer({{{"XGET", {"2024", std::to_string(c.from), std::to_string(c.to)}}},
            {{"XMENU", c.sources}},
            {{"XMENU", c.institutions}},
            {{"XMENU", c.kbk}}});
    run("PRINT_ISPOLN");
  }
  json chart() {
    auto c = calls("CHARTVIEW");
    // A fatal assertion cannot be used in a function that returns a value, so a missing chart is
    // reported here and an empty object returned; the caller's comparisons then fail instead of
    // indexing an empty list.
    EXPECT_EQ(c.size(), 1u) << lib.transcript().dump();
    return c.empty() ? json::object() : c[0];
  }
};

// Sums by month (series) and by article for the chosen months, made here.
void expectedSums(const Choice& c, std::array<Four, 12>& months, std::map<std::string, Four>& articles) {
  // Both results are cleared, so the caller may pass arrays that were never initialized.
  months = {};
  articles.clear();
  auto add = [&](const Rec& r) {
    // This order, estimate, appropriations, cash, actual, is that of the chart's series and the
    // table's cells; the tests index by it.
    Four a = {r.estimate, r.appropriations, r.cash, r.actual};
    for (int k = 0; k < 4; ++k) months[static_cast<std::size_t>(r.month - 1)][static_cast<std::size_t>(k)] += a[static_cast<std::size_t>(k)];
    // Only the table by article follows the chosen months. The series above has already taken the
    // record, so a December amount shows in the chart even for January to May.
    if (r.month >= c.from && r.month <= c.to) {
      Four& t = articles[r.kod];
      for (int k = 0; k < 4; ++k) t[static_cast<std::size_t>(k)] += a[static_cast<std::size_t>(k)];
    }
  };
  for (const auto& r : facts())
    if (passes(c, r)) add(r);
  for (const auto& r : limits())
    if (passes(c, r)) add(r);
}

const std::map<std::string, std::string> kArticleLabels = {
    {"210", "210 Оплата труда и начисления на выплаты"}, {"220", "220 Приобретение работ, услуг"}};

class IspolnChoiceTest : public IspolnTest, public ::testing::WithParamInterface<Choice> {};

// Runs one selection and compares chart, table and text with sums made straight from the records,
// so that the expected figures do not pass through the report's own code.
TEST_P(IspolnChoiceTest, SeriesAndTableAreTheSumsOfTheChosenRecords) {
  const Choice& c = GetParam();
  fillRecords();
  runWith(c);
  // The streamed text is evaluated only when the assertion fails, so reading the first error is
  // valid there.
  ASSERT_TRUE(errors().empty()) << errors()[0];
  json ch = chart();
  std::array<Four, 12> months;
  std::map<std::string, Four> articles;
  expectedSums(c, months, articles);

  EXPECT_EQ(ch["title"], "Исполнение сметы");
  EXPECT_EQ(ch["months"], json({"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь",
                                "Октябрь", "Ноябрь", "Декабрь"}));
  const std::vector<std::string> names = {"Утверждено по смете", "Ассигнования (ЛБО)", "Кассовые расходы",
                                          "Фактические расходы"};
  ASSERT_EQ(ch["series"].size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(ch["series"][k]["name"], names[k]);
    // All twelve months are compared, and a month without records must be given as 0.00 rather
    // than left out.
    for (std::size_t m = 0; m < 12; ++m) EXPECT_EQ(ch["series"][k]["values"][m], money(months[m][k])) << k << " " << m;
  }

  const json& rows = ch["table"]["rows"];
  Four total{};
  std::size_t i = 0;
  // The map goes through the article codes in ascending order, and the table's rows are expected
  // in that same order.
  for (const auto& [kod, a] : articles) {
    // Rows are expected only for articles with some non-zero amount; the index moves on just for
    // those.
    if (a == Four{}) continue;
    ASSERT_LT(i, rows.size());
    EXPECT_EQ(rows[i]["label"], kArticleLabels.at(kod));
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(rows[i]["cells"][k], money(a[k])) << kod << " " << k;
    // The mark means actual spending above appropriations. It also applies with no appropriations
    // at all: for February to March article 210 has 50050 spent against 0 and must be marked.
    EXPECT_EQ(rows[i]["marked"], a[3] > a[1]) << kod;
    for (std::size_t k = 0; k < 4; ++k) total[k] += a[k];
    ++i;
  }
  // Catches surplus rows, which the loop over expected articles would not notice.
  EXPECT_EQ(rows.size(), i);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(ch["table"]["total"]["cells"][k], money(total[k])) << k;

  // The text carries the same totals: the article total line and the year's months.
  auto lines = viewerLines("TXTVIEW");
  // The two spaces after the word matter: with one, the yearly line would match as well.
  std::string totalLine = lineStarting(lines, " ИТОГО  ");
  for (std::size_t k = 0; k < 4; ++k)
    if (total[k] != 0) {
      EXPECT_NE(totalLine.find(money(total[k])), std::string::npos) << totalLine;
    }
  // This line covers January to December whatever period was chosen, so its sums come from the
  // monthly series, not from the article totals.
  std::string year = lineStarting(lines, " ИТОГО ЗА ГОД");
  for (std::size_t k = 0; k < 4; ++k) {
    std::int64_t sum = 0;
    for (const auto& m : months) sum += m[k];
    if (sum != 0) {
      EXPECT_NE(year.find(money(sum)), std::string::npos) << year;
    }
  }
  EXPECT_TRUE(tempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Choices, IspolnChoiceTest,
    ::testing::Values(Choice{"Everything", 1, 5, "all", "all", "all", {}, {}, {}},
                      Choice{"FirstSource", 1, 5, json::array({1}), "all", "all", {1}, {}, {}},
                      Choice{"SecondInstitution", 1, 12, "all", json::array({2}), "all", {}, {2}, {}},
                      Choice{"SecondKbk", 1, 5, "all", "all", json::array({2}), {}, {}, {kKbk2}},
                      Choice{"SourceAndInstitution", 1, 6, json::array({2}), json::array({1}), "all", {2}, {1}, {}},
                      Choice{"FebruaryToMarch", 2, 3, "all", "all", "all", {}, {}, {}}),
    [](const ::testing::TestParamInfo<Choice>& i) { return i.param.name; });

TEST_F(IspolnTest, ChartThenTextWithTheReportsTitleAndHeading) {
  fillRecords();
  // The name stays empty because this selection is used directly and never becomes a test name.
  runWith(Choice{"", 1, 5, "all", "all", "all", {}, {}, {}});
  auto lines = viewerLines("TXTVIEW");
  EXPECT_TRUE(hasLine(lines, "     ИСПОЛНЕНИЕ СМЕТЫ"));
  EXPECT_TRUE(hasLine(lines, "<<EJECT>>"));
  EXPECT_FALSE(hasLineStarting(lines, "     ВСЕ ЖУРНАЛЫ"));
  // 210 is over-spent in January to May: its line ends with the mark.
  std::string over = lineStarting(lines, " 210 ");
  // The mark has to be the very last character of the line, with nothing padded after it.
  EXPECT_EQ(over.substr(over.size() - 1), "*") << over;
  EXPECT_EQ(lineStarting(lines, " 220 ").find('*'), std::string::npos);
  // The chart comes first, then the text; the menus carry the report's title.
  std::vector<std::string> order;
  // The transcript keeps the order of calls across different routines, which the separate lists
  // from calls() would not show.
  for (const auto& c : lib.transcript())
    if (c["call"] == "CHARTVIEW" || c["call"] == "TXTVIEW") order.push_back(c["call"]);
  EXPECT_EQ(order, (std::vector<std::string>{"CHARTVIEW", "TXTVIEW"}));
  // ... and the chart says so, for its Esc.
  EXPECT_EQ(chart()["next"], "текстовый отчет");
  for (const auto& m : calls("XMENU")) EXPECT_EQ(m["title"], "Исполнение сметы");
  EXPECT_EQ(calls("XGET")[0]["title"], "Исполнение сметы");
  EXPECT_EQ(chart()["heading"], json({"ВСЕ ИСТОЧНИКИ ФИНАНСИРОВАНИЯ", "ВСЕ УЧРЕЖДЕНИЯ", "ВСЕ КБК",
                                      "ЯНВАРЬ - МАЙ 2024 г."}));
}

TEST_F(IspolnTest, ChartWindowAndViewerSaveTheSameSpreadsheetOfTheTextsFigures) {
  fillRecords();
  const auto fromChart = dir / "chart.xlsx";
  const auto fromViewer = dir / "viewer.xlsx";
  // The chart window is answered with a file to save to, and the viewer after it with another, so
  // one run writes the spreadsheet from both places.
  answer({{{"XGET", {"2024", "1", "5"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
          {{"CHARTVIEW", {{"spreadsheet", fromChart.string()}}}}, xlsxStep(fromViewer)});
  run("PRINT_ISPOLN");
  EXPECT_EQ(chart()["spreadsheet"], true);
  ASSERT_EQ(calls("TXTVIEW").size(), 1u);
  EXPECT_EQ(calls("TXTVIEW")[0]["xlsx"], fromViewer.string());
  json book = readXlsx(fromViewer);
  // Stops here if the file could not be read, before the fields are indexed.
  ASSERT_FALSE(book.is_null());
  EXPECT_EQ(book["title"], "Исполнение сметы 2024-01..05");
  EXPECT_EQ(book["sheets"][0]["orientation"], "landscape");
  // Every amount and per cent of the text as a numeric cell (the text's over-spent mark
  // "*" touches the last per cent).
  std::string text = calls("TXTVIEW")[0]["text"].get<std::string>();
  for (auto& ch : text)
    if (ch == '*') ch = ' ';
  auto fromText = textAmounts(text);
  auto inSheet = sheetAmounts(book);
  // Sorting both lists compares the amounts as a collection: a value missing, added or repeated is
  // noticed, while its place on the page or sheet does not matter.
  std::sort(fromText.begin(), fromText.end());
  std::sort(inSheet.begin(), inSheet.end());
  EXPECT_FALSE(fromText.empty());
  EXPECT_EQ(inSheet, fromText);
  auto texts = sheetTexts(book);
  for (const char* t : {"ИСПОЛНЕНИЕ СМЕТЫ", "ЯНВАРЬ - МАЙ 2024 г.", "Статья", "Фактические расходы", "ИТОГО",
                        "ИСПОЛНЕНИЕ СМЕТЫ ПО МЕСЯЦАМ 2024 г.", "Январь", "ИТОГО ЗА ГОД",
                        "НАРАСТАЮЩИМ ИТОГОМ С НАЧАЛА ГОДА", "*"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
  // The article total is bold and adds up its articles' four amounts.
  const json& rows = book["sheets"][0]["rows"];
  // Sums are kept by column number in kopecks. Both maps must also have the same columns to be
  // equal, so an amount present only in the total row fails too.
  std::map<int, std::int64_t> articleSums, total;
  bool inArticles = false;
  for (const auto& r : rows) {
    const auto& cells = r["cells"];
    if (cells.empty()) continue;
    // A numeric first cell is treated as having no label, because reading a number as a string
    // would throw.
    std::string first = cells[0]["numeric"].get<bool>() ? "" : cells[0]["value"].get<std::string>();
    // Adding up begins after the heading row and stops at the first total, so the monthly table
    // further down does not get into the sums. The estimate, for instance, is 3100.10 + 1600.00 =
    // 4700.10.
    if (first == "Статья") inArticles = true;
    else if (first == "ИТОГО") {
      EXPECT_TRUE(cells[0]["bold"].get<bool>());
      // Cell values are floating point, so they are multiplied by 100 and rounded; plain
      // truncation could lose a kopeck.
      for (const auto& c : cells)
        if (c["numeric"].get<bool>() && c["col"].get<int>() <= 4)  // the four amounts; per cents are no sums
          total[c["col"].get<int>()] = static_cast<std::int64_t>(std::llround(c["value"].get<double>() * 100));
      break;
    } else if (inArticles)
      for (const auto& c : cells)
        if (c["numeric"].get<bool>() && c["col"].get<int>() <= 4)  // the four amounts; per cents are no sums
          articleSums[c["col"].get<int>()] += static_cast<std::int64_t>(std::llround(c["value"].get<double>() * 100));
  }
  EXPECT_FALSE(total.empty());
  EXPECT_EQ(total, articleSums);
  expectLibreOfficeAgrees(fromViewer, book, dir / "ispoln-lo");
  // The chart window's button writes the same sheet.
  json chartBook = readXlsx(fromChart);
  ASSERT_FALSE(chartBook.is_null());
  EXPECT_EQ(chartBook["sheets"][0]["rows"], book["sheets"][0]["rows"]);
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(IspolnTest, AnEmptyYearHasNoData) {
  fillRecords();
  // The records are of 2023 and 2024, so the full year 2022 matches nothing in either table.
  answer({{{"XGET", {"2022", "1", "12"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}});
  run("PRINT_ISPOLN");
  EXPECT_EQ(errors(), std::vector<std::string>{"Данные отсутствуют!"});
  EXPECT_TRUE(calls("CHARTVIEW").empty());
  EXPECT_TRUE(calls("TXTVIEW").empty());
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(IspolnTest, OnlyTheClosingEntryIsNoData) {
  // The record is inside the year and the chosen period, and the limits table is empty, so only
  // the rule on closing entries can leave the report without data.
  addRows("FACT.DB", {factRow({2024, 3, 1, 1, "ЗАК/ЗП", kKbk1, "210", 0, 0, 0, 5000})});
  answer({{{"XGET", {"2024", "1", "12"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}});
  run("PRINT_ISPOLN");
  EXPECT_EQ(errors(), std::vector<std::string>{"Данные отсутствуют!"});
}

TEST_F(IspolnTest, AnArticleMissingFromItsBookEndsTheReport) {
  fillRecords();
  // The unknown article stands in the limits table, so its codes must be checked as well as those
  // of the facts. February lies within the chosen period.
  addRows("LIMIT.DB", {limitRow({2024, 2, 1, 1, "Касса", kKbk1, "290", 100, 100, 100, 0})});
  answer({{{"XGET", {"2024", "1", "5"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}});
  run("PRINT_ISPOLN");
  EXPECT_EQ(errors(), std::vector<std::string>{"Статья 290 отсутствует в справочнике \"Статьи\"!"});
  EXPECT_TRUE(calls("CHARTVIEW").empty());
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(IspolnTest, CancellingTheDialogEndsSilently) {
  fillRecords();
  answer({{{"XGET", nullptr}}});
  run("PRINT_ISPOLN");
  EXPECT_TRUE(errors().empty());
  // A cancelled period must end the run before the wait message is put up.
  EXPECT_TRUE(calls("PROCESS").empty());
}

TEST_F(IspolnTest, EmptyBooksAreRefused) {
  // One empty book is enough for the refusal, and no answers are prepared because no dialog should
  // come.
  replaceRows("KOD.DB", {});
  run("PRINT_ISPOLN");
  EXPECT_EQ(errors(), std::vector<std::string>{"Не все справочники заполнены!"});
}

struct PercentCase {
  std::int64_t part, whole;
  // Hundredths of a per cent, so 3333 means 33.33%; no value means the per cent is left blank.
  std::optional<std::int64_t> hundredths;
};

TEST(ExecutionPercent, RoundsHalfAwayFromZeroAndLeavesNoAppropriationsBlank) {
  using platform::Money;
  // 550050 of 260010 is article 210's spending above and gives 211.55%. One in 20000 is exactly
  // half a hundredth and rounds up to 1, one in 20001 falls just short and gives 0. A zero part is
  // 0, a zero whole has no per cent. The last result is close to the 64-bit limit of about
  // 9.22e18, so an intermediate step that doubled it would overflow.
  const PercentCase cases[] = {{1, 3, 3333},          {2, 3, 6667},    {-1, 3, -3333},       {550050, 260010, 21155},
                               {200000, 260010, 7692}, {1, 8000, 1},    {1, 20000, 1},        {1, 20001, 0},
                               {5, 0, std::nullopt},   {0, 7, 0},       {900000000000000, 1, 9000000000000000000}};
  for (const auto& c : cases) {
    auto p = reports::percentOf(Money(c.part), Money(c.whole));
    // Stops on a mismatch, so the expected value is known to be present when it is read below.
    ASSERT_EQ(p.has_value(), c.hundredths.has_value()) << c.part << "/" << c.whole;
    if (p) {
      EXPECT_EQ(p->kop, *c.hundredths) << c.part << "/" << c.whole;
    }
  }
}

}  // namespace
}  // namespace zatrax::test
