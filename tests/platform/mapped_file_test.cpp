// A view of a file that another program cuts short reads zeros and says so; a SIGBUS
// anywhere else still ends the program, as it would without the view's handler.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/mapped_file.h"
#include "temp_folder.h"

using namespace zatrax::platform;
using zatrax::test::TempFolderTest;

namespace {

class MappedFileTest : public TempFolderTest {};

int openFile(const std::filesystem::path& p) { return ::open(p.c_str(), O_RDWR | O_CLOEXEC); }

TEST_F(MappedFileTest, PagesCutOffReadAsZerosAndTheViewSaysSo) {
  writeBytes(file("T.DB"), std::string(5 * 4096, 'x'));
  const int fd = openFile(file("T.DB"));
  ASSERT_GE(fd, 0);
  auto view = MappedFile::map(fd, 100, 4 * 4096);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->data()[0], 'x');
  EXPECT_FALSE(view->cutShort());
  ASSERT_EQ(::ftruncate(fd, 4096), 0);
  EXPECT_EQ(view->data()[3 * 4096], '\0') << "a page past the new end";
  EXPECT_TRUE(view->cutShort());
  view.reset();
  ::close(fd);
}

TEST_F(MappedFileTest, ASigbusOutsideAViewStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeBytes(file("A.DB"), std::string(4096, 'a'));
  writeBytes(file("B.DB"), std::string(2 * 4096, 'b'));
  EXPECT_DEATH(
      {
        const int a = openFile(file("A.DB"));
        auto view = MappedFile::map(a, 0, 4096);  // the handler is in place
        const int b = openFile(file("B.DB"));
        auto* own = static_cast<volatile char*>(::mmap(nullptr, 2 * 4096, PROT_READ, MAP_SHARED, b, 0));
        if (view == nullptr || own == MAP_FAILED || ::ftruncate(b, 0) != 0) return;
        (void)own[4096];
      },
      "");
}

}  // namespace
