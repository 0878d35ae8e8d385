// SPDX-License-Identifier: MIT
#include "console/curses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/curses_view.h"
#include "console/signals.h"

namespace quor {
namespace {

// What a signal handler needs to give the terminal back, prepared while it is
// still safe to call anything.
struct SavedTerminal {
  // Taken before curses changes anything, so these are the modes the shell had. HaveModes stays
  // false when tcgetattr() fails, and the signal path then leaves the modes alone.
  struct termios Modes;
  bool HaveModes = false;
  char Reset[512];
  size_t ResetLength = 0;
};
SavedTerminal g_saved;
// Nonzero only while Reset is complete and the terminal is still curses' to give back; the signal
// path does nothing otherwise.
volatile std::sig_atomic_t g_cursesActive = 0;

// Appends a terminfo string without its padding ("$<5>"), which only curses'
// own output routine understands.
void AppendCapability(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr() gives null for a capability the entry lacks and -1 for a name that is not a string
  // capability.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  char stripped[sizeof g_saved.Reset];
  size_t length = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    if (length == sizeof stripped) return;
    stripped[length++] = *p;
  }
  // A capability goes in whole or not at all, since half an escape sequence would garble the
  // terminal: with 500 bytes held, one of 20 is left out, yet a later one of 12 still fits.
  if (g_saved.ResetLength + length > sizeof g_saved.Reset) return;
  std::memcpy(g_saved.Reset + g_saved.ResetLength, stripped, length);
  g_saved.ResetLength += length;
}

// Async-signal-safe: only write() and tcsetattr().
void RestoreFromSignal() {
  if (!g_cursesActive) return;
  // Cleared before the writes, so that a second call cannot send the sequences again.
  g_cursesActive = 0;
  const char* data = g_saved.Reset;
  size_t left = g_saved.ResetLength;
  while (left > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, data, left);
    if (written < 0 && errno == EINTR) continue;
    // A failed write gives up only the output; the modes are still put back below.
    if (written <= 0) break;
    data += written;
    left -= static_cast<size_t>(written);
  }
  if (g_saved.HaveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved.Modes);
}

std::string TerminalName() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set";
  return std::string("TERM=") + term;
}

}  // namespace

struct CursesTerminal::Impl {
  SCREEN* Screen = nullptr;
  std::optional<CursesView> View;
  bool Restored = false;
};

CursesTerminal::CursesTerminal() : impl_(std::make_unique<Impl>()) {}

CursesTerminal::~CursesTerminal() { Restore(); }

std::unique_ptr<CursesTerminal> CursesTerminal::Open(std::string& error) {
  g_saved.HaveModes = ::tcgetattr(STDIN_FILENO, &g_saved.Modes) == 0;
  // The modified keys (Control with Home, End, arrows) are extended capabilities.
  use_extended_names(TRUE);
  // Unlike initscr(), which ends the program on failure, newterm() returns null and leaves the
  // report to the caller.
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    error = "cannot use this terminal (" + TerminalName() + "): no terminfo description for it";
    return nullptr;
  }
  const char* cup = tigetstr("cup");
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    error = "cannot use this terminal (" + TerminalName() + "): it cannot move the cursor";
    return nullptr;
  }
  g_saved.ResetLength = 0;
  // Attributes, cursor and keypad are reset first, and the alternate screen is left last.
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) AppendCapability(name);
  // Set once Reset is filled and before the handlers go in, so that a signal from here on finds
  // everything ready.
  g_cursesActive = 1;
  InstallSignalHandlers(RestoreFromSignal);

  // Raw, so that Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q arrive as keys.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  curs_set(1);
  // Depends on the locale the program has set by now; in the plain "C" locale this is false and
  // the view draws fallback glyphs.
  const bool unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const Palette palette = StartColours();

  auto terminal = std::unique_ptr<CursesTerminal>(new CursesTerminal());
  terminal->impl_->Screen = screen;
  terminal->impl_->View.emplace(stdscr, STDIN_FILENO, unicode, palette);
  return terminal;
}

void CursesTerminal::Restore() {
  if (impl_ == nullptr || impl_->Restored || impl_->Screen == nullptr) return;
  impl_->Restored = true;
  g_cursesActive = 0;
  // The view draws on stdscr, which delscreen() frees, so it has to go first.
  impl_->View.reset();
  endwin();
  delscreen(impl_->Screen);
  impl_->Screen = nullptr;
}

void CursesTerminal::Present(const ScreenCells& cells, RowMarks changedRows, int cursorColumn, int cursorRow) {
  // Restore() has emptied View, so using it from here on would be undefined.
  if (impl_->Restored) return;
  impl_->View->Present(cells, changedRows, cursorColumn, cursorRow);
}

std::optional<PcKey> CursesTerminal::WaitKey() { return ReadKey(kKeyWaitMs); }

std::optional<PcKey> CursesTerminal::PollKey() { return ReadKey(0); }

std::optional<PcKey> CursesTerminal::ReadKey(int waitMs) {
  if (impl_->Restored) return std::nullopt;
  const auto key = impl_->View->ReadKey(waitMs);
  // Nobody is left to type: the program ends as it does when the line hangs up.
  if (impl_->View->TerminalGone()) RaiseStopFlag(SIGHUP);
  return key;
}

void CursesTerminal::Beep() {
  if (!impl_->Restored) beep();
}

}  // namespace quor
