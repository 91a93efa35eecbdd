/*
 * Checks the text form in which one DBF field travels through PostgreSQL's COPY, and the way back.
 * The parameterised test turns a field's record bytes into COPY text, compares the spelling,
 * splits the line again and puts the value back into bytes, which must equal those it began with.
 * Two plain tests cover the splitting of a whole line and values that a field must refuse.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/cp866.h"
#include "platform/dbf_table.h"
#include "server/copy_text.h"

using namespace zatrax;
using namespace zatrax::platform;
using namespace zatrax::server;

namespace {

struct FieldCase {
  const char* name;
  FieldDef field;
  std::string stored;  // the field's bytes in the DBF record (CP866)
  const char* onServer;  // in COPY's text form
};

class CopyTextTest : public ::testing::TestWithParam<FieldCase> {};

// Each field goes to the server's form and comes back to the same bytes.
TEST_P(CopyTextTest, FieldGoesToTheServerAndBackUnchanged) {
  const FieldCase& c = GetParam();
  Layout layout = normalizeLayout({c.field});
  // A DBF record opens with its deletion flag, and a blank there means a live record; the field's
  // own bytes start after it.
  std::string record = " " + c.stored;
  RecordView r(layout, record.data());
  std::string line;
  appendCopyField(line, r, 0, layout[0]);
  EXPECT_EQ(line, c.onServer);

  std::vector<std::string> fields;
  std::vector<bool> nulls;
  splitCopyLine(line, fields, nulls);
  ASSERT_EQ(fields.size(), 1u);
  // The filler is a character no case contains, so a byte that putDbfField left unwritten, padding
  // blanks included, would show in the comparison.
  std::string back(c.stored.size(), '#');
  ASSERT_TRUE(putDbfField(back.data(), layout[0], fields[0], nulls[0]));
  EXPECT_EQ(back, c.stored);
}

// Trailing blanks are padding and are dropped, leading ones belong to the text. A blank text
// becomes an empty string, while a blank number, date or logical becomes the null mark \N.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyTextTest,
    ::testing::Values(FieldCase{"RussianText", charField("NAME", 12), ru("СОШ № 2     "), "СОШ № 2"},
                      FieldCase{"LeadingBlanksStay", charField("NAME", 6), ru("  Ёж  "), "  Ёж"},
                      FieldCase{"TabAndBackslash", charField("NAME", 6), "a\tb\\c ", "a\\tb\\\\c"},
                      FieldCase{"BlankText", charField("NAME", 3), "   ", ""},
                      FieldCase{"Amount", numField("SUMMA", 12, 2), "  1234567.89", "1234567.89"},
                      FieldCase{"NegativeKopecks", numField("SUMMA", 12, 2), "       -0.05", "-0.05"},
                      FieldCase{"ZeroIsAValue", numField("SUMMA", 12, 2), "        0.00", "0.00"},
                      FieldCase{"BlankNumberIsNone", numField("ORG", 3), "   ", "\\N"},
                      FieldCase{"Whole", numField("YEAR", 4), "2026", "2026"},
                      FieldCase{"Date", dateField("DATEZIP"), "20261231", "2026-12-31"},
                      FieldCase{"BlankDate", dateField("DATEZIP"), "        ", "\\N"},
                      FieldCase{"True", logicalField("OK"), "T", "t"},
                      FieldCase{"NotYetGiven", logicalField("OK"), " ", "\\N"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyLineTest, FieldsSplitAtTabsAndATextSpelledBackslashNIsNoNull) {
  std::vector<std::string> fields;
  std::vector<bool> nulls;
  splitCopyLine("a\\tb\t\\N\t\t\\\\N", fields, nulls);
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0], "a\tb");
  EXPECT_TRUE(nulls[1]);
  EXPECT_EQ(fields[2], "");
  EXPECT_FALSE(nulls[2]);
  EXPECT_EQ(fields[3], "\\N");
  EXPECT_FALSE(nulls[3]);
}

TEST(CopyLineTest, ValueThatDoesNotFitItsFieldIsRefused) {
  Layout layout = normalizeLayout({numField("SUMMA", 12, 2), charField("KOD", 3), dateField("D")});
  std::string rec(30, ' ');
  EXPECT_FALSE(putDbfField(rec.data(), layout[0], "9999999999.99", false));  // 13 characters
  // Twelve characters, the point included, fill the field exactly and are still accepted.
  EXPECT_TRUE(putDbfField(rec.data(), layout[0], "999999999.99", false));
  EXPECT_FALSE(putDbfField(rec.data(), layout[0], "1.234", false));  // more decimals than the field
  EXPECT_FALSE(putDbfField(rec.data(), layout[1], "1234", false));
  // Dates are taken in the server's order, year first, so a day-first one is refused.
  EXPECT_FALSE(putDbfField(rec.data(), layout[2], "31.12.2026", false));
}

}  // namespace
