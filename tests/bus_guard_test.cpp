// SPDX-License-Identifier: MIT
#include "filewalk/bus_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/temp_files.h"

namespace quor {
namespace {

struct Touch {
  const volatile uint8_t* Page;
  int Sum = 0;
  static void Run(void* context) {
    auto& touch = *static_cast<Touch*>(context);
    touch.Sum += touch.Page[0];
  }
};

// A page of a mapped file that has been cut short ends the guarded run with
// false, and the program goes on; a page still in the file reads as ever, and
// the guard holds for a second fault as for the first.
TEST(BusGuard, APagePastTheEndOfACutFileEndsTheRunNotTheProgram) {
  test::TempDir dir;
  const std::string path = dir.Write("f.bin", std::string(8192, 'a'));
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  void* mapped = ::mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  const auto* bytes = static_cast<const uint8_t*>(mapped);
  ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
  for (int round = 0; round < 2; ++round) {
    Touch kept{bytes};
    EXPECT_TRUE(WithoutBusFault(&Touch::Run, &kept));
    EXPECT_EQ(kept.Sum, 'a');
    Touch cut{bytes + 4096};
    EXPECT_FALSE(WithoutBusFault(&Touch::Run, &cut)) << "round " << round;
    EXPECT_EQ(cut.Sum, 0);
  }
  ::munmap(mapped, 8192);
  ::close(fd);
}

// A SIGBUS outside a guarded run goes to the handler that was there before the
// first guard (the program's own, which gives the terminal back and ends it).
TEST(BusGuard, AFaultOutsideAGuardGoesToTheHandlerBefore) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct sigaction before {};
    before.sa_handler = [](int) { ::_exit(42); };
    sigemptyset(&before.sa_mask);
    ::sigaction(SIGBUS, &before, nullptr);
    uint8_t byte = 1;
    Touch touch{&byte};
    if (!WithoutBusFault(&Touch::Run, &touch)) ::_exit(1);
    ::raise(SIGBUS);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 42);
}

}  // namespace
}  // namespace quor
