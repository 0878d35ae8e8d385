#pragma once
// How a cell's code and attribute byte become what curses draws: pure mappings,
// so that they can be checked without a terminal.
#include <cstdint>

namespace quor {

// What the terminal can do with colour.
enum class ColourMode {
  kNone,     // no colour: reverse video and bold only
  kEight,    // 8 colours; a bright foreground becomes bold
  kSixteen,  // 16 foreground colours given directly
};

// The colour pairs each mode needs (pair 0 included).
constexpr int kPairsForEight = 64;
constexpr int kPairsForSixteen = 128;

ColourMode ColourModeFor(bool hasColours, int colours, int colourPairs);

// A curses colour number for a PC colour index (0..15: black, blue, green,
// cyan, red, magenta, brown, light grey, then the bright ones).
short CursesColour(int pcColour);

// The colour pair and video attributes of an attribute byte.
struct CursesLook {
  short Pair = 0;
  unsigned Attrs = 0;  // an attr_t: A_BOLD, A_REVERSE or nothing
  bool operator==(const CursesLook&) const = default;
};

CursesLook LookFor(uint8_t attr, ColourMode mode);

// The PC colours (foreground, background) that a pair of this mode shows;
// pair 0 is light grey on black, the terminal's assumed default.
struct PairColours {
  int Foreground = 7;
  int Background = 0;
  bool operator==(const PairColours&) const = default;
};
PairColours ColoursOfPair(int pair, ColourMode mode);

// The glyph of a code where the locale cannot show Unicode: printable ASCII as
// it is, a curses line-drawing character (named by its acs_map letter, as in
// NCURSES_ACS) where one looks alike, '?' for the rest.
struct FallbackGlyph {
  char Ch = '?';
  bool Acs = false;  // Ch is an acs_map letter, not a plain character
  bool operator==(const FallbackGlyph&) const = default;
};
FallbackGlyph FallbackGlyphFor(uint8_t code);

// Starts the colours of the current curses screen and gives the mode they allow.
ColourMode StartColours();

}  // namespace quor
