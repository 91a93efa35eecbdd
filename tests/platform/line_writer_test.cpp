/*
 * Reports are built in memory from writes and moves, then compared byte for byte, either through
 * text() or in the saved file. The last line comes out closed with a line feed although no call
 * asked for one.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/line_writer.h"
#include "temp_folder.h"

using namespace zatrax::platform;
using zatrax::test::TempFolderTest;

namespace {

class LineWriterTest : public TempFolderTest {};

TEST_F(LineWriterTest, PrimitivesPlaceTextByRowAndColumn) {
  LineWriter w;
  w.write("A");
  w.down(2, 5);  // one empty line between, then column 5
  w.write("B");
  w.col(3);  // already past column 3: nothing moves
  // B ends at column 6, so four blanks follow.
  w.col(10);
  w.write(ru("Итого"));
  w.down(1, 0);
  w.write("C");
  w.newLine("D");
  EXPECT_EQ(w.text(), "A\n\n     B    " + ru("Итого") + "\nC\nD\n");
  EXPECT_EQ(w.column(), 1u);
}

TEST_F(LineWriterTest, ColumnsCountBytesOfCp866Text) {
  LineWriter w;
  w.write(ru("ЖО 1"));
  // Four CP866 bytes leave two blanks to add; in UTF-8 the same text takes six bytes and would get
  // none.
  w.col(6);
  w.write("|");
  EXPECT_EQ(w.text(), ru("ЖО 1") + "  |\n");
}

TEST_F(LineWriterTest, SaveWritesTheBytesAndReplacesAnOlderFile) {
  writeBytes(file("R.TXT"), "old text that is longer than the report\n");
  LineWriter w;
  w.newLine(ru("ФАКТИЧЕСКИЕ РАСХОДЫ"));
  w.down(1, 2);
  w.write("1.00");
  w.save(file("R.TXT"));
  EXPECT_EQ(bytes(file("R.TXT")), "\n" + ru("ФАКТИЧЕСКИЕ РАСХОДЫ") + "\n  1.00\n");
  EXPECT_THROW(w.save(file("NO/SUCH/R.TXT")), std::runtime_error);
}

}  // namespace
