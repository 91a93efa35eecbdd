/*
 * Checks how the DBF table code treats files that are not as it would write them itself. A sound
 * three-record table is created through Table, its bytes are changed by one case from a list, and
 * the file is opened again. Damaged files must be refused with an exact message and left
 * unchanged, while harmless deviations must open, read and pack normally. The changes address
 * fixed byte offsets, so they depend on the table layout that both fixtures create.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dbf_table.h"
#include "platform/work_areas.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;
using zatrax::test::TempFolderTest;

namespace {

// The sound table the cases spoil: KOD C(3), NAME C(10), SUMMA N(8,2); three records.
// Header 32 + 3 * 32 + 1 = 129 bytes, records 22 bytes.
constexpr std::size_t kHeader = 129;
// One byte for the deletion flag, then 3 + 10 + 8 bytes for the fields.
constexpr std::size_t kRecord = 22;

// Low byte first, as the DBF header stores its numbers. 60000 is 0xEA60 and becomes 60 EA. The
// value has to fit into 16 bits.
void put16(std::string& b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& b, std::size_t at, unsigned v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct DamageCase {
  const char* name;
  // Gets a copy of the sound file's bytes and changes it in place.
  std::function<void(std::string&)> spoil;
  const char* reason;  // UTF-8; the message is "Таблица T.DB повреждена: <reason>!"
};

// Offsets used below: byte 0 is the version, 4 the record count, 8 the header length, 10 the
// record length. Field descriptions start at 32, 64 and 96, with the type at +11, the length at
// +16 and the decimals at +17. So 96 + 17 means the decimals of SUMMA. Most cases change one thing
// only, so that the expected reason is the one that is met.
const DamageCase kDamaged[] = {
    {"ZeroLength", [](std::string& b) { b.clear(); }, "короткий заголовок"},
    {"TenBytes", [](std::string& b) { b.resize(10); }, "короткий заголовок"},
    {"HeaderWithoutFields", [](std::string& b) { b.resize(32); }, "заголовок длиннее файла"},
    {"HeaderLengthPastTheEnd", [](std::string& b) { put16(b, 8, 60000); }, "заголовок длиннее файла"},
    {"HeaderLengthTooSmall", [](std::string& b) { put16(b, 8, 40); }, "неверная длина заголовка"},
    {"HeaderLengthInsideTheFields", [](std::string& b) { put16(b, 8, 100); }, "нет конца описания полей"},
    {"UnknownVersion", [](std::string& b) { b[0] = 0x00; }, "неизвестный формат файла"},
    {"TextFile", [](std::string& b) { b = std::string(300, 'x'); }, "неизвестный формат файла"},
    {"UnknownFieldType", [](std::string& b) { b[32 + 11] = 'X'; }, "неверное описание поля 1"},
    {"FieldLengthZero", [](std::string& b) { b[32 + 16] = 0; }, "неверное описание поля 1"},
    {"EmptyFieldName", [](std::string& b) { b[32] = 0; }, "неверное описание поля 1"},
    {"ControlByteInFieldName", [](std::string& b) { b[33] = 0x01; }, "неверное описание поля 1"},
    {"DateOfTenBytes", [](std::string& b) { b[64 + 11] = 'D'; }, "неверное описание поля 2"},
    {"NumericDecimalsNotBelowLength", [](std::string& b) { b[96 + 17] = 8; }, "неверное описание поля 3"},
    {"NumericLength200", [](std::string& b) { b[96 + 16] = static_cast<char>(200); }, "неверное описание поля 3"},
    {"NoFieldTerminator", [](std::string& b) { b[kHeader - 1] = 'X'; }, "нет конца описания полей"},
    {"TerminatorBeforeAnyField", [](std::string& b) { b[32] = 0x0D; }, "нет описаний полей"},
    {"RecordLengthNotTheFields", [](std::string& b) { put16(b, 10, 30); }, "длина записи не равна сумме длин полей"},
    {"CountLargerThanTheRecords", [](std::string& b) { put32(b, 4, 10); }, "файл короче, чем указано в заголовке"},
    {"CountOfFourBillion", [](std::string& b) { put32(b, 4, 0xFFFFFFFFu); }, "файл короче, чем указано в заголовке"},
    {"TruncatedLastRecord", [](std::string& b) { b.resize(kHeader + 3 * kRecord - 5); }, "последняя запись неполная"},
};

class DamagedTableTest : public TempFolderTest, public ::testing::WithParamInterface<DamageCase> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    Table::create(file("T.DB"), {charField("KOD", 3), charField("NAME", 10), numField("SUMMA", 8, 2)});
    auto t = Table::open(file("T.DB"), OpenMode::Exclusive);
    for (const char* kod : {"210", "220", "300"}) {
      t->appendBlank();
      t->setStr("KOD", kod);
      t->setStr("NAME", ru("Статья"));
      t->setMoney("SUMMA", Money(12345));
    }
    // Closes the table, so the file is complete before its bytes are read.
    t.reset();
    sound = bytes(file("T.DB"));
    // 129 + 3 * 22 + 1 = 196, the last byte being the end-of-file mark. A different size would
    // mean that the offsets in the cases no longer hit their targets.
    ASSERT_EQ(sound.size(), kHeader + 3 * kRecord + 1);
  }
  std::string sound;
};

TEST_P(DamagedTableTest, OpensWithAClearMessageAndIsNeverWritten) {
  std::string spoilt = sound;
  GetParam().spoil(spoilt);
  writeBytes(file("T.DB"), spoilt);
  const std::string expected = ru("Таблица T.DB повреждена: ") + ru(GetParam().reason) + "!";
  // Runs one way of opening and demands a DbfError of the kind Damaged with the exact text.
  // Another type of exception is not caught here and fails the test.
  auto check = [&](const std::function<void()>& attempt, const char* how) {
    try {
      attempt();
      ADD_FAILURE() << how << " accepted a damaged table";
    } catch (const DbfError& e) {
      EXPECT_EQ(e.kind(), DbfError::Kind::Damaged) << how;
      EXPECT_EQ(fromCp866(e.what()), fromCp866(expected)) << how;
    }
  };
  // The lower-case name has to find the same file, and the message still names it T.DB.
  check([&] { Table::open(file("t.db"), OpenMode::Exclusive); }, "exclusive");
  check([&] { Table::open(file("T.DB"), OpenMode::Shared); }, "shared");
  check([&] { Table::readLayout(file("T.DB")); }, "layout");
  WorkAreas areas;
  check([&] { areas.use(file("T.DB"), OpenMode::Exclusive); }, "work area");
  // A refused table must not leave a half-opened work area behind.
  EXPECT_TRUE(areas.empty());
  // Compared after four attempts, two of them exclusive, to show that opening repairs or rewrites
  // nothing.
  EXPECT_EQ(bytes(file("T.DB")), spoilt);
  // The failed opening left no lock behind.
  writeBytes(file("T.DB"), sound);
  // An exclusive opening fails if an earlier attempt still holds the file.
  EXPECT_NO_THROW(Table::open(file("T.DB"), OpenMode::Exclusive));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedTableTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// What other DBF writers leave and is no damage: the table opens and reads whole.
struct TolerableCase {
  const char* name;
  // Works like spoil above, but the result must remain a readable table.
  std::function<void(std::string&)> change;
};

const TolerableCase kTolerable[] = {
    {"NoEndOfFileMark", [](std::string& b) { b.pop_back(); }},
    {"BytesAfterTheRecords", [](std::string& b) { b += std::string(50, '\x1A'); }},
    {"LanguageDriverZero", [](std::string& b) { b[29] = 0; }},
    {"LanguageDriver65", [](std::string& b) { b[29] = 0x65; }},
    {"MemoVersionByte", [](std::string& b) { b[0] = static_cast<char>(0x83); }},
    {"LowerCaseFieldNames", [](std::string& b) { b.replace(64, 4, "name"); }},
    {"PaddedHeader",
     [](std::string& b) {
       // The zeros go in after the field terminator and before the first record. The stated header
       // length grows with them to 129 + 263 = 392, so records have to be found by that number and
       // not by counting fields.
       b.insert(kHeader, std::string(263, '\0'));
       put16(b, 8, kHeader + 263);
     }},
};

class TolerableCaseTest : public TempFolderTest, public ::testing::WithParamInterface<TolerableCase> {};

TEST_P(TolerableCaseTest, OpensAndReadsEveryRecord) {
  Table::create(file("T.DB"), {charField("KOD", 3), charField("NAME", 10), numField("SUMMA", 8, 2)});
  {
    // The inner block closes the table before its bytes are read below.
    auto t = Table::open(file("T.DB"), OpenMode::Exclusive);
    for (const char* kod : {"210", "220", "300"}) {
      t->appendBlank();
      t->setStr("KOD", kod);
      t->setStr("NAME", ru("Статья"));
      t->setMoney("SUMMA", Money(12345));
    }
  }
  std::string b = bytes(file("T.DB"));
  GetParam().change(b);
  writeBytes(file("T.DB"), b);
  {
    auto t = Table::open(file("T.DB"), OpenMode::Exclusive);
    ASSERT_EQ(t->recCount(), 3u);
    // The last record is the strictest one to read: a wrong start or record length shifts it the
    // furthest.
    t->goBottom();
    EXPECT_EQ(t->str("KOD"), "300");
    // Field names are found regardless of case, on both sides: the file may hold name or NAME. The
    // value comes back at full width, six letters and four blanks.
    EXPECT_EQ(t->str("name"), padRight(ru("Статья"), 10));
    EXPECT_EQ(t->money("SUMMA"), Money(12345));
    // A pack keeps the table's own field descriptors.
    t->goTo(1);
    t->deleteRecord();
    // Removes the marked record for good, so three records become two and 220 moves to first
    // place.
    t->pack();
  }
  // Opened anew, so the checks read what the pack wrote to disk. A freshly opened table stands on
  // its first record.
  auto t = Table::open(file("T.DB"), OpenMode::Shared);
  EXPECT_EQ(t->recCount(), 2u);
  EXPECT_EQ(t->str("KOD"), "220");
  EXPECT_EQ(t->money("SUMMA"), Money(12345));
}

INSTANTIATE_TEST_SUITE_P(Cases, TolerableCaseTest, ::testing::ValuesIn(kTolerable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TempFolderTest, AFolderInPlaceOfATableIsAnErrorNotACrash) {
  // The name exists, so this is not the case of a missing file. The folder has to be recognized
  // and reported as a DbfError with its own text.
  fs::create_directories(file("T.DB"));
  try {
    Table::open(file("T.DB"), OpenMode::Shared);
    ADD_FAILURE() << "opened a folder";
  } catch (const DbfError& e) {
    EXPECT_EQ(fromCp866(e.what()), "Ошибка открытия таблицы T.DB: это папка!");
  }
}

}  // namespace
