#include "console/glyph_attrs.h"

#include <curses.h>

#include <type_traits>

namespace quor {
namespace {

static_assert(std::is_same_v<attr_t, unsigned> || sizeof(attr_t) <= sizeof(unsigned),
              "CursesLook::Attrs must hold an attr_t");

constexpr int kPcLightGrey = 7;
constexpr int kPcBlack = 0;

// Pairs are numbered background-major; the one for light grey on black is
// swapped with pair 0, which curses draws in the terminal's own colours at no
// cost, so that the common attribute needs no colour change at all.
int PairIndex(int foreground, int background, ColourMode mode) {
  const int width = mode == ColourMode::kSixteen ? 16 : 8;
  return background * width + foreground;
}

int SwapDefault(int index) {
  const int defaultIndex = PairIndex(kPcLightGrey, kPcBlack, ColourMode::kEight);
  static_assert(kPcBlack == 0, "light grey on black must stay index 7 in both modes");
  if (index == defaultIndex) return 0;
  if (index == 0) return defaultIndex;
  return index;
}

}  // namespace

ColourMode ColourModeFor(bool hasColours, int colours, int colourPairs) {
  if (!hasColours) return ColourMode::kNone;
  if (colours >= 16 && colourPairs >= kPairsForSixteen) return ColourMode::kSixteen;
  if (colours >= 8 && colourPairs >= kPairsForEight) return ColourMode::kEight;
  return ColourMode::kNone;
}

short CursesColour(int pcColour) {
  static constexpr short kBase[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  const int index = pcColour & 15;
  return static_cast<short>(kBase[index & 7] + (index & 8));
}

CursesLook LookFor(uint8_t attr, ColourMode mode) {
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x07;  // bit 7, blink, is not shown
  const bool bright = (foreground & 8) != 0;
  CursesLook look;
  switch (mode) {
    case ColourMode::kSixteen:
      look.Pair = static_cast<short>(SwapDefault(PairIndex(foreground, background, mode)));
      break;
    case ColourMode::kEight:
      look.Pair = static_cast<short>(SwapDefault(PairIndex(foreground & 7, background, mode)));
      if (bright) look.Attrs = A_BOLD;
      break;
    case ColourMode::kNone:
      if (background != kPcBlack) look.Attrs |= A_REVERSE;
      if (bright) look.Attrs |= A_BOLD;
      break;
  }
  return look;
}

PairColours ColoursOfPair(int pair, ColourMode mode) {
  if (mode == ColourMode::kNone) return PairColours{};
  const int width = mode == ColourMode::kSixteen ? 16 : 8;
  const int index = SwapDefault(pair);
  return PairColours{index % width, index / width};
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

ColourMode StartColours() {
  if (!has_colors() || start_color() == ERR) return ColourMode::kNone;
  const ColourMode mode = ColourModeFor(true, COLORS, COLOR_PAIRS);
  if (mode == ColourMode::kNone) return mode;
  assume_default_colors(CursesColour(kPcLightGrey), CursesColour(kPcBlack));
  const int pairs = mode == ColourMode::kSixteen ? kPairsForSixteen : kPairsForEight;
  for (int pair = 1; pair < pairs; ++pair) {
    const PairColours colours = ColoursOfPair(pair, mode);
    init_pair(static_cast<short>(pair), CursesColour(colours.Foreground), CursesColour(colours.Background));
  }
  return mode;
}

}  // namespace quor
