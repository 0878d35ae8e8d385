// SPDX-License-Identifier: MIT
#include "screen/help_window.h"

#include <cstddef>

#include "screen/help_text.h"
#include "screen/writers.h"

namespace quor {
namespace {

constexpr std::string_view kBackToTheFirst = "   F1: the first page again; any other key closes";
constexpr std::string_view kOnToTheNext = "   F1: the next page; any other key closes";
// The rows above the last, which says what F1 does.
constexpr size_t kLinesOnAPage = kHelpWindowRows - 1;

void DrawKeys(Console& con) {
  con.ConsoleClear();
  con.ConsoleWriteLine();
  con.ConsoleWriteLine();
  for (size_t k = 0; k < 5; ++k) WriteLine(con, kHelpLines[k]);
  con.ConsoleWriteLine();
  for (size_t k = 5; k < 8; ++k) WriteLine(con, kHelpLines[k]);
  con.ConsoleWriteLine();
  for (size_t k = 8; k < 10; ++k) WriteLine(con, kHelpLines[k]);
  // The last line end falls on the window's bottom row and scrolls it by one.
  con.ConsoleWriteLine();
  con.ConsoleWriteLine();
}

// Each line at its own row: nothing scrolls.
void DrawPage(Console& con, const std::vector<std::string_view>& lines) {
  con.ConsoleClear();
  for (size_t k = 0; k < lines.size(); ++k) {
    con.ConsoleGoTo(1, static_cast<int>(k) + 1);
    WriteText(con, lines[k]);
  }
  // The cursor waits where it does on the first page.
  con.ConsoleGoTo(1, kHelpWindowRows);
}

// Waits for a key: true for F1. An extended key gives 0 and then its scan
// code; both belong to this wait.
bool NextIsF1(Console& con) {
  if (con.ConsoleGetKey() != kKeyExtended) return false;
  return con.ConsoleGetKey() == kScanF1;
}

}  // namespace

std::vector<std::vector<std::string_view>> LaterHelpPages(const CommandTable& table) {
  std::vector<std::vector<std::string_view>> pages;
  std::vector<std::string_view> page;
  for (const std::string_view line : table.HelpLines()) {
    if (page.size() == kLinesOnAPage) {
      // A line that goes on with the page's last group takes that group, from
      // its blank line on, to the next page with it.
      size_t group = page.size();
      while (!line.empty() && group > 1 && !page[group - 1].empty()) --group;
      std::vector<std::string_view> next;
      if (!line.empty() && group > 1) {
        next.assign(page.begin() + static_cast<std::ptrdiff_t>(group - 1), page.end());
        page.resize(group - 1);
      }
      pages.push_back(std::move(page));
      page = std::move(next);
    }
    page.push_back(line);
  }
  if (!page.empty()) pages.push_back(std::move(page));
  for (size_t k = 0; k < pages.size(); ++k) {
    pages[k].resize(kLinesOnAPage);
    pages[k].push_back(k + 1 == pages.size() ? kBackToTheFirst : kOnToTheNext);
  }
  return pages;
}

void ShowHelp(Editor& ed) {
  Console& con = ed.Con;
  const std::vector<std::vector<std::string_view>> later = LaterHelpPages(ed.Commands);
  BlankBottomRow(con);
  con.TextAttr = 7;
  con.ConsoleSetWindow(8, 6, 66, 21);
  size_t page = 0;  // 0 is the design's page, k the k-th later one
  do {
    if (page == 0) {
      DrawKeys(con);
    } else {
      DrawPage(con, later[page - 1]);
    }
    page = (page + 1) % (later.size() + 1);
  } while (NextIsF1(con));
  con.ConsoleSetWindow(1, 1, 80, 25);
}

}  // namespace quor
