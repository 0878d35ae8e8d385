// SPDX-License-Identifier: MIT
// Both names of each call must be defined here, so glibc's redirection of the
// plain names to their 64-bit forms is switched off for this file alone.
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE
#include "support/fault_injection.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace quor::test {
namespace {

// Plain data only: the interposed calls can come before any constructor has run.
struct Armed {
  Call On;
  int Skip, Times, Error;
  // The most bytes a read or write may move when Error is 0.
  size_t Limit;
  int Descriptor;
  // Holds the terminator too, so the longest path is 4095 characters; an empty path matches every
  // file.
  char Path[4096];
  // Set when the path could be looked up at arming. Without it, calls on a descriptor never match
  // a fault that names a path.
  bool HasIdentity;
  dev_t Device;
  ino_t Inode;
  int Signal;
  int64_t From, Below;
  int DelayMs;
  int Seen;  // matching calls so far
};

// Counts that calls on several threads at once add to.
int Count(int& counter) { return std::atomic_ref<int>(counter).fetch_add(1); }

constexpr int kMaxFaults = 8;
// Counted from the last enumerator, so a kind added after kGetcwd must take its place here, or
// g_calls is indexed past its end.
constexpr int kCallKinds = static_cast<int>(Call::kGetcwd) + 1;

Armed g_faults[kMaxFaults];
int g_faultCount = 0;
// Only the counters are atomic. Plans must be armed and cleared while no other thread is making
// interposed calls.
bool g_active = false;
int g_hits = 0;
int g_calls[kCallKinds];
// Owned here and freed by DisarmAll. A plain pointer needs no constructor, so early calls find it
// null.
FaultPlan::WriteWatch* g_watch = nullptr;

template <typename F>
F Next(const char* name) {
  // RTLD_NEXT searches the objects after this one, which skips the definitions below and finds the
  // C library's.
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The libc function that this file's definition of it stands in front of.
#define REAL(name) (*[] { static const auto f = ::quor::test::Next<decltype(&::name)>(#name); return f; }())

// Uses the real fstat, so that checking a call neither counts as a call nor sets off another
// fault.
bool SameFile(int fd, const Armed& a) {
  struct stat st;
  return a.HasIdentity && REAL(fstat)(fd, &st) == 0 && st.st_dev == a.Device && st.st_ino == a.Inode;
}

// Every filter that is set must agree. With From 128 and Below 256, calls starting at 128 to 255
// match; one that starts at 100 and runs past 128 does not. Calls without a position carry offset
// -1 and fail either bound.
bool Matches(const Armed& a, Call call, int fd, const char* path, int64_t offset) {
  if (a.On != call) return false;
  if (a.Descriptor >= 0 && fd != a.Descriptor) return false;
  if (a.From >= 0 && offset < a.From) return false;
  if (a.Below >= 0 && (offset < 0 || offset >= a.Below)) return false;
  if (a.Path[0] == '\0') return true;
  // Paths are compared as text, so a relative name for the same file does not match.
  if (path != nullptr) return std::strcmp(path, a.Path) == 0;
  return fd >= 0 && SameFile(fd, a);
}

// The fault that affects this call, if any; counts the call either way.
// A positioned read or write gives its offset.
const Armed* Affecting(Call call, int fd = -1, const char* path = nullptr, int64_t offset = -1) {
  if (!g_active) return nullptr;
  Count(g_calls[static_cast<int>(call)]);
  // Faults are tried in the order they were armed, and the first one due decides. A fault that
  // matches outside its window still counts the call, then lets later faults have a turn.
  for (int k = 0; k < g_faultCount; ++k) {
    Armed& a = g_faults[k];
    if (!Matches(a, call, fd, path, offset)) continue;
    const int n = Count(a.Seen);
    // n is the number of earlier matches. With Skip 1 and Times 1, n = 0 passes, n = 1 is affected
    // and n = 2 passes again.
    if (n < a.Skip || (a.Times >= 0 && n >= a.Skip + a.Times)) continue;
    Count(g_hits);
    if (a.Signal != 0) {
      ::raise(a.Signal);
      return nullptr;  // a process that lives on makes the call as it is
    }
    if (a.DelayMs > 0) {
      // A slow disk: the call waits, then is made as it is.
      timespec pause{a.DelayMs / 1000, static_cast<long>(a.DelayMs % 1000) * 1000000L};
      // An interrupted sleep writes the time left back into pause, so the whole delay is served.
      // 1500 ms becomes 1 second and 500000000 nanoseconds.
      while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
      }
      return nullptr;
    }
    return &a;
  }
  return nullptr;
}

int ErrorOf(const Armed& a) { return a.Error != 0 ? a.Error : EIO; }

void Arm(const Fault& fault) {
  // Aborting is better than dropping a fault, which would let a test run with less than its plan.
  if (g_faultCount == kMaxFaults) std::abort();
  Armed& a = g_faults[g_faultCount++];
  // Assigning the whole record also clears the count and file identity left by an earlier plan in
  // this slot.
  a = Armed{fault.On, fault.Skip, fault.Times, fault.Error, fault.Limit, fault.Descriptor, {}, false, 0, 0,
            fault.Signal, fault.From, fault.Below, fault.DelayMs, 0};
  if (fault.Path.size() >= sizeof a.Path) std::abort();
  std::memcpy(a.Path, fault.Path.c_str(), fault.Path.size() + 1);
  struct stat st;
  // The identity is taken once, now: a file that later replaces this one under the same name no
  // longer matches by descriptor.
  if (a.Path[0] != '\0' && REAL(stat)(a.Path, &st) == 0) {
    a.HasIdentity = true;
    a.Device = st.st_dev;
    a.Inode = st.st_ino;
  }
}

// The old slots can stay filled, since a fault count of 0 hides them and Arm overwrites them.
void DisarmAll() {
  g_active = false;
  g_faultCount = 0;
  g_hits = 0;
  std::fill(std::begin(g_calls), std::end(g_calls), 0);
  delete g_watch;
  g_watch = nullptr;
}

// For a call that moves bytes: true when the fault ends it here with result (an
// error, or no byte moved); otherwise count is cut to the fault's limit.
bool Shortened(const Armed* a, size_t& count, ssize_t& result) {
  // An error wins over the limit. With limit 3, a count of 10 becomes 3 and the real call follows,
  // while a count of 2 stays as it is.
  if (a == nullptr) return false;
  if (a->Error != 0) {
    errno = a->Error;
    result = -1;
    return true;
  }
  if (a->Limit == 0) {
    result = 0;
    return true;
  }
  count = std::min(count, a->Limit);
  return false;
}

ssize_t Read(int fd, void* buffer, size_t count, off64_t offset, bool positioned) {
  ssize_t result = 0;
  // A plain read passes no offset, so a fault with From or Below set never affects it.
  const Armed* fault = positioned ? Affecting(Call::kPread, fd, nullptr, offset) : Affecting(Call::kRead, fd);
  if (Shortened(fault, count, result)) return result;
  return positioned ? REAL(pread64)(fd, buffer, count, offset) : REAL(read)(fd, buffer, count);
}

ssize_t Write(int fd, const void* buffer, size_t count, off64_t offset) {
  ssize_t result = 0;
  if (Shortened(Affecting(Call::kPwrite, fd, nullptr, offset), count, result)) return result;
  // The watch comes after the fault, so it gets the count already cut and is not called for a
  // write that was ended above.
  if (g_active && g_watch != nullptr) (*g_watch)(fd, buffer, count, offset);
  return REAL(pwrite64)(fd, buffer, count, offset);
}

template <typename Result>
bool Failed(const Armed* a, Result failure, Result& result) {
  // The caller chooses the failure value, -1 or a null pointer, and an Error of 0 turns into EIO.
  if (a == nullptr) return false;
  errno = ErrorOf(*a);
  result = failure;
  return true;
}

int Open(bool large, const char* path, int flags, mode_t mode) {
  int result = 0;
  if (Failed(Affecting(Call::kOpen, -1, path), -1, result)) return result;
  return large ? REAL(open64)(path, flags, mode) : REAL(open)(path, flags, mode);
}

// The mode is passed only when the flags can create a file; reading it otherwise would fetch an
// argument that was never given.
mode_t ModeOf(int flags, va_list args) { return __OPEN_NEEDS_MODE(flags) ? static_cast<mode_t>(va_arg(args, int)) : 0; }

// A plan from QUOR_FAULTS, for the library put into the real program.
int ErrorNamed(const char* text) {
  // A number is taken as it stands, a name such as "ENOSPC" is looked up, and an unknown name
  // counts as EIO.
  if (*text >= '0' && *text <= '9') return std::atoi(text);
  for (int e = 1; e < 200; ++e) {
    const char* name = ::strerrorname_np(e);
    if (name != nullptr && std::strcmp(name, text) == 0) return e;
  }
  return EIO;
}

bool CallNamed(const char* text, Call& call) {
  // The index is cast to Call, so the order must be that of the enum. A kind without a name here
  // would leave a null entry for strcmp.
  static const char* const kNames[kCallKinds] = {"open",  "read",    "pread",   "pwrite", "sync",  "length",
                                                 "stat",  "fstat",   "opendir", "readdir", "chdir", "getcwd"};
  for (int k = 0; k < kCallKinds; ++k) {
    if (std::strcmp(text, kNames[k]) == 0) {
      call = static_cast<Call>(k);
      return true;
    }
  }
  return false;
}

void ArmFromEnvironment() {
  const char* plan = std::getenv("QUOR_FAULTS");
  if (plan == nullptr || *plan == '\0') return;
  // A copy, because strtok_r writes terminators into the text it splits.
  std::string text(plan);
  char* faultSave = nullptr;
  for (char* fault = ::strtok_r(text.data(), ";", &faultSave); fault != nullptr;
       fault = ::strtok_r(nullptr, ";", &faultSave)) {
    // The settings are split while the split into faults is still under way, so each level keeps
    // its own position.
    char* partSave = nullptr;
    Fault f;
    // An entry with an unknown call name is passed over, and the rest of the plan still counts.
    if (!CallNamed(::strtok_r(fault, ",", &partSave), f.On)) continue;
    while (char* setting = ::strtok_r(nullptr, ",", &partSave)) {
      char* value = std::strchr(setting, '=');
      if (value == nullptr) continue;
      *value++ = '\0';
      // The split is at the first "=", so a path may contain more of them, but not "," or ";".
      // Unknown keys are ignored.
      const std::string key(setting);
      if (key == "skip") f.Skip = std::atoi(value);
      if (key == "times") f.Times = std::atoi(value);
      if (key == "error") f.Error = ErrorNamed(value);
      if (key == "limit") f.Limit = static_cast<size_t>(std::atoll(value));
      if (key == "fd") f.Descriptor = std::atoi(value);
      if (key == "path") f.Path = value;
      if (key == "signal") f.Signal = std::atoi(value);
      if (key == "from") f.From = std::atoll(value);
      if (key == "below") f.Below = std::atoll(value);
      if (key == "delay") f.DelayMs = std::atoi(value);
    }
    Arm(f);
  }
  g_active = true;
}

// Runs as the program or library is loaded, before main, so that calls made during startup can be
// affected too.
[[gnu::constructor]] void LoadPlan() { ArmFromEnvironment(); }

}  // namespace

FaultPlan::FaultPlan(const std::vector<Fault>& faults) {
  // The state is shared by all plans: a second one would wipe the first, and the end of either
  // disarms both.
  DisarmAll();
  for (const Fault& fault : faults) Arm(fault);
  g_active = true;
}

FaultPlan::~FaultPlan() { DisarmAll(); }

int FaultPlan::Hits() const { return std::atomic_ref<int>(g_hits).load(); }

int FaultPlan::Calls(Call call) const { return std::atomic_ref<int>(g_calls[static_cast<int>(call)]).load(); }

// The watch runs inside pwrite, so it must not call pwrite itself, or it would be entered again
// without end.
void FaultPlan::WatchWrites(WriteWatch watch) {
  delete g_watch;
  g_watch = new WriteWatch(std::move(watch));
}

}  // namespace quor::test

using quor::test::Affecting;
using quor::test::Call;
using quor::test::Failed;

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = quor::test::ModeOf(flags, args);
  va_end(args);
  return quor::test::Open(false, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = quor::test::ModeOf(flags, args);
  va_end(args);
  return quor::test::Open(true, path, flags, mode);
}

// What _FORTIFY_SOURCE makes of the calls above: the same faults, and the same
// overflow check the C library's versions make.
[[noreturn]] void __chk_fail();
int __open_2(const char* path, int flags) { return quor::test::Open(false, path, flags, 0); }
int __open64_2(const char* path, int flags) { return quor::test::Open(true, path, flags, 0); }
// room is the size of the destination buffer. It is checked first, so a fault that shortens the
// read cannot hide an overflow.
ssize_t __read_chk(int fd, void* buffer, size_t count, size_t room) {
  if (count > room) __chk_fail();
  return quor::test::Read(fd, buffer, count, 0, false);
}
ssize_t __pread_chk(int fd, void* buffer, size_t count, off_t offset, size_t room) {
  if (count > room) __chk_fail();
  return quor::test::Read(fd, buffer, count, offset, true);
}
ssize_t __pread64_chk(int fd, void* buffer, size_t count, off64_t offset, size_t room) {
  if (count > room) __chk_fail();
  return quor::test::Read(fd, buffer, count, offset, true);
}
char* __getcwd_chk(char* buffer, size_t size, size_t room) {
  if (size > room) __chk_fail();
  // Goes through the getcwd defined below, which applies the fault and counts the call once.
  return getcwd(buffer, size);
}

// The offset of 0 is only a filler; Read ignores it when the call is not positioned.
ssize_t read(int fd, void* buffer, size_t count) { return quor::test::Read(fd, buffer, count, 0, false); }
ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return quor::test::Read(fd, buffer, count, offset, true);
}
ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  return quor::test::Read(fd, buffer, count, offset, true);
}
ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  return quor::test::Write(fd, buffer, count, offset);
}
ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  return quor::test::Write(fd, buffer, count, offset);
}

// Shares one kind with fdatasync, so with skip=1 an fsync passes and an fdatasync after it fails.
int fsync(int fd) {
  int result = 0;
  if (Failed(Affecting(Call::kSync, fd), -1, result)) return result;
  return REAL(fsync)(fd);
}
int fdatasync(int fd) {
  int result = 0;
  if (Failed(Affecting(Call::kSync, fd), -1, result)) return result;
  return REAL(fdatasync)(fd);
}

// Every seek counts, whatever whence is, so Skip must allow for those that do not ask for the
// length.
off_t lseek(int fd, off_t offset, int whence) {
  off_t result = 0;
  if (Failed(Affecting(Call::kLength, fd), off_t{-1}, result)) return result;
  return REAL(lseek)(fd, offset, whence);
}
off64_t lseek64(int fd, off64_t offset, int whence) {
  off64_t result = 0;
  if (Failed(Affecting(Call::kLength, fd), off64_t{-1}, result)) return result;
  return REAL(lseek64)(fd, offset, whence);
}

int stat(const char* path, struct stat* buffer) {
  int result = 0;
  if (Failed(Affecting(Call::kStat, -1, path), -1, result)) return result;
  return REAL(stat)(path, buffer);
}
int stat64(const char* path, struct stat64* buffer) {
  int result = 0;
  if (Failed(Affecting(Call::kStat, -1, path), -1, result)) return result;
  return REAL(stat64)(path, buffer);
}
int fstat(int fd, struct stat* buffer) {
  int result = 0;
  if (Failed(Affecting(Call::kFstat, fd), -1, result)) return result;
  return REAL(fstat)(fd, buffer);
}
int fstat64(int fd, struct stat64* buffer) {
  int result = 0;
  if (Failed(Affecting(Call::kFstat, fd), -1, result)) return result;
  return REAL(fstat64)(fd, buffer);
}

// The cast gives the template one type to deduce; a bare nullptr would clash with DIR*.
DIR* opendir(const char* path) {
  DIR* result = nullptr;
  if (Failed(Affecting(Call::kOpenDir, -1, path), static_cast<DIR*>(nullptr), result)) return result;
  return REAL(opendir)(path);
}

// A failed readdir gives nothing and sets errno; one that merely ends leaves errno alone.
struct dirent* readdir(DIR* dir) {
  // Failed is not used, since it would turn an Error of 0 into EIO instead of an early end. No
  // descriptor or path is passed, so a fault that names either never matches.
  if (const auto* a = Affecting(Call::kReadDir)) {
    if (a->Error != 0) errno = a->Error;
    return nullptr;
  }
  return REAL(readdir)(dir);
}
struct dirent64* readdir64(DIR* dir) {
  if (const auto* a = Affecting(Call::kReadDir)) {
    if (a->Error != 0) errno = a->Error;
    return nullptr;
  }
  return REAL(readdir64)(dir);
}

int chdir(const char* path) {
  int result = 0;
  if (Failed(Affecting(Call::kChdir, -1, path), -1, result)) return result;
  return REAL(chdir)(path);
}

// The call has no path to compare, so a fault for it must leave Path empty.
char* getcwd(char* buffer, size_t size) {
  char* result = nullptr;
  if (Failed(Affecting(Call::kGetcwd), static_cast<char*>(nullptr), result)) return result;
  return REAL(getcwd)(buffer, size);
}

}  // extern "C"
