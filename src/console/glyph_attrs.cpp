// SPDX-License-Identifier: MIT
#include "console/glyph_attrs.h"

#include <curses.h>

#include <cstdlib>
#include <type_traits>

namespace quor {
namespace {

static_assert(std::is_same_v<attr_t, unsigned> || sizeof(attr_t) <= sizeof(unsigned),
              "CursesLook::Attrs must hold an attr_t");

constexpr int kPcBlack = 0;
constexpr int kPcBlue = 1;
constexpr int kPcRed = 4;

int Width(ColourMode mode) { return mode == ColourMode::kSixteen ? 16 : 8; }
int PairsNeeded(ColourMode mode) { return mode == ColourMode::kSixteen ? kPairsForSixteen : kPairsForEight; }

}  // namespace

ColourMode ColourModeFor(bool hasColours, int colours, int colourPairs) {
  if (!hasColours) return ColourMode::kNone;
  if (colours >= 16 && colourPairs >= kPairsForSixteen) return ColourMode::kSixteen;
  if (colours >= 8 && colourPairs >= kPairsForEight) return ColourMode::kEight;
  return ColourMode::kNone;
}

Palette PaletteFor(ColourMode mode, int colourPairs) {
  if (mode == ColourMode::kNone) return Palette{};
  return Palette{mode, colourPairs > PairsNeeded(mode) ? 1 : 0};
}

short CursesColour(int pcColour) {
  static constexpr short kBase[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  const int index = pcColour & 15;
  return static_cast<short>(kBase[index & 7] + (index & 8));
}

CursesLook LookFor(uint8_t attr, const Palette& palette) {
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x07;  // bit 7, blink, is not shown
  const bool bright = (foreground & 8) != 0;
  // Pairs are numbered background-major.
  const auto pair = [&](int shownForeground) {
    return static_cast<short>(palette.FirstPair + background * Width(palette.Mode) + shownForeground);
  };
  CursesLook look;
  switch (palette.Mode) {
    case ColourMode::kSixteen:
      look.Pair = pair(foreground);
      break;
    case ColourMode::kEight:
      look.Pair = pair(foreground & 7);
      if (bright) look.Attrs = A_BOLD;
      break;
    case ColourMode::kNone:
      if (background != kPcBlack) look.Attrs |= A_REVERSE;
      if (bright) look.Attrs |= A_BOLD;
      // The cursor cells of the columns not typed in are blue: plain, they could not be told apart.
      if ((foreground & 7) == kPcBlue) look.Attrs |= A_UNDERLINE;
      // A red background marks a byte that differs from the compared file.
      // Reverse and bold are the title bar's and the cursor's, underline the
      // cursor's in the other columns: reverse with underline is nobody else's,
      // and leaves bold free to say that the byte is changed as well.
      if (background == kPcRed) look.Attrs |= A_UNDERLINE;
      break;
  }
  return look;
}

std::optional<PairColours> ColoursOfPair(int pair, const Palette& palette) {
  if (palette.Mode == ColourMode::kNone) return std::nullopt;
  const int index = pair - palette.FirstPair;
  if (index < 0 || index >= PairsNeeded(palette.Mode)) return std::nullopt;
  return PairColours{index % Width(palette.Mode), index / Width(palette.Mode)};
}

FallbackGlyph FallbackGlyphFor(uint8_t code) {
  if (code == 0 || code == 255) return {' ', false};  // 255 is the no-break space
  if (code >= 32 && code < 127) return {static_cast<char>(code), false};
  // Box characters: double and mixed lines are drawn with the single line of
  // the same shape, which keeps frames closed where only single lines exist.
  switch (code) {
    case 179: case 186: return {'x', true};                               // vertical
    case 196: case 205: return {'q', true};                               // horizontal
    case 218: case 201: case 213: case 214: return {'l', true};           // top left
    case 191: case 187: case 183: case 184: return {'k', true};           // top right
    case 192: case 200: case 211: case 212: return {'m', true};           // bottom left
    case 217: case 188: case 189: case 190: return {'j', true};           // bottom right
    case 195: case 204: case 198: case 199: return {'t', true};           // tee pointing right
    case 180: case 185: case 181: case 182: return {'u', true};           // tee pointing left
    case 194: case 203: case 209: case 210: return {'w', true};           // tee pointing down
    case 193: case 202: case 207: case 208: return {'v', true};           // tee pointing up
    case 197: case 206: case 215: case 216: return {'n', true};           // cross
    case 176: return {'h', true};                                         // light shade: board
    case 177: case 178: return {'a', true};                               // shades: checker board
    case 219: return {'0', true};                                         // full block
    case 4: return {'`', true};                                           // diamond
    case 24: case 30: return {'-', true};                                 // up arrow
    case 25: case 31: return {'.', true};                                 // down arrow
    case 26: return {'+', true};                                          // right arrow
    case 27: return {',', true};                                          // left arrow
    case 156: return {'}', true};                                         // pound sterling
    case 227: return {'{', true};                                         // pi
    case 241: return {'g', true};                                         // plus-minus
    case 242: return {'z', true};                                         // greater or equal
    case 243: return {'y', true};                                         // less or equal
    case 248: return {'f', true};                                         // degree
    case 249: case 250: return {'~', true};                               // middle dot
    default: return {'?', false};
  }
}

Palette StartColours() {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && *noColour != '\0') return Palette{};
  if (!has_colors() || start_color() == ERR) return Palette{};
  Palette palette = PaletteFor(ColourModeFor(true, COLORS, COLOR_PAIRS), COLOR_PAIRS);
  if (palette.Mode == ColourMode::kNone) return palette;
  if (palette.FirstPair == 1 && use_default_colors() == ERR) palette.FirstPair = 0;
  if (palette.FirstPair == 0) assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  return palette;
}

void InitPair(short pair, const Palette& palette) {
  if (pair == 0) return;  // the terminal's own, or set by assume_default_colors
  if (const std::optional<PairColours> colours = ColoursOfPair(pair, palette)) {
    init_pair(pair, CursesColour(colours->Foreground), CursesColour(colours->Background));
  }
}

}  // namespace quor
