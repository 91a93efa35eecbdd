#include "platform/mapped_file.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace zatrax::platform {
namespace {

// The views open now, for the handler: an address range each (the file's part and the
// slack after it), and whether a page of it was found cut off. Few views are open at
// once (one a sort).
struct Slot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut{false};
};
// The handler reads these while the thread it interrupted may be writing them.
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr int kSlots = 16;
Slot g_slots[kSlots];
std::mutex g_slotsMutex;  // also guards g_previous while the handler is put back
struct sigaction g_previous;
thread_local bool t_inPrevious = false;

// Zeros over the whole view: once a page is gone what was read is thrown away anyway,
// and a mapping over the view's own mappings needs no new one of the process's limited
// number. At that limit even this is refused, and the view is unmapped first: that
// frees two, and the zeros take their place unless another thread took it meanwhile.
bool zeroView(std::uintptr_t begin, std::uintptr_t end) {
  void* at = reinterpret_cast<void*>(begin);
  const std::size_t length = end - begin;
  if (::mmap(at, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) return true;
  if (::munmap(at, length) != 0) return false;
  return ::mmap(at, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0) == at;
}

// Hands a fault that is not a view's to the handler there was before ours, as the
// system would have: under its mask and flags.
void passOn(int sig, siginfo_t* info, void* context) {
  const struct sigaction prev = g_previous;
  const bool hasHandler = (prev.sa_flags & SA_SIGINFO) != 0
                              ? prev.sa_sigaction != nullptr
                              : prev.sa_handler != SIG_IGN && prev.sa_handler != SIG_DFL && prev.sa_handler != nullptr;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  // A handler that hands the fault back to ours would go round for ever.
  if (!hasHandler || t_inPrevious) {
    // Returning makes the fault come again, now with the system's action.
    ::sigaction(sig, hasHandler ? &dfl : &prev, nullptr);
    return;
  }
  if ((prev.sa_flags & SA_RESETHAND) != 0) ::sigaction(sig, &dfl, nullptr);
  sigset_t mask = static_cast<ucontext_t*>(context)->uc_sigmask;  // as when the fault came
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&prev.sa_mask, s) == 1) sigaddset(&mask, s);
  if ((prev.sa_flags & SA_NODEFER) == 0) sigaddset(&mask, sig);
  else sigdelset(&mask, sig);
  sigset_t ours;
  ::pthread_sigmask(SIG_SETMASK, &mask, &ours);
  t_inPrevious = true;
  if ((prev.sa_flags & SA_SIGINFO) != 0) prev.sa_sigaction(sig, info, context);
  else prev.sa_handler(sig);
  t_inPrevious = false;
  ::pthread_sigmask(SIG_SETMASK, &ours, nullptr);
}

void onBusError(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  bool handled = false;
  for (Slot& s : g_slots) {
    const std::uintptr_t begin = s.begin.load(std::memory_order_acquire);
    const std::uintptr_t end = s.end.load(std::memory_order_acquire);
    if (at < begin || at >= end) continue;
    // The read that failed is done again, and finds zeros.
    if (zeroView(begin, end)) {
      s.cut.store(true, std::memory_order_relaxed);
      handled = true;
    }
    break;
  }
  if (!handled) passOn(sig, info, context);
  errno = savedErrno;
}

// Ours unless something installed its own since: then ours goes back in, with that one
// as the handler of faults outside the views.
bool ensureHandler() {
  struct sigaction now {};
  if (::sigaction(SIGBUS, nullptr, &now) != 0) return false;
  if ((now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == onBusError) return true;
  struct sigaction a {};
  a.sa_sigaction = onBusError;
  a.sa_flags = SA_SIGINFO;
  sigemptyset(&a.sa_mask);
  // Not ours now, so the handler cannot be reading g_previous while it changes.
  g_previous = now;
  return ::sigaction(SIGBUS, &a, nullptr) == 0;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::map(int fd, std::uint64_t offset, std::size_t length) {
  std::lock_guard lock(g_slotsMutex);
  if (!ensureHandler()) return nullptr;
  static const auto pageSize = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t first = offset & ~static_cast<std::uint64_t>(pageSize - 1);
  const std::size_t fileLength = ((offset - first + length + pageSize - 1) / pageSize) * pageSize;
  // One more page than the file's part, left as zeros: the slack past the last byte.
  const std::size_t areaLength = fileLength + pageSize;
  void* area = ::mmap(nullptr, areaLength, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  if (fileLength > 0 && ::mmap(area, fileLength, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd,
                               static_cast<off_t>(first)) == MAP_FAILED) {
    ::munmap(area, areaLength);
    return nullptr;
  }
  // Kept apart from any neighbouring mapping (they never share this flag), so that the
  // zeros of a cut view replace its own mappings whole and never split a neighbour's.
  ::madvise(area, areaLength, MADV_DONTFORK);
  const auto begin = reinterpret_cast<std::uintptr_t>(area);
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = g_slots[i];
    if (s.end.load(std::memory_order_relaxed) != 0) continue;
    s.cut.store(false, std::memory_order_relaxed);
    s.begin.store(begin, std::memory_order_release);
    s.end.store(begin + areaLength, std::memory_order_release);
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
