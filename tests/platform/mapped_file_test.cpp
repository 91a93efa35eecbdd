// A view of a file that another program cuts short reads zeros and says so; a SIGBUS
// anywhere else still ends the program, as it would without the view's handler.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// Under AddressSanitizer its own handler, the one there before ours, reports the fault.
#if defined(__SANITIZE_ADDRESS__)
#define ZATRAX_EXPECT_BUS_DEATH(statement) EXPECT_DEATH(statement, "BUS")
#else
#define ZATRAX_EXPECT_BUS_DEATH(statement) EXPECT_EXIT(statement, ::testing::KilledBySignal(SIGBUS), "")
#endif

TEST_F(MappedFileTest, ASigbusOutsideAViewStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeBytes(file("A.DB"), std::string(4096, 'a'));
  writeBytes(file("B.DB"), std::string(2 * 4096, 'b'));
  ZATRAX_EXPECT_BUS_DEATH({
    const int a = openFile(file("A.DB"));
    auto view = MappedFile::map(a, 0, 4096);  // the handler is in place
    const int b = openFile(file("B.DB"));
    auto* own = static_cast<volatile char*>(::mmap(nullptr, 2 * 4096, PROT_READ, MAP_SHARED, b, 0));
    if (view == nullptr || own == MAP_FAILED || ::ftruncate(b, 0) != 0) std::_Exit(1);
    (void)own[4096];
    std::_Exit(2);
  });
}

// A handler installed after ours (by a library, say) gets the faults outside the views,
// under its own mask, and never takes the views' protection away.
const char* volatile g_viewBegin = nullptr;
const char* volatile g_viewEnd = nullptr;
void laterHandler(int, siginfo_t* info, void*) {
  const auto* at = static_cast<const char*>(info->si_addr);
  if (at >= g_viewBegin && at < g_viewEnd) std::_Exit(42);  // the view's fault was not ours to see
  sigset_t now;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &now);
  std::_Exit(sigismember(&now, SIGUSR1) == 1 && sigismember(&now, SIGBUS) == 1 ? 40 : 41);
}

TEST_F(MappedFileTest, AHandlerInstalledLaterIsChainedAndTheViewsStayProtected) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeBytes(file("A.DB"), std::string(3 * 4096, 'a'));
  writeBytes(file("B.DB"), std::string(2 * 4096, 'b'));
  EXPECT_EXIT(
      {
        const int a = openFile(file("A.DB"));
        MappedFile::map(a, 0, 4096).reset();  // ours goes in first
        struct sigaction later {};
        later.sa_sigaction = laterHandler;
        later.sa_flags = SA_SIGINFO;
        sigemptyset(&later.sa_mask);
        sigaddset(&later.sa_mask, SIGUSR1);
        ::sigaction(SIGBUS, &later, nullptr);
        auto view = MappedFile::map(a, 0, 3 * 4096);
        if (view == nullptr || ::ftruncate(a, 4096) != 0) std::_Exit(1);
        g_viewBegin = view->data();
        g_viewEnd = view->data() + 3 * 4096;
        if (static_cast<const volatile char*>(view->data())[2 * 4096] != '\0' || !view->cutShort()) std::_Exit(2);
        const int b = openFile(file("B.DB"));
        auto* own = static_cast<volatile char*>(::mmap(nullptr, 2 * 4096, PROT_READ, MAP_SHARED, b, 0));
        if (own == MAP_FAILED || ::ftruncate(b, 0) != 0) std::_Exit(3);
        (void)own[4096];
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(40), "");
}

// With every mapping the process may have in use, the page of zeros cannot be mapped
// beside the file's: the view still reads zeros and says so, instead of the crash, and
// the interrupted code finds errno as it left it.
TEST_F(MappedFileTest, AtTheProcesssMappingLimitACutViewStillReadsZeros) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeBytes(file("A.DB"), std::string(8 * 4096, 'a'));
  EXPECT_EXIT(
      {
        const int a = openFile(file("A.DB"));
        auto view = MappedFile::map(a, 0, 8 * 4096);
        if (view == nullptr || ::ftruncate(a, 4096) != 0) std::_Exit(1);
        // Pages of alternating access never merge: each is a mapping of its own.
        std::vector<void*> taken;
        taken.reserve(1 << 20);
        for (int prot = PROT_READ | PROT_WRITE;; prot ^= PROT_READ | PROT_WRITE) {
          void* p = ::mmap(nullptr, 4096, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
          if (p == MAP_FAILED || taken.size() == taken.capacity()) break;
          taken.push_back(p);
        }
        errno = 0;
        const char c = static_cast<const volatile char*>(view->data())[5 * 4096];
        const int errnoAfter = errno;
        for (void* p : taken) ::munmap(p, 4096);
        if (c != '\0') std::_Exit(2);
        if (!view->cutShort()) std::_Exit(3);
        std::_Exit(errnoAfter == 0 ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
