// SPDX-License-Identifier: MIT
#pragma once
// Makes chosen system calls of the real program fail or come short.
//
// The calls are interposed: this file's source defines the libc functions below
// and passes each call on to the real one (dlsym(RTLD_NEXT)), unless an armed
// fault says otherwise. Built into the test executable, a test arms a plan:
//
//   test::FaultPlan plan({Fault::Failing(Call::kPread, EIO).After(1)});
//   Session run("PgDn");             // the second page read fails
//   run.Run(path);
//   EXPECT_EQ(plan.Hits(), 1);       // the fault really fired
//
// Built as the shared library quor_faults, it is put into the real quor with
// LD_PRELOAD, and the plan comes from the environment variable QUOR_FAULTS:
// faults separated by ";", each a call name and ","-separated settings:
//
//   QUOR_FAULTS="pread,skip=1,error=EIO,path=/tmp/f.bin"
//
// Call names: open, read, pread, pwrite, sync, length, stat, fstat, opendir,
// readdir, chdir, getcwd. Settings: skip=N, times=N (-1: every call), error=N or a name
// such as EIO, limit=N, fd=N, path=P, signal=N, from=N, below=N, delay=N (ms).
//
// A slow disk: "sync,path=/tmp/f.bin,delay=1000" makes every matching call wait a
// second before it is made (times=-1 for every one, as always).
//
// A process killed at an exact point: "pwrite,path=/tmp/f.bin,signal=9" sends
// SIGKILL to the program at its first write into f.bin, before the write is made.
//
// Calls may come from several threads at once (the search reads on several).
//
// The terminal: the key reader reads descriptor 0 with read(). A terminal that
// gives end-of-file is Fault::Short(Call::kRead, 0).OnDescriptor(0).Always()
// ("read,fd=0,times=-1"); one that fails is Fault::Failing(Call::kRead, EIO)
// .OnDescriptor(0).Always() ("read,fd=0,times=-1,error=EIO").
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quor::test {

// What each name covers, by libc function (with 64-bit offsets, as the program
// is built, glibc's names end in 64):
enum class Call {
  kOpen,     // open, open64
  kRead,     // read
  kPread,    // pread, pread64
  kPwrite,   // pwrite, pwrite64
  kSync,     // fsync, fdatasync
  kLength,   // lseek, lseek64
  kStat,     // stat, stat64
  kFstat,    // fstat, fstat64
  kOpenDir,  // opendir
  kReadDir,  // readdir, readdir64
  kChdir,    // chdir
  kGetcwd,   // getcwd
};

struct Fault {
  Call On = Call::kRead;
  int Skip = 0;   // matching calls let through first
  int Times = 1;  // matching calls then affected; -1: all that follow
  // The errno the call fails with. 0: a call that moves bytes comes short instead
  // (read and pread give at most Limit bytes, 0 being the end of the file; pwrite
  // stores at most Limit, 0 being a write that stores nothing), readdir ends the
  // listing, and any other call fails with EIO.
  int Error = 0;
  size_t Limit = 0;
  int Descriptor = -1;  // only calls on this descriptor
  // Only calls on this path; for calls on a descriptor, only those on the file
  // that the path named when the plan was armed.
  std::string Path;
  // A signal the process sends itself at the call, before it is made; a process
  // that lives on then makes the call unaltered.
  int Signal = 0;
  // Only positioned reads and writes that begin at From or after it, and before
  // Below; -1: no bound.
  int64_t From = -1;
  int64_t Below = -1;
  // Milliseconds the call waits before it is made, unaltered; 0: no wait.
  int DelayMs = 0;

  // For tables: Fault::Failing(Call::kPread, EIO).After(1) fails the second read.
  static Fault Failing(Call on, int error) { return Fault{on, 0, 1, error, 0, -1, {}, 0, -1, -1, 0}; }
  static Fault Short(Call on, size_t limit) { return Fault{on, 0, 1, 0, limit, -1, {}, 0, -1, -1, 0}; }
  static Fault Signalling(Call on, int signal) { return Fault{on, 0, 1, 0, 0, -1, {}, signal, -1, -1, 0}; }
  static Fault Delaying(Call on, int ms) { return Fault{on, 0, 1, 0, 0, -1, {}, 0, -1, -1, ms}; }
  Fault After(int calls) const { return With(&Fault::Skip, calls); }
  Fault Always() const { return With(&Fault::Times, -1); }
  Fault OnDescriptor(int fd) const { return With(&Fault::Descriptor, fd); }
  Fault At(std::string path) const { return With(&Fault::Path, std::move(path)); }
  Fault FromOffset(int64_t offset) const { return With(&Fault::From, offset); }
  Fault BelowOffset(int64_t offset) const { return With(&Fault::Below, offset); }

 private:
  template <typename T>
  Fault With(T Fault::*field, T value) const {
    Fault f = *this;
    f.*field = std::move(value);
    return f;
  }
};

// A plan armed for the lifetime of the object; one at a time.
class FaultPlan {
 public:
  explicit FaultPlan(const std::vector<Fault>& faults = {});
  ~FaultPlan();
  FaultPlan(const FaultPlan&) = delete;
  FaultPlan& operator=(const FaultPlan&) = delete;

  // How many calls the faults have affected.
  int Hits() const;
  // How many calls of this kind were made since arming, affected or not.
  int Calls(Call call) const;

  // Sees every pwrite before it is made, whatever the faults.
  using WriteWatch = std::function<void(int fd, const void* data, size_t count, off_t offset)>;
  void WatchWrites(WriteWatch watch);
};

}  // namespace quor::test
