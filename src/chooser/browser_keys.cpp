// SPDX-License-Identifier: MIT
#include "chooser/browser_keys.h"

#include <unistd.h>

#include <cerrno>

#include "chooser/browser_view.h"
#include "core/cp437.h"
#include "core/stop.h"
#include "core/text.h"

namespace quor {
namespace {

// Turns keys into changes of the chooser's state: the selection, the view, the directory to list
// or the path chosen. Each round of RunKeyLoop first corrects range and view, then draws and
// handles one key, so handlers may leave SelectedEntry or ViewStart out of range. LoopEnded ends
// the loop; with Rescan also set, the caller lists the process's current directory afresh, which
// is why directories are changed with chdir.
std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

std::string_view LastComponent(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void EnterDirectory(Chooser& c, EntryText entry) {
  const std::string name(entry.Name());
  if (::chdir(name.c_str()) != 0) {
    // Saved at once, before another call can overwrite errno.
    const int error = errno;
    // Refusal is routine on POSIX (no search permission): say so and stay.
    if (error == EACCES || error == EPERM) {
      c.Con.ConsoleWrite('\a');
      return;
    }
    RuntimeErrorStop(error, "change to directory " + ToScreenText(JoinPath(c.BrowseDir, name)));
  }
  c.ReselectEntry.clear();
  // Going up, the directory just left is to be selected in its parent: from "/usr/lib" that is the
  // directory mark followed by "lib".
  if (name == "..") c.ReselectEntry.assign(1, kDirectoryMark).append(LastComponent(c.BrowseDir));
  c.Rescan = true;
  c.LoopEnded = true;
}

void Enter(Chooser& c) {
  if (c.List.EntryCount() == 0) return;
  const EntryText entry = c.List.Entry(c.SelectedEntry);
  if (entry.IsDirectory()) {
    EnterDirectory(c, entry);
    return;
  }
  c.ChooserResult = JoinPath(c.BrowseDir, entry.Name());
  c.LoopEnded = true;
}

// Every drive letter names the one tree, so a letter lists its root.
void ChangeDrive(Chooser& c) {
  ShowDrivePrompt(c.Con);
  uint8_t key = c.Con.ConsoleGetKey();
  // An extended key's scan code is taken here, or the next listing would act on it.
  if (key == kKeyExtended) (void)c.Con.ConsoleGetKey();
  key = UpperCase(key);
  // With another key, or if chdir fails, the directory stays, yet the rescan still runs and its
  // new frame covers the prompt.
  if (key >= 'A' && key <= 'Z' && ::chdir("/") == 0) c.BrowseDir = "/";
  c.ReselectEntry.clear();
  c.Rescan = true;
  c.LoopEnded = true;
}

void Jump(Chooser& c, uint8_t code) {
  const int64_t count = c.List.EntryCount();
  if (count == 0) return;
  for (int64_t step = 1; step < count; ++step) {
    // Starts after the selection and wraps round: with entry 5 of 6 selected, the steps try 6, 1,
    // 2, 3, 4.
    const int64_t number = (c.SelectedEntry - 1 + step) % count + 1;
    const std::string shown = ShownName(c.List.Entry(number));
    if (!shown.empty() && static_cast<uint8_t>(shown[0]) == code) {
      c.SelectedEntry = number;
      return;
    }
  }
}

void ExtendedKey(Chooser& c, uint8_t scan) {
  switch (scan) {
    case kScanF10:
      ChangeDrive(c);
      break;
    case kScanHome:
      c.ViewStart = 0;
      c.SelectedEntry = 1;
      break;
    case kScanEnd:
      c.SelectedEntry = c.List.EntryCount();
      break;
    case kScanPgUp:
      // Both move by a full view, so the highlight keeps its cell unless the range rules step in.
      c.ViewStart -= kViewCells;
      c.SelectedEntry -= kViewCells;
      break;
    case kScanPgDn:
      c.ViewStart += kViewCells;
      c.SelectedEntry += kViewCells;
      break;
    case kScanUp:
      if (c.SelectedEntry > 1) --c.SelectedEntry;
      if (c.SelectedEntry <= c.ViewStart) --c.ViewStart;
      break;
    case kScanDown:
      if (c.SelectedEntry < c.List.EntryCount()) ++c.SelectedEntry;
      if (c.SelectedEntry > c.ViewStart + kViewCells) ++c.ViewStart;
      break;
    case kScanLeft:
      if (c.SelectedColumn > 1) {
        c.SelectedEntry -= kViewRows;
      } else {
        // Nothing has moved, so the next round skips the drawing.
        c.RedrawCells = false;
      }
      break;
    case kScanRight:
      if (c.SelectedColumn < kViewColumns) {
        c.SelectedEntry += kViewRows;
      } else {
        c.RedrawCells = false;
      }
      break;
    default:
      c.RedrawCells = false;
  }
}

}  // namespace

void ApplyRangeAndView(Chooser& c) {
  const int64_t count = c.List.EntryCount();
  if (count == 0) {
    c.SelectedEntry = 0;
  } else if (c.SelectedEntry > count) {
    c.SelectedEntry = count;
  } else if (c.SelectedEntry < 1) {
    c.SelectedEntry = 1;
  }
  if (c.ViewStart < 0 || c.ViewStart > count || c.SelectedEntry <= c.ViewStart ||
      c.SelectedEntry > c.ViewStart + kViewCells) {
    // Starts the view at a whole page: entry 50 with 48 cells gives 49 / 48 * 48 = 48, so entries
    // 49 to 96 show.
    c.ViewStart = (c.SelectedEntry - 1) / kViewCells * kViewCells;
  }
}

void RunKeyLoop(Chooser& c) {
  while (!c.LoopEnded) {
    ApplyRangeAndView(c);
    if (c.RedrawCells) DrawCells(c);
    // Set again before each key, so a handler's skip lasts one round.
    c.RedrawCells = true;
    const uint8_t key = c.Con.ConsoleGetKey();
    if (key == kKeyEsc) {
      c.LoopEnded = true;
    } else if (key == kKeyEnter) {
      Enter(c);
    } else if (key == kKeyExtended) {
      ExtendedKey(c, c.Con.ConsoleGetKey());
    } else {
      Jump(c, key);
    }
  }
}

}  // namespace quor
