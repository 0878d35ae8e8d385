// SPDX-License-Identifier: MIT
// Whatever a terminal sends, the key decoder gives well-formed PC keys and
// loses nothing typed after it: a key sent after the input always comes through.
// The first byte picks the terminal type, the rest is what the terminal sends.
#include <curses.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "console/key_decoder.h"

namespace {

// Ctrl-\, which no key sequence holds and no command uses.
constexpr uint8_t kEndMark = 28;
// The pipe must take the whole input before the decoder reads any of it.
constexpr size_t kLongestInput = 4096;

struct PipeScreen {
  explicit PipeScreen(const char* terminalType) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    WriteFd = fds[1];
    FILE* input = ::fdopen(fds[0], "r");
    FILE* output = std::fopen("/dev/null", "w");
    use_extended_names(TRUE);
    Screen = newterm(terminalType, output, input);
    if (Screen == nullptr) std::abort();
    raw();
    noecho();
    nonl();
    meta(stdscr, TRUE);  // as on a terminal that passes eight bits
    Decoder = std::make_unique<quor::KeyDecoder>(stdscr, fds[0]);
  }
  SCREEN* Screen = nullptr;
  int WriteFd = -1;
  std::unique_ptr<quor::KeyDecoder> Decoder;
};

PipeScreen& ScreenFor(uint8_t choice) {
  static const char* const kTerminals[] = {"xterm-256color", "linux", "screen", "tmux-256color"};
  static std::array<std::unique_ptr<PipeScreen>, 4> screens;
  const size_t which = choice % screens.size();
  if (!screens[which]) {
    std::setlocale(LC_ALL, "C.UTF-8");
    screens[which] = std::make_unique<PipeScreen>(kTerminals[which]);
  }
  set_term(screens[which]->Screen);
  return *screens[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kLongestInput) return 0;
  PipeScreen& screen = ScreenFor(data[0]);
  if (::write(screen.WriteFd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) std::abort();
  if (::write(screen.WriteFd, &kEndMark, 1) != 1) std::abort();
  // The input may hold the mark too: each must come through, the one sent after it last.
  size_t marks = 1;
  for (size_t i = 1; i < size; ++i) marks += data[i] == kEndMark ? 1 : 0;
  // Every byte can give at most one key, and the input is all there: no wait is needed.
  for (size_t reads = 0; reads <= size + 1; ++reads) {
    const quor::KeyDecoder::Result result = screen.Decoder->Next(0);
    using Kind = quor::KeyDecoder::Result::Kind;
    if (result.What == Kind::kTimeout || result.What == Kind::kGone || result.What == Kind::kResize) {
      std::fprintf(stderr, "the key after the input never came\n");
      std::abort();
    }
    if (result.What != Kind::kKey) continue;
    const quor::PcKey key = result.Key;
    if (key == quor::PcKey{kEndMark, 0} && --marks == 0) return 0;
    // A character code, or 0 with the scan code of an extended key.
    if ((key.Code == 0) == (key.Scan == 0)) {
      std::fprintf(stderr, "a malformed key (%d, %d)\n", key.Code, key.Scan);
      std::abort();
    }
  }
  std::fprintf(stderr, "more keys than bytes\n");
  std::abort();
}
