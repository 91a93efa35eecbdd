#include "platform/mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace zatrax::platform {
namespace {

// The views open now, for the handler: an address range each, and whether a page of it
// was found cut off. Few views are open at once (one a sort).
struct Slot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut{false};
};
constexpr int kSlots = 16;
Slot g_slots[kSlots];
std::mutex g_slotsMutex;
struct sigaction g_previous;
std::uintptr_t g_pageSize = 4096;

void onBusError(int sig, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& s : g_slots) {
    if (at < s.begin.load(std::memory_order_acquire) || at >= s.end.load(std::memory_order_acquire)) continue;
    // A page of zeros where the file's page was; the read that failed is done again.
    void* page = reinterpret_cast<void*>(at & ~(g_pageSize - 1));
    if (::mmap(page, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      s.cut.store(true, std::memory_order_relaxed);
      return;
    }
  }
  // Not a view's page: whatever handled SIGBUS before does, as the fault comes again.
  if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
    g_previous.sa_sigaction(sig, info, context);
    return;
  }
  if (g_previous.sa_handler != SIG_IGN && g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != nullptr) {
    g_previous.sa_handler(sig);
    return;
  }
  ::sigaction(SIGBUS, &g_previous, nullptr);
}

bool installHandler() {
  static const bool installed = [] {
    g_pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction a {};
    a.sa_sigaction = onBusError;
    a.sa_flags = SA_SIGINFO;
    sigemptyset(&a.sa_mask);
    return ::sigaction(SIGBUS, &a, &g_previous) == 0;
  }();
  return installed;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::map(int fd, std::uint64_t offset, std::size_t length) {
  if (!installHandler()) return nullptr;
  const std::uint64_t first = offset & ~static_cast<std::uint64_t>(g_pageSize - 1);
  const std::size_t fileLength = ((offset - first + length + g_pageSize - 1) / g_pageSize) * g_pageSize;
  // One more page than the file's part, left as zeros: the slack past the last byte.
  const std::size_t areaLength = fileLength + g_pageSize;
  void* area = ::mmap(nullptr, areaLength, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  if (fileLength > 0 && ::mmap(area, fileLength, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd,
                               static_cast<off_t>(first)) == MAP_FAILED) {
    ::munmap(area, areaLength);
    return nullptr;
  }
  const auto begin = reinterpret_cast<std::uintptr_t>(area);
  std::lock_guard lock(g_slotsMutex);
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = g_slots[i];
    if (s.end.load(std::memory_order_relaxed) != 0) continue;
    s.cut.store(false, std::memory_order_relaxed);
    s.begin.store(begin, std::memory_order_release);
    s.end.store(begin + fileLength, std::memory_order_release);
    return std::unique_ptr<MappedFile>(
        new MappedFile(fd, offset + length, static_cast<char*>(area), areaLength, static_cast<char*>(area) + (offset - first), i));
  }
  ::munmap(area, areaLength);
  return nullptr;
}

MappedFile::~MappedFile() {
  {
    std::lock_guard lock(g_slotsMutex);
    g_slots[slot_].end.store(0, std::memory_order_release);
    g_slots[slot_].begin.store(0, std::memory_order_release);
  }
  ::munmap(area_, areaLength_);
}

bool MappedFile::cutShort() const {
  // Bytes past the end within the file's last page read as zeros with no fault at all.
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || static_cast<std::uint64_t>(st.st_size) < end_) return true;
  return g_slots[slot_].cut.load(std::memory_order_relaxed);
}

}  // namespace zatrax::platform
