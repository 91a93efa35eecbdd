// The ZIP and disk tools the copies are built on, and the entry names a restore accepts.
#include <fstream>

#include "backup/backup_fixture.h"
#include "backup/entry_names.h"
#include "platform/cp866.h"
#include "platform/disk_tools.h"
#include "platform/zip_archive.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace zatrax::test {
namespace {

// Checks wildcard matching, the screening of archive entry names, and the writing and reading of
// ZIP files. The first two run as tables of cases without a fixture. The ZIP tests use a fixture
// that gives each test its own temporary folder, build an archive there from small files, then
// compare bytes, sizes and folder listings. Failures are expected as ZipError.
TEST(DiskTools, MasksMatchLikeDos) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  // Letter case is ignored, and a star may stretch over a dot: in A.B.DB it takes "A.B" before
  // ".DB" matches. The dot itself is literal, so FACTDB fails. A question mark needs exactly one
  // character, so "A" does not match "A?".
  for (const Case& c : {Case{"FACT.DB", "*.DB*", true}, Case{"fact.dbk", "*.DB*", true},
                        Case{"A.B.DB", "*.DB*", true}, Case{"FACT.D", "*.DB*", false},
                        Case{"FACTDB", "*.DB*", false}, Case{"x.LOG", "*.LOG*", true},
                        Case{"anything", "*", true}, Case{"", "*", true}, Case{"AB", "A?", true},
                        Case{"A", "A?", false}, Case{"ABC.DB", "A*C.DB", true}, Case{"ABD.DB", "A*C.DB", false}})
    EXPECT_EQ(platform::matchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(EntryNames, OnlyDataFilesInSafeShapesAreAccepted) {
  using Kind = backup::EntryName::Kind;
  struct Case {
    std::string stored;
    Kind kind;
    std::string file;
  };
  // An accepted file yields its last path component with its case kept, whichever slash separates
  // the folders. A folder or a refused name yields an empty file name.
  const std::vector<Case> cases = {
      {"FACT.DB", Kind::File, "FACT.DB"},
      {"PROG/ACC/DB/Fact.db", Kind::File, "Fact.db"},
      {"PROG\\ACC\\DB\\KOD.DBK", Kind::File, "KOD.DBK"},
      {"PROG/ACC/DB/", Kind::Folder, ""},
      {platform::ru("ПРОГРАММА\\DB\\ERR.LOG"), Kind::File, "ERR.LOG"},  // a DOS archiver's name
      {"../FACT.DB", Kind::Refused, ""},
      {"DB/../../FACT.DB", Kind::Refused, ""},
      {"./FACT.DB", Kind::Refused, ""},
      {"/FACT.DB", Kind::Refused, ""},
      {"\\FACT.DB", Kind::Refused, ""},
      {"C:FACT.DB", Kind::Refused, ""},
      {"DB//FACT.DB", Kind::Refused, ""},
      {"FA\nCT.DB", Kind::Refused, ""},
      {"FACT.EXE", Kind::Refused, ""},
      {"DB/..", Kind::Refused, ""},
      {"", Kind::Refused, ""},
  };
  for (const auto& c : cases) {
    auto e = backup::checkEntryName(c.stored);
    EXPECT_EQ(e.kind, c.kind) << c.stored;
    EXPECT_EQ(e.file, c.file) << c.stored;
  }
  // Bytes in CP866 are converted, while a name already in UTF-8 must come back unchanged rather
  // than be converted twice.
  EXPECT_EQ(backup::entryNameUtf8(platform::ru("ПРОГРАММА/ERR.LOG")), "ПРОГРАММА/ERR.LOG");
  EXPECT_EQ(backup::entryNameUtf8("ПАПКА/ERR.LOG"), "ПАПКА/ERR.LOG");
}

class ZipTest : public ::testing::Test {
 protected:
  fs::path file(const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return folder / name;
  }
  // A folder of its own: tests run side by side in processes that may place the
  // fixture at the same address.
  test::TempFolder temp{"zatrax-zip"};
  // Initialised from temp.path, so it must stay declared after temp: members are built in
  // declaration order.
  fs::path folder = temp.path;
};

TEST_F(ZipTest, FailedWriteLeavesTheOldArchiveAndNoTemporaryFile) {
  fs::path target = folder / "OUT.ZIP";
  platform::createZip(target, {{file("A.DB", std::string(5000, 'a')), "A.DB"}});
  std::string before = readFile(target);
  EXPECT_THROW(platform::createZip(target, {{file("B.DB", "b"), "B.DB"}, {folder / "MISSING.DB", "MISSING.DB"}}),
               platform::ZipError);
  // Both source files exist by now, B.DB having been written by the call above, so the repeated
  // entry name is the only reason left to fail.
  EXPECT_THROW(platform::createZip(target, {{folder / "B.DB", "SAME"}, {folder / "A.DB", "SAME"}}), platform::ZipError);
  EXPECT_EQ(readFile(target), before);
  // A leftover temporary file would appear here as a fourth name.
  EXPECT_EQ(platform::listFolder(folder), (std::vector<std::string>{"A.DB", "B.DB", "OUT.ZIP"}));
}

TEST_F(ZipTest, ReaderGivesEntriesAndRefusesWhatIsNotAnArchive) {
  fs::path target = folder / "OUT.ZIP";
  std::string big(100000, 'x');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  platform::createZip(target, {{file("A.DB", big), "A.DB"}, {file("E.LOG", ""), "E.LOG"}});
  platform::ZipReader reader(target);
  ASSERT_EQ(reader.entries().size(), 2u);
  EXPECT_EQ(reader.entries()[0].name, "A.DB");
  EXPECT_EQ(reader.entries()[0].size, big.size());
  EXPECT_EQ(reader.entries()[0].crc, platform::crc32(0, big.data(), big.size()));
  EXPECT_EQ(reader.entries()[1].size, 0u);
  reader.extract(0, folder / "copy");
  EXPECT_EQ(readFile(folder / "copy"), big);
  EXPECT_THROW(reader.extract(0, folder / "copy"), platform::ZipError) << "an existing file is never overwritten";

  // Three kinds of damage: an empty file, 16 bytes of text, and a real archive cut to 200 bytes,
  // which loses the directory a ZIP keeps at its end.
  for (const std::string& bad : {std::string(), std::string("not a zip at all"), readFile(target).substr(0, 200)}) {
    fs::path p = file("BAD.ZIP", bad);
    EXPECT_THROW(platform::ZipReader{p}, platform::ZipError) << bad.size();
  }
  EXPECT_THROW(platform::ZipReader{folder / "NONE.ZIP"}, platform::ZipError);
}

}  // namespace
}  // namespace zatrax::test
