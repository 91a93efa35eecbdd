// Other DBF programs read the tables we write, and we read theirs: GDAL (ogrinfo,
// ogr2ogr), Python's dbfread and dbf, and LibreOffice when it is installed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;
using zatrax::test::TempFolderTest;

namespace {

// A status of -1 stands both for a command that could not be started and for one that did not exit
// normally, so a test that wants 0 fails on either.
struct ToolResult {
  int status = -1;
  std::string output;
};

// The command goes through the shell, so callers can chain with && but must quote paths. The
// output is read to its end before pclose, because a tool with much to say would otherwise block
// on a full pipe.
ToolResult runTool(const std::string& command) {
  ToolResult r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  // pclose gives a wait status, not the exit code: exit(1) arrives as 256 and becomes 1 here. A
  // tool ended by a signal has no exit code and is reported as -1.
  int status = ::pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Single quotes keep spaces and shell characters in a path literal; the path itself must hold no
// apostrophe.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The Debian interpreter, which has the Debian packages dbfread and dbf.
std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// The rows every direction carries: Cyrillic with ё and №, a negative amount, an empty
// date, both logical values.
struct Sample {
  int id;
  const char* name;  // UTF-8
  // Written with exactly two decimals, because the text is compared as it stands with what ogrinfo
  // and the dbfread script print, besides being parsed as money.
  const char* summa;
  const char* date;  // YYYY-MM-DD or ""
  bool flag;
};

// The tests lean on this order: writeOurs puts its deleted record after id 1, the ogr2ogr test
// deletes the second row by number, and the script for Python's dbf module repeats these rows by
// hand. A change here has to be carried there.
const Sample kSamples[] = {
    {1, "Вода и ёлка №5", "1234.56", "2024-03-15", true},
    {2, "ЗАК/ЗП", "-7.05", "", false},
    {3, "Оплата труда (Ё)", "0.00", "2023-12-31", true},
};

class DbfInteropTest : public TempFolderTest {
 protected:
  // Our table: ID N(4), NAME C(30), SUMMA N(15,2), D D, FLAG L, with the samples and a
  // deleted record between them.
  fs::path writeOurs() {
    fs::path p = file("OURS.DB");
    Table::create(p, {numField("ID", 4), charField("NAME", 30), numField("SUMMA", 15, 2), dateField("D"),
                      logicalField("FLAG")});
    auto t = Table::open(p, OpenMode::Exclusive);
    for (const Sample& s : kSamples) {
      t->appendBlank();
      t->setNum("ID", s.id);
      t->setStr("NAME", toCp866(s.name));
      // The sample texts go in as if a user had typed them, so the amounts pass the engine's own
      // parsing and formatting on their way to the file.
      t->assignTyped(t->field("SUMMA"), s.summa);
      std::string d = s.date;
      // The ISO date is cut up and turned round into the typed form: "2024-03-15" gives "15" + "."
      // + "03" + "." + "2024". An empty date is not assigned at all, so the field stays as
      // appendBlank left it.
      if (!d.empty()) t->assignTyped(t->field("D"), d.substr(8, 2) + "." + d.substr(5, 2) + "." + d.substr(0, 4));
      t->setLogical(t->field("FLAG"), s.flag);
      // The deleted record becomes number 2 of 4, between live ones, so a reader that ignores the
      // deletion mark shows 99 in the middle of the samples and fails the comparison.
      if (s.id == 1) {
        t->appendBlank();
        t->setNum("ID", 99);
        t->setStr("NAME", toCp866("Удалённая"));
        t->deleteRecord();
      }
    }
    // The exclusive handle ends with this scope, which releases the file before another program or
    // a second open reads it.
    return p;
  }

  // Checks a table another program wrote against the samples, read by our engine.
  void expectSamples(const fs::path& p, bool logicalAsText) {
    // The rows are walked from where open leaves the position, the first record. Deleted records
    // are not skipped, so a caller whose table has some must pack it first.
    auto t = Table::open(p, OpenMode::Shared);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(t->recCount(), std::size(kSamples));
    for (const Sample& s : kSamples) {
      SCOPED_TRACE(s.id);
      EXPECT_FALSE(t->deleted());
      EXPECT_EQ(t->num("ID"), s.id);
      // Character fields come back as CP866 padded with blanks to the field's width, so the
      // padding goes first and the conversion to UTF-8 follows.
      EXPECT_EQ(fromCp866(trimRight(t->str("NAME"))), s.name);
      EXPECT_EQ(t->money("SUMMA"), parseMoney(s.summa).value());
      std::string d = s.date;
      if (d.empty()) {
        EXPECT_EQ(t->date("D"), std::nullopt);
      } else {
        ASSERT_TRUE(t->date("D").has_value());
        EXPECT_EQ(static_cast<int>(t->date("D")->year()), std::stoi(d.substr(0, 4)));
        EXPECT_EQ(static_cast<unsigned>(t->date("D")->month()), std::stoul(d.substr(5, 2)));
        EXPECT_EQ(static_cast<unsigned>(t->date("D")->day()), std::stoul(d.substr(8, 2)));
      }
      // A table made from CSV by ogr2ogr has FLAG as a one-character text column, where the letter
      // itself is compared; a real logical field is read through logical().
      if (logicalAsText) EXPECT_EQ(trimRight(t->str("FLAG")), s.flag ? "T" : "F");
      else EXPECT_EQ(t->record().logical(t->field("FLAG")), s.flag);
      t->skip();
    }
  }

  // Writes the samples as CSV (UTF-8, header row).
  fs::path writeCsv(const std::string& name, const std::string& dateSeparator) {
    fs::path p = file(name);
    std::ofstream out(p, std::ios::binary);
    out << "ID,NAME,SUMMA,D,FLAG\n";
    for (const Sample& s : kSamples) {
      std::string d = s.date;
      // One character replaces each dash, so the separator must not be empty: "/" turns 2024-03-15
      // into 2024/03/15.
      for (char& c : d)
        if (c == '-') c = dateSeparator[0];
      // The second sample comes out as 2,"ЗАК/ЗП",-7.05,,F with nothing between the commas for its
      // empty date.
      out << s.id << ",\"" << s.name << "\"," << s.summa << "," << d << "," << (s.flag ? "T" : "F") << "\n";
    }
    return p;
  }
};

TEST_F(DbfInteropTest, OgrinfoReadsOurTableWithCyrillicIntact) {
  fs::path ours = writeOurs();
  fs::create_symlink(ours, file("ours.dbf"));  // GDAL will not open a .DB name
  ToolResult schema = runTool("ogrinfo -ro -so -al " + quoted(file("ours.dbf")));
  ASSERT_EQ(schema.status, 0) << schema.output;
  // GDAL counts the deleted record in the layer but shows no feature for it.
  for (const char* line : {"Feature Count: 4", "ID: Integer (4.0)", "NAME: String (30.0)", "SUMMA: Real (15.2)",
                           "D: Date (10.0)"})
    EXPECT_NE(schema.output.find(line), std::string::npos) << line << " not in\n" << schema.output;

  // With -q the layer summary is left out and the features remain, which are compared below as
  // text.
  ToolResult data = runTool("ogrinfo -ro -q -al " + quoted(file("ours.dbf")));
  ASSERT_EQ(data.status, 0) << data.output;
  std::string expected;
  for (const Sample& s : kSamples) {
    std::string d = s.date;
    for (char& c : d)
      if (c == '-') c = '/';
    expected += "  ID (Integer) = " + std::to_string(s.id) + "\n";
    expected += std::string("  NAME (String) = ") + s.name + "\n";
    expected += std::string("  SUMMA (Real) = ") + s.summa + "\n";
    if (!d.empty()) expected += "  D (Date) = " + d + "\n";  // a blank date is no value
  }
  std::string got;
  std::size_t at = 0;
  // Field lines are the ones indented by two blanks. The search hits the newline before such a
  // line, and the line runs from there to the next newline. That newline is where the next search
  // starts; beginning one character later would miss the field line right after it.
  while ((at = data.output.find("\n  ", at)) != std::string::npos) {
    std::size_t end = data.output.find('\n', at + 1);
    std::string line = data.output.substr(at + 1, end - at - 1);
    // Field lines only; GDAL's view of logicals varies by version.
    bool field = line.find(") = ") != std::string::npos && line.rfind("  FLAG", 0) != 0;
    // rfind with position 0 asks whether the line starts with the given text, so FLAG is dropped
    // by its name and the other fields are kept.
    if (field) got += line + "\n";
    at = end;
  }
  // Comparing the whole text checks the order of records and fields as well as the values, and
  // shows that the deleted record is absent.
  EXPECT_EQ(got, expected) << data.output;
}

TEST_F(DbfInteropTest, DbfreadReadsOurTableAsCp866) {
  fs::path ours = writeOurs();
  // No encoding is passed to DBF, so the one it reports is what it took from our header. text()
  // brings the values to the form of the samples: None becomes an empty string, floats get two
  // decimals, and str() of a date gives YYYY-MM-DD.
  const char* script = R"(
import json, sys
from dbfread import DBF
t = DBF(sys.argv[1])
def text(v):
    if v is None: return ''
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, float): return '%.2f' % v
    return str(v)
print(json.dumps({
  'encoding': t.encoding,
  'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
  'records': [[text(v) for v in r.values()] for r in t],
  'deleted': [[text(v) for v in r.values()] for r in t.deleted],
}, ensure_ascii=False))
)";
  // The temporary stream is destroyed at the end of this statement, so the script is complete on
  // disk before Python starts.
  std::ofstream(file("read.py")) << script;
  ToolResult r = runTool(python() + " " + quoted(file("read.py")) + " " + quoted(ours));
  ASSERT_EQ(r.status, 0) << r.output;
  // runTool mixes stderr into the output, so a warning from Python would make this parse throw.
  auto j = nlohmann::json::parse(r.output);
  EXPECT_EQ(j["encoding"], "cp866");
  EXPECT_EQ(j["fields"], nlohmann::json::parse(
                             R"([["ID","N",4,0],["NAME","C",30,0],["SUMMA","N",15,2],["D","D",8,0],["FLAG","L",1,0]])"));
  nlohmann::json records = nlohmann::json::array();
  for (const Sample& s : kSamples)
    records.push_back({std::to_string(s.id), s.name, s.summa, s.date, s.flag ? "T" : "F"});
  EXPECT_EQ(j["records"], records);
  EXPECT_EQ(j["deleted"].size(), 1u);
  EXPECT_EQ(j["deleted"][0][1], "Удалённая");
}

TEST_F(DbfInteropTest, WeReadAndChangeATableWrittenByOgr2ogr) {
  writeCsv("in.csv", "/");
  // The .csvt beside in.csv gives the column types to GDAL, which would otherwise take each column
  // as text. FLAG is declared String(1), hence the text comparison in expectSamples.
  std::ofstream(file("in.csvt")) << R"csv("Integer(4)","String(30)","Real(15.2)","Date","String(1)")csv" << "\n";
  ToolResult r = runTool("cd " + quoted(dir) + " && ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=CP866 gdal.dbf in.csv");
  ASSERT_EQ(r.status, 0) << r.output;
  expectSamples(file("gdal.dbf"), true);

  // Our changes to GDAL's file are read back by GDAL.
  {
    auto t = Table::open(file("GDAL.DBF"), OpenMode::Exclusive);
    // Record 2 is the "ЗАК/ЗП" row. Packing it away leaves two records, and the new one is
    // appended as the third.
    t->goTo(2);
    t->deleteRecord();
    t->pack();
    t->appendBlank();
    t->setNum("ID", 7);
    t->setStr("NAME", ru("Новая запись ё"));
    // Money counts hundredths, so -1 is the -0.01 looked for below: a negative amount smaller than
    // one unit, whose sign must survive.
    t->setMoney("SUMMA", Money(-1));
  }
  ToolResult back = runTool("ogrinfo -ro -q -al " + quoted(file("gdal.dbf")));
  ASSERT_EQ(back.status, 0) << back.output;
  EXPECT_EQ(back.output.find("ЗАК/ЗП"), std::string::npos) << back.output;
  for (const char* line : {"  NAME (String) = Вода и ёлка №5", "  NAME (String) = Новая запись ё",
                           "  SUMMA (Real) = -0.01", "  ID (Integer) = 7"})
    EXPECT_NE(back.output.find(line), std::string::npos) << line << " not in\n" << back.output;
}

TEST_F(DbfInteropTest, WeReadATableWrittenByPythonsDbfModule) {
  // The samples again, with a deleted row between the first two. The module counts records from 0,
  // so t[1] is the record our engine calls number 2.
  const char* script = R"(
import datetime, sys, dbf
t = dbf.Table(sys.argv[1], 'ID N(4,0); NAME C(30); SUMMA N(15,2); D D; FLAG L', codepage='cp866', dbf_type='db3')
t.open(dbf.READ_WRITE)
rows = [(1, 'Вода и ёлка №5', 1234.56, datetime.date(2024, 3, 15), True),
        (99, 'Удалённая', 1, None, False),
        (2, 'ЗАК/ЗП', -7.05, None, False),
        (3, 'Оплата труда (Ё)', 0, datetime.date(2023, 12, 31), True)]
for r in rows:
    t.append(r)
dbf.delete(t[1])
t.close()
)";
  std::ofstream(file("write.py")) << script;
  ToolResult r = runTool(python() + " " + quoted(file("write.py")) + " " + quoted(file("py.dbf")));
  ASSERT_EQ(r.status, 0) << r.output;
  {
    auto t = Table::open(file("py.dbf"), OpenMode::Exclusive);
    ASSERT_EQ(t->recCount(), 4u);
    t->goTo(2);
    EXPECT_TRUE(t->deleted());
    EXPECT_EQ(fromCp866(trimRight(t->str("NAME"))), "Удалённая");
    // expectSamples wants the three live records alone, and pack needs the table open exclusively.
    t->pack();
  }
  expectSamples(file("py.dbf"), false);
}

// LibreOffice, or "" when it is not installed.
std::string soffice() {
  // The shell's own lookup answers with status 0 for a name it can run; the first name found is
  // used.
  for (const char* name : {"soffice", "libreoffice"})
    if (runTool(std::string("command -v ") + name).status == 0) return name;
  return "";
}

// Runs a LibreOffice conversion until `made` exists, three tries at most: its first start
// on a machine, beside other starts, may end before the conversion while it sets itself up.
ToolResult convertWithLibreOffice(const std::string& command, const fs::path& made) {
  ToolResult r;
  for (int attempt = 0; attempt < 3 && !fs::exists(made); ++attempt) r = runTool(command);
  return r;
}

// The dBase filter names the character set by LibreOffice's encoding number, not by
// its name: 30 is IBM 866 (a name is ignored and the file comes out in another set).
constexpr const char* kDbaseCp866 = "dBase:30";

TEST_F(DbfInteropTest, WeReadATableWrittenByLibreOffice) {
  std::string lo = soffice();
  if (lo.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  writeCsv("lo.csv", "-");
  ToolResult r = convertWithLibreOffice("cd " + quoted(dir) + " && HOME=" + quoted(dir) + " " + lo +
                                             " --headless --infilter=CSV:44,34,76,1 --convert-to dbf:" + kDbaseCp866 +
                                             " --outdir " + quoted(dir) + " lo.csv",
                                         file("lo.dbf"));
  ASSERT_TRUE(fs::exists(file("lo.dbf"))) << r.output;
  auto t = Table::open(file("lo.dbf"), OpenMode::Shared);
  ASSERT_EQ(t->recCount(), std::size(kSamples));
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.id);
    EXPECT_EQ(t->num("ID"), s.id);
    EXPECT_EQ(fromCp866(trimRight(t->str("NAME"))), s.name);
    EXPECT_EQ(t->money("SUMMA"), parseMoney(s.summa).value());
    t->skip();
  }
}

TEST_F(DbfInteropTest, LibreOfficeReadsOurTableAsIbm866) {
  std::string lo = soffice();
  if (lo.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  fs::path ours = writeOurs();
  fs::copy_file(ours, file("ours.dbf"));  // LibreOffice knows the dBase filter by the extension
  fs::create_directories(file("csv"));
  ToolResult r = convertWithLibreOffice("cd " + quoted(dir) + " && HOME=" + quoted(dir) + " " + lo +
                                             " --headless --infilter=" + kDbaseCp866 +
                                             " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " +
                                             quoted(file("csv")) + " ours.dbf",
                                         file("csv") / "ours.csv");
  std::ifstream in(file("csv") / "ours.csv", std::ios::binary);
  ASSERT_TRUE(in) << r.output;
  std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const Sample& s : kSamples) EXPECT_NE(csv.find(s.name), std::string::npos) << s.name << " not in\n" << csv;
  EXPECT_EQ(csv.find("Удалённая"), std::string::npos) << "a deleted record was shown";
}

}  // namespace
