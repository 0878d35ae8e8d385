// SPDX-License-Identifier: MIT
#include "screen_svg.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

#include "core/cp437.h"

namespace quor {
namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;
constexpr int kBaseline = 14;  // from the cell's top
constexpr int kFontSize = 15;  // a monospace font's advance is then about one cell

// The PC text-mode colours, by colour index.
constexpr std::array<const char*, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

int Foreground(uint8_t attr) { return attr & 0x0F; }
int Background(uint8_t attr) { return (attr >> 4) & 0x07; }  // bit 7, blink, is not shown

// The single-line box characters, drawn as lines so that frames close whatever
// the viewer's font: which arms reach from the cell's middle to its edges.
struct Arms {
  bool Up, Down, Left, Right;
};
bool BoxArms(uint8_t code, Arms& arms) {
  switch (code) {
    case 0xB3: arms = {true, true, false, false}; return true;   // │
    case 0xB4: arms = {true, true, true, false}; return true;    // ┤
    case 0xBF: arms = {false, true, true, false}; return true;   // ┐
    case 0xC0: arms = {true, false, false, true}; return true;   // └
    case 0xC1: arms = {true, false, true, true}; return true;    // ┴
    case 0xC2: arms = {false, true, true, true}; return true;    // ┬
    case 0xC3: arms = {true, true, false, true}; return true;    // ├
    case 0xC4: arms = {false, false, true, true}; return true;   // ─
    case 0xC5: arms = {true, true, true, true}; return true;     // ┼
    case 0xD9: arms = {true, false, true, false}; return true;   // ┘
    case 0xDA: arms = {false, true, false, true}; return true;   // ┌
    default: return false;
  }
}

// Shades and the full block as a share of the foreground colour.
double BlockCover(uint8_t code) {
  switch (code) {
    case 0xB0: return 0.25;
    case 0xB1: return 0.5;
    case 0xB2: return 0.75;
    case 0xDB: return 1.0;
    default: return 0.0;
  }
}

void AppendEscaped(std::string& out, char32_t ch) {
  switch (ch) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: AppendUtf8(out, ch);
  }
}

std::string Format(const char* format, auto... values) {
  std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, format, values...)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, values...);
  return text;
}

class Picture {
 public:
  explicit Picture(const ScreenCells& cells) : cells_(cells) {}

  std::string Render() {
    const int width = kScreenWidth * kCellWidth;
    const int height = kScreenHeight * kCellHeight;
    out_ = Format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n",
        width, height, width, height);
    out_ += Format("<rect width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", width, height, kPalette[0]);
    for (int row = 0; row < kScreenHeight; ++row) Backgrounds(row);
    out_ += "<g stroke-width=\"1\" fill=\"none\">\n";
    Lines();
    out_ += "</g>\n";
    out_ += Format(
        "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"%d\" "
        "xml:space=\"preserve\">\n",
        kFontSize);
    for (int row = 0; row < kScreenHeight; ++row) Glyphs(row);
    out_ += "</g>\n</svg>\n";
    return out_;
  }

 private:
  const Cell& At(int column, int row) const {
    return cells_[static_cast<size_t>(row * kScreenWidth + column)];
  }

  // One rectangle for each run of cells with the same background, blocks on top.
  void Backgrounds(int row) {
    for (int column = 0; column < kScreenWidth;) {
      const int colour = Background(At(column, row).Attr);
      int end = column + 1;
      while (end < kScreenWidth && Background(At(end, row).Attr) == colour) ++end;
      if (colour != 0) Rect(column, row, end - column, kPalette[colour], 1.0);
      column = end;
    }
    for (int column = 0; column < kScreenWidth; ++column) {
      const Cell& cell = At(column, row);
      if (const double cover = BlockCover(cell.Code); cover > 0) {
        Rect(column, row, 1, kPalette[Foreground(cell.Attr)], cover);
      }
    }
  }

  void Rect(int column, int row, int cells, const char* colour, double opacity) {
    out_ += Format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"", column * kCellWidth,
                   row * kCellHeight, cells * kCellWidth, kCellHeight, colour);
    if (opacity < 1.0) out_ += Format(" fill-opacity=\"%.2f\"", opacity);
    out_ += "/>\n";
  }

  // Box lines joined into the longest straight runs, one path per colour.
  void Lines() {
    std::array<std::string, 16> paths;
    for (int row = 0; row < kScreenHeight; ++row) {
      Runs(kScreenWidth, paths, [&](int column) { return At(column, row); },
           [&](int from, int to) { return Format("M%d %.1fH%d", from, Middle(row, kCellHeight), to); },
           kCellWidth, [](const Arms& a) { return std::pair{a.Left, a.Right}; });
    }
    for (int column = 0; column < kScreenWidth; ++column) {
      Runs(kScreenHeight, paths, [&](int row) { return At(column, row); },
           [&](int from, int to) { return Format("M%.1f %dV%d", Middle(column, kCellWidth), from, to); },
           kCellHeight, [](const Arms& a) { return std::pair{a.Up, a.Down}; });
    }
    for (size_t colour = 0; colour < paths.size(); ++colour) {
      if (paths[colour].empty()) continue;
      out_ += "<path d=\"" + paths[colour] + "\" stroke=\"" + kPalette[colour] + "\"/>\n";
    }
  }

  // Half-pixel middles keep one-pixel lines sharp.
  static double Middle(int index, int size) { return index * size + size / 2 + 0.5; }

  // Along one line of cells: each cell's arms cover the half before its middle,
  // the half after it, or both; touching pieces of one colour make one run.
  template <typename CellAt, typename Segment, typename Halves>
  static void Runs(int length, std::array<std::string, 16>& paths, CellAt cellAt, Segment segment, int size,
                   Halves halves) {
    int from = -1, to = -1, colour = -1;
    const auto flush = [&] {
      if (from >= 0 && to > from) paths[static_cast<size_t>(colour)] += segment(from, to);
      from = -1;
    };
    for (int i = 0; i < length; ++i) {
      const Cell& cell = cellAt(i);
      Arms arms{};
      const auto [before, after] = BoxArms(cell.Code, arms) ? halves(arms) : std::pair{false, false};
      if (!before && !after) {
        flush();
        continue;
      }
      const int start = i * size + (before ? 0 : size / 2);
      const int end = after ? (i + 1) * size : i * size + size / 2 + 1;  // the middle pixel included
      const int cellColour = Foreground(cell.Attr);
      if (from < 0 || start != to || cellColour != colour) {
        flush();
        from = start;
        colour = cellColour;
      }
      to = end;
    }
    flush();
  }

  // A text element per run of glyphs in one colour, each glyph placed on its cell.
  void Glyphs(int row) {
    for (int column = 0; column < kScreenWidth;) {
      if (!IsGlyph(At(column, row).Code)) {
        ++column;
        continue;
      }
      const int colour = Foreground(At(column, row).Attr);
      int end = column;
      std::string xs, text;
      while (end < kScreenWidth && IsGlyph(At(end, row).Code) && Foreground(At(end, row).Attr) == colour) {
        if (!xs.empty()) xs.push_back(' ');
        xs += std::to_string(end * kCellWidth);
        AppendEscaped(text, Cp437ToUnicode(At(end, row).Code));
        ++end;
      }
      out_ += Format("<text x=\"%s\" y=\"%d\" fill=\"%s\">", xs.c_str(), row * kCellHeight + kBaseline,
                     kPalette[colour]);
      out_ += text + "</text>\n";
      column = end;
    }
  }

  static bool IsGlyph(uint8_t code) {
    Arms arms{};
    return code != 0 && code != ' ' && code != 0xFF && BlockCover(code) == 0 && !BoxArms(code, arms);
  }

  const ScreenCells& cells_;
  std::string out_;
};

}  // namespace

std::string ScreenToSvg(const ScreenCells& cells) { return Picture(cells).Render(); }

}  // namespace quor
