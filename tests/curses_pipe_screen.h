// SPDX-License-Identifier: MIT
#pragma once
// A real curses screen for tests: it believes it drives a terminal of the given
// type, reads what the test writes into a pipe, and draws into /dev/null or,
// for tests that look at what reaches the terminal, into a file or a socket
// that keeps each write apart.
#include <curses.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace quor {

// Keys in failure messages as (code,scan).
inline void PrintTo(const PcKey& key, std::ostream* os) {
  *os << "(" << static_cast<int>(key.Code) << "," << static_cast<int>(key.Scan) << ")";
}

}  // namespace quor

namespace quor::test {

class CursesPipeScreen {
 public:
  enum class Output { kDiscarded, kKept, kWritesApart };

  explicit CursesPipeScreen(const char* terminalType, Output output = Output::kDiscarded) {
    const char* locale = std::setlocale(LC_ALL, nullptr);
    savedLocale_ = locale != nullptr ? locale : "C";
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) throw std::runtime_error("no C.UTF-8 locale");
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    writeFd_ = fds[1];
    input_ = ::fdopen(fds[0], "r");
    if (output == Output::kWritesApart) {
      int sockets[2];
      if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets) != 0) throw std::runtime_error("socketpair failed");
      output_ = ::fdopen(sockets[0], "w");
      writesFd_ = sockets[1];
    } else {
      output_ = output == Output::kKept ? std::tmpfile() : std::fopen("/dev/null", "w");
    }
    if (input_ == nullptr || output_ == nullptr) throw std::runtime_error("cannot open the screen's files");
    use_extended_names(TRUE);
    screen_ = newterm(terminalType, output_, input_);
    if (screen_ == nullptr) throw std::runtime_error(std::string("no terminfo entry for ") + terminalType);
    set_term(screen_);
    raw();
    noecho();
    nonl();
    // Eight-bit input, as curses assumes on every terminal whose modes pass all
    // eight bits; it reads those modes from its output, which here has none.
    meta(stdscr, TRUE);
  }

  ~CursesPipeScreen() {
    if (screen_ != nullptr) {
      set_term(screen_);
      endwin();
      delscreen(screen_);
    }
    if (writeFd_ >= 0) ::close(writeFd_);
    if (writesFd_ >= 0) ::close(writesFd_);
    if (input_ != nullptr) std::fclose(input_);
    if (output_ != nullptr) std::fclose(output_);
    std::setlocale(LC_ALL, savedLocale_.c_str());
  }

  CursesPipeScreen(const CursesPipeScreen&) = delete;
  CursesPipeScreen& operator=(const CursesPipeScreen&) = delete;

  int InputFd() const { return ::fileno(input_); }

  // The terminal goes away: nothing more can be typed.
  void Hangup() {
    if (writeFd_ >= 0) ::close(writeFd_);
    writeFd_ = -1;
  }

  // Everything sent to the terminal so far (Output::kKept only).
  std::string Sent() const {
    std::fflush(output_);
    std::string bytes(SentBytes(), '\0');
    if (::pread(::fileno(output_), bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("cannot read back the terminal's output");
    }
    return bytes;
  }
  size_t SentBytes() const {
    std::fflush(output_);
    struct stat status {};
    ::fstat(::fileno(output_), &status);
    return static_cast<size_t>(status.st_size);
  }

  // The writes that reached the terminal since the last call (Output::kWritesApart only).
  std::vector<std::string> Writes() const {
    std::vector<std::string> writes;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(writesFd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) return writes;
      writes.emplace_back(buffer, static_cast<size_t>(n));
    }
  }

  // What the terminal sends, as if typed.
  void Type(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(writeFd_, bytes.data(), bytes.size());
      if (written <= 0) throw std::runtime_error("write to the pipe failed");
      bytes.remove_prefix(static_cast<size_t>(written));
    }
  }

 private:
  std::string savedLocale_;
  int writeFd_ = -1;
  int writesFd_ = -1;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
  SCREEN* screen_ = nullptr;
};

// A string capability of the current screen's terminfo entry; empty when it has none.
inline std::string TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? std::string() : std::string(value);
}

}  // namespace quor::test
