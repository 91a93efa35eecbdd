#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;
using zatrax::test::TempFolderTest;

namespace {

// A record as the values of the named fields, each as displayText gives it (CP866).
using Values = std::vector<std::string>;

class DbfTableTest : public TempFolderTest {
 protected:
  // ID N(4), NAME C(10), SUMMA N(8,2), D D, OK L.
  fs::path makeTable(const std::string& name, const std::vector<Values>& rows) {
    fs::path p = file(name);
    Table::create(p, {numField("ID", 4), charField("NAME", 10), numField("SUMMA", 8, 2), dateField("D"),
                      logicalField("OK")});
    auto t = Table::open(p, OpenMode::Exclusive);
    for (const auto& row : rows) {
      t->appendBlank();
      // A value's place in the row is its field index, so a short row such as {"1"} fills ID and
      // leaves the other fields as appendBlank made them. Values are given as typed: "12.5" is
      // stored as "   12.50".
      for (std::size_t f = 0; f < row.size(); ++f) t->assignTyped(static_cast<int>(f), row[f]);
    }
    return p;
  }

  // Every live record: the named fields' display texts.
  static std::vector<Values> rows(const fs::path& p, const std::vector<std::string>& fields) {
    // Opened shared, so this throws while the test still holds the table exclusively.
    auto t = Table::open(p, OpenMode::Shared);
    std::vector<Values> out;
    for (t->goTop(); !t->eof(); t->skip()) {
      // The loop's skip() still runs after this continue, so a deleted record is stepped over.
      if (t->deleted()) continue;
      Values v;
      // fieldOrThrow makes a misspelt field name in a test fail loudly.
      for (const auto& f : fields) v.push_back(t->displayText(t->fieldOrThrow(f)));
      out.push_back(v);
    }
    return out;
  }
};

TEST_F(DbfTableTest, WritesADbaseThreeHeaderWithTheCp866LanguageDriver) {
  fs::path p = makeTable("T.DB", {{"1", ru("Вода"), "12.5", "01.02.2024", "T"}});
  std::string b = bytes(p);
  // The header is 32 bytes, then 32 for each of the five fields and one closing byte: 193 in all.
  ASSERT_GE(b.size(), 32u + 5 * 32 + 1);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x03);
  EXPECT_EQ(static_cast<unsigned char>(b[29]), 0x26);
  // The low byte of a four-byte count, enough for one record.
  EXPECT_EQ(b[4], 1);                                   // record count
  // 193 does not fit a signed char, so without the cast the comparison would see a negative
  // number.
  EXPECT_EQ(static_cast<unsigned char>(b[8]), 32 + 5 * 32 + 1);  // header length
  // The leading 1 is the deletion mark in front of the fields; the sum is 32.
  EXPECT_EQ(b[10], 1 + 4 + 10 + 8 + 8 + 1);             // record length
  // The length is given because a plain literal would end at its first NUL, and the NUL after the
  // name is part of the check.
  EXPECT_EQ(b.substr(32, 3), std::string("ID\0", 3));
  EXPECT_EQ(b[32 + 11], 'N');
  // Offset 96 is the third field descriptor, 32 + 2 * 32, and its byte 17 holds the decimals.
  EXPECT_EQ(b[64 + 32 + 17], 2);  // SUMMA's decimals
  EXPECT_EQ(b[32 + 5 * 32], 0x0D);
  std::string rec = b.substr(32 + 5 * 32 + 1, 32);
  // The first blank is the deletion mark and the next four characters are ID, right-aligned. The
  // date is stored as YYYYMMDD, though it was typed day first.
  EXPECT_EQ(rec, std::string("    1") + ru("Вода      ") + "   12.50" + "20240201" + "T");
  EXPECT_EQ(static_cast<unsigned char>(b.back()), 0x1A);
}

TEST_F(DbfTableTest, FieldsAreFoundByNameWhateverTheCase) {
  fs::path p = makeTable("T.DB", {{"7", ru("ёлка"), "-3.10", "", "F"}});
  // The file is T.DB: names of files are matched without regard to case, like the names of fields.
  auto t = Table::open(dir / "t.db", OpenMode::Shared);
  EXPECT_EQ(t->num("id"), 7);
  // str gives the field at its full width, here four letters and six blanks; callers trim it.
  EXPECT_EQ(t->str("Name"), ru("ёлка      "));
  EXPECT_EQ(t->money("summa"), Money(-310));
  EXPECT_EQ(t->date("D"), std::nullopt);
  EXPECT_FALSE(t->record().logical(t->field("ok")));
  // field answers -1 for an unknown name where fieldOrThrow throws, so a result of field must be
  // checked before it is used as an index.
  EXPECT_EQ(t->field("NOSUCH"), -1);
  EXPECT_THROW(t->fieldOrThrow("NOSUCH"), DbfError);
}

TEST_F(DbfTableTest, AValueThatDoesNotFitIsRefusedAndNothingIsWritten) {
  fs::path p = makeTable("T.DB", {{"1", "a", "1.00", "", "F"}});
  const std::string before = bytes(p);
  struct Case {
    const char* field;
    const char* typed;
  } refused[] = {
      {"SUMMA", "100000.00"},  // 9 characters in a field of 8
      {"SUMMA", "-10000.00"},
      {"SUMMA", "1.234"},  // more decimals than the field has
      {"SUMMA", "12a"},
      {"ID", "10000"},
      {"ID", "-1000"},
      {"ID", "1.5"},
      {"D", "31.02.2024"},
      {"D", "2024-02-01"},
      {"OK", "maybe"},
      {"NAME", "eleven char"},
  };
  auto t = Table::open(p, OpenMode::Exclusive);
  for (const auto& c : refused) {
    try {
      t->assignTyped(t->fieldOrThrow(c.field), c.typed);
      // Reached when the value was accepted. It records the failure without throwing, so the
      // remaining cases still run.
      ADD_FAILURE() << c.field << " took " << c.typed;
    } catch (const DbfError& e) {
      EXPECT_EQ(e.kind(), DbfError::Kind::Value);
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
  int summa = t->fieldOrThrow("SUMMA");
  EXPECT_THROW(t->setMoney("SUMMA", Money(10000000)), DbfError);    // 100000.00
  // Going from scale 0 to two decimals multiplies by 100, and LLONG_MAX / 5 times 100 is beyond 64
  // bits. It must be refused, not wrapped round to a number that might fit.
  EXPECT_THROW(t->setScaled(summa, LLONG_MAX / 5, 0), DbfError);     // would overflow on scaling
  // The smallest value has no positive counterpart in 64 bits, so code that takes the absolute
  // value first needs care here.
  EXPECT_THROW(t->setScaled(summa, LLONG_MIN, 0), DbfError);
  EXPECT_THROW(t->setNum("NAME", 1), DbfError);
  // Closing first means that anything the handle still had to write would be in the file when it
  // is compared.
  t.reset();
  EXPECT_EQ(bytes(p), before);
  try {
    auto t2 = Table::open(p, OpenMode::Exclusive);
    t2->setMoney("SUMMA", Money(10000000));
    ADD_FAILURE() << "took 100000.00";
  } catch (const DbfError& e) {
    EXPECT_EQ(std::string(e.what()), ru("Число 100000.00 не помещается в поле SUMMA (8 знаков)!"));
  }
}

TEST_F(DbfTableTest, NumbersAreRoundedToTheFieldsDecimalsHalfAwayFromZero) {
  fs::path p = makeTable("T.DB", {{"1"}});
  auto t = Table::open(p, OpenMode::Exclusive);
  int summa = t->fieldOrThrow("SUMMA");
  struct Case {
    std::int64_t value;
    int scale;
    Money stored;
  } cases[] = {{1005, 3, Money(101)},   {-1005, 3, Money(-101)}, {1004, 3, Money(100)},
               {-99999, 3, Money(-10000)}, {7, 0, Money(700)}, {123456789, 6, Money(12346)},
               {12345, 4, Money(123)},  {-12345, 4, Money(-123)}, {5, 21, Money(0)}};
  for (const auto& c : cases) {
    t->setScaled(summa, c.value, c.scale);
    EXPECT_EQ(t->money("SUMMA"), c.stored) << c.value << "e-" << c.scale;
  }
  // Blanks around the number and a decimal comma are accepted. 99999.99 fills all eight
  // characters, the largest amount the field takes.
  t->assignTyped(summa, " 99999,99 ");
  EXPECT_EQ(t->money("SUMMA"), Money(9999999));
  // An empty entry writes a zero, shown as 0.00. A number field that was never assigned shows an
  // empty text instead, as the append test below expects.
  t->assignTyped(summa, "");
  EXPECT_EQ(t->displayText(summa), "0.00");
}

TEST_F(DbfTableTest, TypedDatesAndLogicalsAsAUserEntersThem) {
  fs::path p = makeTable("T.DB", {{"1"}});
  auto t = Table::open(p, OpenMode::Exclusive);
  int ok = t->fieldOrThrow("OK"), d = t->fieldOrThrow("D");
  for (std::string yes : {std::string("T"), std::string("t"), std::string("Y"), ru("Д"), ru("д"), ru("Т")}) {
    // The opposite value is set first, so a letter that was silently ignored could not pass on the
    // result of the one before it.
    t->assignTyped(ok, "F");
    t->assignTyped(ok, " " + yes + " ");
    EXPECT_TRUE(t->record().logical(ok)) << yes;
  }
  for (std::string no : {std::string("F"), std::string("n"), ru("Н"), ru("н")}) {
    t->assignTyped(ok, "T");
    t->assignTyped(ok, no);
    EXPECT_FALSE(t->record().logical(ok)) << no;
  }
  t->assignTyped(d, "29.02.2024");
  EXPECT_EQ(t->date("D"), std::chrono::year(2024) / 2 / 29);
  EXPECT_EQ(t->displayText(d), "29.02.2024");
  // Day and month may be typed with one digit; the display pads them to two.
  t->assignTyped(d, "1.3.2024");
  EXPECT_EQ(t->displayText(d), "01.03.2024");
  EXPECT_THROW(t->assignTyped(d, "29.02.2023"), DbfError);
  EXPECT_THROW(t->assignTyped(d, "01.03.2024x"), DbfError);
  // The two refused entries left the earlier date in place.
  EXPECT_EQ(t->displayText(d), "01.03.2024");
  t->assignTyped(d, "  ");
  EXPECT_EQ(t->date("D"), std::nullopt);
}

TEST_F(DbfTableTest, NavigationOverEmptyAndFilledTables) {
  fs::path empty = makeTable("E.DB", {});
  auto e = Table::open(empty, OpenMode::Shared);
  EXPECT_TRUE(e->eof());
  // An empty table is at its end and at its beginning at once, and a skip does not move it.
  EXPECT_TRUE(e->bof());
  EXPECT_EQ(e->recCount(), 0u);
  e->skip();
  EXPECT_TRUE(e->eof());
  EXPECT_EQ(e->str("NAME"), std::string(10, ' '));  // a blank record at the end

  fs::path p = makeTable("T.DB", {{"1"}, {"2"}, {"3"}});
  auto t = Table::open(p, OpenMode::Shared);
  EXPECT_EQ(t->num("ID"), 1);
  t->goBottom();
  EXPECT_EQ(t->num("ID"), 3);
  t->skip();
  EXPECT_TRUE(t->eof());
  // The end is record count + 1, here 4, and its blank record reads as 0 in a number field.
  EXPECT_EQ(t->recNo(), 4u);
  EXPECT_EQ(t->num("ID"), 0);
  // One step back from the end lands on the last record.
  t->skip(-1);
  EXPECT_EQ(t->num("ID"), 3);
  // Going back past the start stops on record 1 and sets bof, while the record's values can still
  // be read.
  t->skip(-5);
  EXPECT_TRUE(t->bof());
  EXPECT_EQ(t->num("ID"), 1);
  t->goTo(2);
  EXPECT_EQ(t->num("ID"), 2);
  // Numbers outside 1 to the record count, 0 included, lead to the end, not to the beginning.
  t->goTo(0);
  EXPECT_TRUE(t->eof());
  t->goTo(99);
  EXPECT_TRUE(t->eof());
}

TEST_F(DbfTableTest, SortOrdersNumbersByValueTextByBytesAndKeepsEqualKeysInOrder) {
  fs::path p = makeTable("T.DB", {
                                     {"1", ru("б"), "10.00"},
                                     {"2", "b", "-5.00"},
                                     {"3", ru("а"), "9.50"},
                                     {"4", "b", "-10.00"},
                                     {"5", ru("а"), "9.50"},
                                     {"6", "a", "100.00"},
                                     {"7", "zz", "0"},
                                 });
  {
    auto t = Table::open(p, OpenMode::Exclusive);
    t->goTo(7);
    t->deleteRecord();  // deleted records are not copied
    t->sortTo(dir / "t.dbk", {"summa"});
    t->sortTo(dir / "BYNAME.DB", {"NAME", "SUMMA"});
  }
  // By value: -10, -5, 9.50 twice, 10, 100. Compared as padded text, 9.50 would come before -5.00.
  // Records 3 and 5 have equal sums and stay in that order.
  std::vector<Values> bySum = {{"4"}, {"2"}, {"3"}, {"5"}, {"1"}, {"6"}};
  EXPECT_EQ(rows(dir / "T.DBK", {"ID"}), bySum);  // created in upper case
  // Latin before Cyrillic (byte order of CP866); equal keys keep record order.
  std::vector<Values> byName = {{"6"}, {"4"}, {"2"}, {"3"}, {"5"}, {"1"}};
  // The second key decides between the two records named "b": 4 with -10.00 goes before 2 with
  // -5.00.
  EXPECT_EQ(rows(file("BYNAME.DB"), {"ID"}), byName);
  // The source is untouched.
  EXPECT_EQ(Table::open(p, OpenMode::Shared)->recCount(), 7u);
}

TEST_F(DbfTableTest, DeleteWherePackAndZap) {
  fs::path p = makeTable("T.DB", {{"1", "keep"}, {"2", "drop"}, {"3", "keep"}, {"4", "drop"}, {"5", "keep"}});
  auto t = Table::open(p, OpenMode::Exclusive);
  int name = t->fieldOrThrow("NAME");
  // The position is moved off the first record so that the check below can tell a kept position
  // from a reset one.
  t->goTo(3);
  std::size_t n = t->deleteWhere([name](const RecordView& r) { return trimRight(r.raw(name)) == "drop"; });
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(t->recNo(), 3u);  // the position stays
  // deleteWhere marks records and removes none, so the count is unchanged until the pack.
  EXPECT_EQ(t->recCount(), 5u);
  t->goTo(2);
  EXPECT_TRUE(t->deleted());
  t->pack();
  EXPECT_EQ(t->recCount(), 3u);
  // The pack renumbers the records, so the position is not kept and goes back to the first.
  EXPECT_EQ(t->recNo(), 1u);
  EXPECT_EQ(t->num("ID"), 1);
  t->goBottom();
  t->setStr("NAME", "after pack");  // the packed table is still open for writing
  t.reset();
  EXPECT_EQ(rows(p, {"ID", "NAME"}), (std::vector<Values>{{"1", "keep"}, {"3", "keep"}, {"5", "after pack"}}));
  // A header of 193 bytes, three records of 32 and the end byte: 290 in all, so nothing of the
  // dropped records is left at the tail.
  EXPECT_EQ(bytes(p).size(), 32u + 5 * 32 + 1 + 3 * 32 + 1);

  auto shared = Table::open(p, OpenMode::Shared);
  EXPECT_THROW(shared->pack(), DbfError);
  EXPECT_THROW(shared->zap(), DbfError);
  // The shared handle has to go before the same table can be opened exclusively.
  shared.reset();

  t = Table::open(p, OpenMode::Exclusive);
  t->zap();
  EXPECT_EQ(t->recCount(), 0u);
  EXPECT_TRUE(t->eof());
  // After zap the layout is still there and the same handle can append.
  t->appendBlank();
  t->setNum("ID", 9);
  t.reset();
  EXPECT_EQ(rows(p, {"ID"}), (std::vector<Values>{{"9"}}));
}

// The table is read, marked and copied in chunks of about a megabyte: matches that
// straddle a chunk's end, stand alone or fill whole runs are all marked on disk and
// left out by the pack, which keeps every other record byte for byte and in order.
TEST_F(DbfTableTest, DeleteWhereAndPackAcrossReadChunks) {
  fs::path p = file("BIG.DB");
  const int kRecords = 12000;  // about 2.4 MB of 201-byte records
  // Builds a record from its number alone, so the file can be checked without keeping a copy. ID
  // is right-aligned in bytes 1 to 6: 42 goes in at offset 5. The last byte runs through A to Z,
  // which reveals a record shifted or swapped with its neighbour.
  auto image = [](int i) {
    std::string r(201, ' ');
    std::string id = std::to_string(i);
    r.replace(1 + 6 - id.size(), id.size(), id);
    r.replace(7, 3, i % 3 == 0 ? "ODD" : "ALL");
    r[200] = static_cast<char>('A' + i % 26);
    return r;
  };
  // Matched: every third record, and one long run over the first chunk's end.
  auto matched = [](int i) { return i % 3 == 0 || (i >= 5000 && i < 5500); };
  {
    // The writer takes whole raw records, deletion mark included, so each image must be exactly as
    // long as the layout says: 1 + 6 + 194 = 201.
    DbfWriter w(p, {numField("ID", 6), charField("NAME", 194)});
    for (int i = 0; i < kRecords; ++i) w.add(image(i).data());
    w.commit();
  }
  auto t = Table::open(p, OpenMode::Exclusive);
  int id = t->fieldOrThrow("ID");
  std::size_t n = t->deleteWhere([&](const RecordView& r) { return matched(static_cast<int>(r.num(id))); });
  // Counted apart from the engine: 4000 multiples of three, and 333 other numbers from 5000 to
  // 5499, make 4333 marked and 7667 kept.
  std::size_t expected = 0;
  for (int i = 0; i < kRecords; ++i) expected += matched(i) ? 1 : 0;
  EXPECT_EQ(n, expected);
  t.reset();
  const std::string marked = bytes(p);
  // What remains of the file after the records and the end byte is the header. The pack keeps the
  // fields, so the same length serves for the packed file too.
  std::size_t header = marked.size() - 1 - static_cast<std::size_t>(kRecords) * 201;
  for (int i = 0; i < kRecords; ++i) {
    std::string want = image(i);
    if (matched(i)) want[0] = '*';
    // Only the mark in byte 0 may differ from the image. ASSERT stops at the first wrong record
    // instead of reporting thousands.
    ASSERT_EQ(marked.substr(header + static_cast<std::size_t>(i) * 201, 201), want) << "record " << i;
  }
  t = Table::open(p, OpenMode::Exclusive);
  t->pack();
  EXPECT_EQ(t->recCount(), kRecords - expected);
  t.reset();
  std::string packed = bytes(p), want;
  for (int i = 0; i < kRecords; ++i)
    if (!matched(i)) want += image(i);
  EXPECT_EQ(packed.substr(header, packed.size() - header), want + "\x1A");
}

// The pack reads chunks of about a megabyte and writes each one's kept records while
// it reads the next: a chunk with nothing kept is never written, and the chunk after it
// must not be lost or overwritten. 256-byte records, 4096 to a chunk, three and a half
// chunks.
TEST_F(DbfTableTest, PackKeepsTheRecordsAroundChunksWithNothingKept) {
  constexpr int kChunk = 4096, kRecords = 3 * kChunk + kChunk / 2;
  struct Case {
    const char* name;
    bool (*deleted)(int);
  };
  const Case cases[] = {
      {"the second chunk whole, runs over chunk ends, scattered ones",
       [](int i) { return (i >= kChunk && i < 2 * kChunk) || (i >= 3 * kChunk - 5 && i < 3 * kChunk + 7) || i % 11 == 0; }},
      {"the first and third chunks whole", [](int i) { return i < kChunk || (i >= 2 * kChunk && i < 3 * kChunk); }},
      {"all but the last record", [](int i) { return i != kRecords - 1; }},
      {"every record", [](int) { return true; }},
      {"none", [](int) { return false; }},
  };
  auto image = [](int i) {
    std::string r(256, ' ');
    std::string id = std::to_string(i);
    r.replace(1 + 6 - id.size(), id.size(), id);
    r[255] = static_cast<char>('A' + i % 26);
    return r;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = file("CHUNKS.DB");
    std::string want;
    int kept = 0;
    {
      DbfWriter w(p, {numField("ID", 6), charField("NAME", 249)});
      for (int i = 0; i < kRecords; ++i) {
        std::string r = image(i);
        if (c.deleted(i)) r[0] = '*';
        else want += r, ++kept;
        w.add(r.data());
      }
      w.commit();
    }
    const std::size_t header = bytes(p).size() - 1 - static_cast<std::size_t>(kRecords) * 256;
    auto t = Table::open(p, OpenMode::Exclusive);
    t->pack();
    EXPECT_EQ(t->recCount(), static_cast<std::uint32_t>(kept));
    t.reset();
    const std::string packed = bytes(p);
    ASSERT_EQ(packed.size(), header + want.size() + 1);
    EXPECT_TRUE(packed.compare(header, std::string::npos, want + "\x1A") == 0);
  }
}

TEST_F(DbfTableTest, CopyToWritesTheMatchingRecords) {
  fs::path p = makeTable("T.DB", {{"1", "a", "1"}, {"2", "b", "2"}, {"3", "c", "3"}});
  auto t = Table::open(p, OpenMode::Shared);
  int summa = t->fieldOrThrow("SUMMA");
  // Money(200) is 2.00, so the second and third records match. The target is created as X.DB
  // although the name is given in lower case.
  std::size_t n = t->copyTo(dir / "x.db", [summa](const RecordView& r) { return r.money(summa) >= Money(200); });
  EXPECT_EQ(n, 2u);
  // The copy takes over all five fields, not just those the test looks at.
  EXPECT_EQ(Table::readLayout(file("X.DB")).size(), 5u);
  EXPECT_EQ(rows(file("X.DB"), {"ID", "NAME", "SUMMA"}), (std::vector<Values>{{"2", "b", "2.00"}, {"3", "c", "3.00"}}));
  // An empty result is still a table.
  EXPECT_EQ(t->copyTo(file("NONE.DB"), [](const RecordView&) { return false; }), 0u);
  EXPECT_EQ(Table::open(file("NONE.DB"), OpenMode::Shared)->recCount(), 0u);
}

// A work file (not flushed) takes the place of the empty file reserving its name, or
// of no file; either way the folder ends with the work file alone.
TEST_F(DbfTableTest, AWorkFileReplacesItsReservedNameAndLeavesNothingBeside) {
  for (bool reserved : {true, false}) {
    fs::path target = file("WORK.DB");
    // Clears the file of the first pass, so the second one really starts with no file of that
    // name.
    fs::remove(target);
    // Opening a temporary stream creates the empty file, and its end closes it before the writer
    // starts.
    if (reserved) std::ofstream(target).flush();
    DbfWriter w(target, {numField("ID", 4)});
    w.skipFlush();
    // Five characters: the blank deletion mark, then the four of ID.
    w.add("   12");
    w.add("   34");
    w.commit();
    EXPECT_EQ(rows(target, {"ID"}), (std::vector<Values>{{"12"}, {"34"}})) << reserved;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"WORK.DB"}) << reserved;
  }
}

TEST_F(DbfTableTest, AppendFromMatchesFieldsByName) {
  fs::path target = makeTable("T.DB", {{"1", "old"}});
  // Other order, other widths and decimals, one field the target lacks, one it has not.
  fs::path source = file("S.DB");
  Table::create(source, {charField("EXTRA", 3), numField("summa", 10, 3), charField("NAME", 14), numField("ID", 6),
                         dateField("D")});
  {
    auto s = Table::open(source, OpenMode::Exclusive);
    const std::vector<Values> src = {{"10", ru("Длинное имя 14"), "1.235", "05.03.2024"},
                                     {"11", "skip me", "2", ""},
                                     {"12", "short", "-0.004", ""},
                                     {"13", "deleted", "1", ""}};
    for (const auto& r : src) {
      s->appendBlank();
      s->assignTyped(s->fieldOrThrow("ID"), r[0]);
      s->setStr("NAME", r[1]);
      s->assignTyped(s->fieldOrThrow("SUMMA"), r[2]);
      s->assignTyped(s->fieldOrThrow("D"), r[3]);
      s->setStr("EXTRA", "xyz");
    }
    // Acts on the current record, which is the last one appended, ID 13.
    s->deleteRecord();
  }
  auto t = Table::open(target, OpenMode::Exclusive);
  // The filter sees records in the source's layout, where ID is field 3; in the target it is field
  // 0. Of four source records one is deleted and one filtered out, which leaves two.
  std::size_t n = t->appendFrom(dir / "s.db", [](const RecordView& r) { return r.num(3) != 11; });
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(t->recNo(), 3u);  // on the last appended record
  t.reset();
  // Text too long for the target is cut to 10 characters here, while assignTyped refuses it. 1.235
  // is rounded to 1.24, and -0.004 becomes 0.00 without a minus sign. OK has no counterpart in the
  // source and stays blank, shown as F.
  EXPECT_EQ(rows(target, {"ID", "NAME", "SUMMA", "D", "OK"}),
            (std::vector<Values>{{"1", "old", "", "", "F"},
                                 {"10", ru("Длинное им"), "1.24", "05.03.2024", "F"},
                                 {"12", "short", "0.00", "", "F"}}));
}

// A move reads its table once (moveOut) and appends the records it takes from memory:
// the same bytes as an extract appended with appendFrom, a deleteWhere and a pack.
TEST_F(DbfTableTest, MovedOutRecordsGoAsAnExtractAppendedAndADeleteWhereAndPack) {
  // Four read chunks of about a megabyte; the second is taken whole, the others in part.
  const int kRecords = 90000;
  const Layout layout = {numField("ID", 6), charField("NAME", 20), numField("SUMMA", 10, 2)};
  auto matched = [](std::int64_t i) { return i % 5 == 0 || (i >= 28000 && i < 60000) || i == kRecords - 1; };
  std::size_t toTake = 0;
  for (int i = 1; i < kRecords; ++i) toTake += matched(i) ? 1 : 0;
  for (const char* name : {"A.DB", "B.DB"}) {
    DbfWriter w(file(name), layout);
    for (int i = 0; i < kRecords; ++i) {
      std::string r(36, ' ');
      const std::string id = std::to_string(i), sum = std::to_string(i % 97) + ".25";
      r.replace(6 - id.size(), id.size(), id);
      r.replace(6, 4, i % 2 ? "odd" : "even");
      r.replace(36 - sum.size(), sum.size(), sum);
      w.add(r.data());
    }
    w.commit();
  }
  // The targets: a field more, others in another order and width.
  const Layout other = {charField("NAME", 8), numField("SUMMA", 12, 3), numField("ID", 7), charField("MORE", 2)};
  Table::create(file("TA.DB"), other);
  Table::create(file("TB.DB"), other);
  {
    auto a = Table::open(file("A.DB"), OpenMode::Exclusive);
    const int id = a->fieldOrThrow("ID");
    a->deleteRecord();  // the first record, deleted already, is not taken
    auto ta = Table::open(file("TA.DB"), OpenMode::Exclusive);
    const std::size_t n = a->moveOut([&](const RecordView& r) { return matched(r.num(id)); },
                                     [&](const Table::Taken& taken) { EXPECT_EQ(ta->appendTaken(taken), taken.count()); });
    EXPECT_EQ(n, toTake);  // the first record, deleted, is not among them
  }
  {
    auto b = Table::open(file("B.DB"), OpenMode::Exclusive);
    const int id = b->fieldOrThrow("ID");
    b->deleteRecord();
    auto pred = [&](const RecordView& r) { return matched(r.num(id)); };
    b->copyTo(file("X.DB"), pred);
    auto tb = Table::open(file("TB.DB"), OpenMode::Exclusive);
    tb->appendFrom(file("X.DB"), [](const RecordView&) { return true; });
    b->deleteWhere(pred);
    b->pack();
  }
  EXPECT_EQ(bytes(file("TA.DB")), bytes(file("TB.DB")));
  EXPECT_EQ(bytes(file("A.DB")), bytes(file("B.DB")));
  EXPECT_EQ(Table::open(file("TA.DB"), OpenMode::Shared)->recCount(), toTake);
  EXPECT_EQ(Table::open(file("A.DB"), OpenMode::Shared)->recCount(), kRecords - 1 - toTake);
}

// Room taken ahead for more records than come, or for fewer, leaves the same file as
// none taken: its size is that of its records.
TEST_F(DbfTableTest, ARewriteWithRoomTakenAheadEndsAtItsLastRecord) {
  const Layout layout = {numField("ID", 6), charField("NAME", 20)};
  auto write = [&](const std::string& name, std::size_t expected) {
    DbfWriter w(file(name), layout);
    if (expected > 0) w.expect(expected);
    for (int i = 0; i < 5000; ++i) {
      std::string r(27, ' ');
      const std::string id = std::to_string(i);
      r.replace(7 - id.size(), id.size(), id);
      w.add(r.data());
    }
    w.commit();
  };
  write("PLAIN.DB", 0);
  write("MORE.DB", 90000);
  write("FEWER.DB", 10);
  const std::string plain = bytes(file("PLAIN.DB"));
  EXPECT_EQ(plain.size(), 32u + 2 * 32 + 1 + 5000u * 27 + 1);
  EXPECT_EQ(bytes(file("MORE.DB")), plain);
  EXPECT_EQ(bytes(file("FEWER.DB")), plain);
}

// When the receiver of the records throws, or when nothing is taken, the table is as
// it was.
TEST_F(DbfTableTest, AMoveOutNotReceivedLeavesTheTableAsItWas) {
  {
    DbfWriter w(file("C.DB"), {numField("ID", 6), charField("NAME", 10)});
    for (int i = 0; i < 3000; ++i) {
      std::string r(17, ' ');
      const std::string id = std::to_string(i);
      r.replace(7 - id.size(), id.size(), id);
      r[0] = i % 1000 == 7 ? '*' : ' ';  // a few deleted: a pack would drop them
      w.add(r.data());
    }
    w.commit();
  }
  const std::string before = bytes(file("C.DB"));
  {
    auto c = Table::open(file("C.DB"), OpenMode::Exclusive);
    const int id = c->fieldOrThrow("ID");
    EXPECT_THROW(c->moveOut([&](const RecordView& r) { return r.num(id) % 3 == 0; },
                            [](const Table::Taken&) { throw std::runtime_error("the archive is full"); }),
                 std::runtime_error);
    EXPECT_EQ(c->moveOut([](const RecordView&) { return false; }, [](const Table::Taken&) { ADD_FAILURE(); }), 0u);
    EXPECT_EQ(c->recCount(), 3000u);
  }
  EXPECT_EQ(bytes(file("C.DB")), before);
}

// From a table laid out as this one, the records come over byte for byte: numbers in
// the form another tool wrote, blanks and all.
TEST_F(DbfTableTest, AppendFromATableOfTheSameLayoutTakesItsBytesAsTheyAre) {
  const Layout layout = {numField("ID", 4), charField("NAME", 10), numField("SUMMA", 8, 2), dateField("D"),
                         logicalField("OK")};
  std::vector<std::string> images;
  {
    DbfWriter w(file("SRC.DB"), layout);
    for (const char* body : {"   1Вода      " "  12.50" "20240305T", "12  ab        " "        " "        ?",
                             "  -3          " " -0.5   " "        F"}) {
      std::string image = " " + ru(body);
      image.resize(w.recordLength(), ' ');
      w.add(image.data());
      images.push_back(image);
    }
    w.commit();
  }
  Table::create(file("DST.DB"), layout);
  auto t = Table::open(file("DST.DB"), OpenMode::Exclusive);
  t->appendBlank();
  t->setNum(0, 7);
  EXPECT_EQ(t->appendFrom(file("SRC.DB"), [](const RecordView&) { return true; }), 3u);
  std::vector<std::string> got;
  t->forEach([&](const RecordView& r) { got.emplace_back(r.data(), t->recordLength()); });
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), images);
}

TEST_F(DbfTableTest, AppendFromThatDoesNotFitLeavesTheTableAsItWas) {
  fs::path target = makeTable("T.DB", {{"1", "old"}});
  fs::path source = file("S.DB");
  Table::create(source, {numField("ID", 8)});
  {
    auto s = Table::open(source, OpenMode::Exclusive);
    // The first two fit ID N(4) and the third does not, so the failure comes when good records
    // have already been met; none of them may stay.
    for (int id : {5, 6, 123456}) {
      s->appendBlank();
      s->setNum("ID", id);
    }
  }
  const std::string before = bytes(target);
  auto t = Table::open(target, OpenMode::Exclusive);
  EXPECT_THROW(t->appendFrom(source, [](const RecordView&) { return true; }), DbfError);
  EXPECT_EQ(t->recCount(), 1u);
  t.reset();
  EXPECT_EQ(bytes(target), before);
}

TEST_F(DbfTableTest, OpeningIsExclusiveOrSharedAcrossTablesOfOneProgram) {
  fs::path p = makeTable("T.DB", {{"1"}, {"2"}});
  {
    auto ex = Table::open(p, OpenMode::Exclusive);
    for (OpenMode m : {OpenMode::Exclusive, OpenMode::Shared}) {
      try {
        // Another spelling of the name must lead to the same lock.
        Table::open(dir / "t.DB", m);
        ADD_FAILURE() << "opened a table held exclusively";
      } catch (const DbfError& e) {
        EXPECT_EQ(e.kind(), DbfError::Kind::Locked);
        EXPECT_EQ(std::string(e.what()), ru("Таблица T.DB занята другим пользователем!"));
      }
    }
    // After a pack the new file is locked as the old one was.
    ex->pack();
    EXPECT_THROW(Table::open(p, OpenMode::Shared), DbfError);
  }
  auto a = Table::open(p, OpenMode::Shared);
  auto b = Table::open(p, OpenMode::Shared);
  EXPECT_THROW(Table::open(p, OpenMode::Exclusive), DbfError);
  // Replacing a table someone has open is refused and leaves it alone.
  const std::string before = bytes(p);
  EXPECT_THROW(Table::create(p, {charField("X", 1)}), DbfError);
  // A copy onto its own source is refused as well, since the target is open.
  EXPECT_THROW(a->copyTo(p, [](const RecordView&) { return true; }), DbfError);
  EXPECT_EQ(bytes(p), before);
  // Both shared handles must go: one left open would still refuse an exclusive open.
  a.reset();
  b.reset();
  EXPECT_NO_THROW(Table::open(p, OpenMode::Exclusive));
}

TEST_F(DbfTableTest, RecordLocksWhileShared) {
  fs::path p = makeTable("T.DB", {{"1"}, {"2"}});
  auto a = Table::open(p, OpenMode::Shared);
  auto b = Table::open(p, OpenMode::Shared);
  ASSERT_TRUE(a->lockRecord());
  EXPECT_TRUE(a->lockRecord());  // again: still ours
  EXPECT_FALSE(b->lockRecord());
  // b moves to a record nobody holds: locks are per record, so a's lock on the first does not
  // stand in its way.
  b->goTo(2);
  EXPECT_TRUE(b->lockRecord());
  // A locker sees what the other wrote before it got the lock.
  b->setNum("ID", 42);
  b->unlockRecord();
  a->unlockRecord();
  a->goTo(2);
  ASSERT_TRUE(a->lockRecord());
  EXPECT_EQ(a->num("ID"), 42);
  // With two records, 3 is the end position.
  a->goTo(3);
  EXPECT_FALSE(a->lockRecord());  // nothing to lock at the end
}

TEST_F(DbfTableTest, AppendsOfTwoSharedUsersBothStay) {
  fs::path p = makeTable("T.DB", {});
  auto a = Table::open(p, OpenMode::Shared);
  auto b = Table::open(p, OpenMode::Shared);
  // The two handles take turns, so each append must go after a record the other has just added.
  // Placed by its own old count, it would overwrite that record.
  for (int i = 0; i < 3; ++i) {
    a->appendBlank();
    a->setNum("ID", 100 + i);
    b->appendBlank();
    b->setNum("ID", 200 + i);
  }
  // a's third append was record 5; b added the sixth afterwards, and a does not count it yet.
  EXPECT_EQ(a->recCount(), 5u);  // a learnt of b's records when it last appended
  a.reset();
  b.reset();
  EXPECT_EQ(rows(p, {"ID"}),
            (std::vector<Values>{{"100"}, {"200"}, {"101"}, {"201"}, {"102"}, {"202"}}));
}

TEST_F(DbfTableTest, MissingAndReadOnlyTables) {
  try {
    Table::open(file("NONE.DB"), OpenMode::Shared);
    ADD_FAILURE();
  } catch (const DbfError& e) {
    EXPECT_EQ(e.kind(), DbfError::Kind::Missing);
    EXPECT_EQ(std::string(e.what()), ru("Нет таблицы NONE.DB!"));
  }
  EXPECT_THROW(Table::readLayout(file("NONE.DB")), DbfError);
  EXPECT_THROW(Table::create(file("NO/DIR/X.DB"), {charField("X", 1)}), DbfError);
  // The name has 13 characters. In the file it must fit the 11 bytes before the field's type, its
  // closing NUL included.
  EXPECT_THROW(Table::create(file("X.DB"), {charField("TOO_LONG_NAME", 1)}), DbfError);
  EXPECT_THROW(Table::create(file("X.DB"), {numField("N", 21)}), DbfError);
  EXPECT_THROW(Table::create(file("X.DB"), {}), DbfError);
  // The layout is refused before a file is made, so no empty or partial table is left under the
  // name.
  EXPECT_FALSE(fs::exists(file("X.DB")));
}

}  // namespace
