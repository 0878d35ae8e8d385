// SPDX-License-Identifier: MIT
// The least a program can do to show one of quor's screens: the locale, the
// terminal, its colours and modes, the cells through curses, one refresh, and
// then it waits for a key (the terminal benchmark ends it before one). Built
// twice: against ncursesw, with the code page's glyphs as quor shows them, and
// with QUOR_NARROW_CURSES against the narrow libncurses the other hex editors
// use, with quor's own stand-ins where no Unicode can be shown (line drawing
// from the alternate character set, '?' for the rest). The colours, the
// stand-ins and the glyphs (a table made from quor's at build time) are quor's
// own, so that the floor draws what quor draws.
//
//   quor_first_screen_wide SCREEN-FILE    (or quor_first_screen_narrow; the layout
//                                         is in first_screen_file.h)
#ifdef QUOR_NARROW_CURSES
#define NCURSES_WIDECHAR 0  // the narrow library's header: chtype cells only
#endif
#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

#include "console/glyph_attrs.h"
#include "first_screen_file.h"
#ifndef QUOR_NARROW_CURSES
#include "cp437_glyphs.h"
#endif

namespace {

// One byte more than the layout, so that a longer file is seen.
unsigned char g_screen[bench::kScreenFileSize + 1];
quor::Palette g_palette;
bool g_pairSet[256];

bool ReadScreen(const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  ssize_t got = 0, n = 0;
  while ((n = read(fd, g_screen + got, sizeof g_screen - static_cast<size_t>(got))) > 0) got += n;
  close(fd);
  return n == 0 && got == bench::kScreenFileSize;
}

// The look of an attribute byte, its colour pair set on first use as quor sets it.
quor::CursesLook Look(unsigned char attr) {
  const quor::CursesLook look = quor::LookFor(attr, g_palette);
  const auto pair = static_cast<unsigned char>(look.Pair);
  if (!g_pairSet[pair]) {
    quor::InitPair(look.Pair, g_palette);
    g_pairSet[pair] = true;
  }
  return look;
}

void DrawRow(int y) {
  const unsigned char* cell = g_screen + 2 * y * quor::kScreenWidth;
#ifdef QUOR_NARROW_CURSES
  chtype row[quor::kScreenWidth];
  for (int x = 0; x < quor::kScreenWidth; ++x, cell += 2) {
    const quor::CursesLook look = Look(cell[1]);
    const quor::FallbackGlyph glyph = quor::FallbackGlyphFor(cell[0]);
    const chtype ch = glyph.Acs ? NCURSES_ACS(glyph.Ch) : static_cast<unsigned char>(glyph.Ch);
    row[x] = ch | look.Attrs | static_cast<chtype>(COLOR_PAIR(look.Pair));
  }
  mvwaddchnstr(stdscr, y, 0, row, quor::kScreenWidth);
#else
  cchar_t row[quor::kScreenWidth];
  for (int x = 0; x < quor::kScreenWidth; ++x, cell += 2) {
    const quor::CursesLook look = Look(cell[1]);
    const wchar_t text[2] = {kCp437Glyphs[cell[0]], L'\0'};
    setcchar(&row[x], text, look.Attrs, look.Pair, nullptr);
  }
  mvwadd_wchnstr(stdscr, y, 0, row, quor::kScreenWidth);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !ReadScreen(argv[1])) {
    std::fprintf(stderr, "usage: %s SCREEN-FILE (%d bytes: code and attribute of each cell, cursor column and row)\n",
                 argv[0], bench::kScreenFileSize);
    return 2;
  }
  std::setlocale(LC_CTYPE, "");
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    std::fprintf(stderr, "%s: cannot use this terminal\n", argv[0]);
    return 1;
  }
  raw();
  noecho();
  nonl();
  g_palette = quor::StartColours();
  // As quor does: the screen goes to the terminal in one write.
  typeahead(-1);
  endwin();
  reset_prog_mode();
  for (int y = 0; y < quor::kScreenHeight; ++y) DrawRow(y);
  const unsigned char* cursor = g_screen + 2 * bench::kScreenFileCells;
  wmove(stdscr, cursor[1] - 1, cursor[0] - 1);
  wrefresh(stdscr);
  wgetch(stdscr);
  endwin();
  delscreen(screen);
  return 0;
}
