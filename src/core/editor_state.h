// SPDX-License-Identifier: MIT
#pragma once
// The shared editing state: one instance per run, read and written by every part
// of the editor. It holds the design's fields, the search text's hexadecimal
// form, and view-only, which every part heeds; what a feature beyond the design
// keeps is in the feature's own object. Pages, offsets and sizes are 64-bit so
// that large disk images work.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quor {

constexpr int PAGE_SIZE = 128;

using Page = std::array<uint8_t, PAGE_SIZE>;

enum EditModes : int16_t { kHexMode = 1, kDecimalMode = 2, kTextMode = 3 };

struct EditorState {
  Page PageBuffer{};  // the working copy of the page in memory
  Page DiskPage{};    // the page as loaded
  int64_t FileSize = 0;
  int64_t LastPage = 0;
  int16_t CursorColumn = 0;
  int16_t CursorRow = 0;
  int16_t EditMode = kHexMode;
  int16_t PageLength = 0;
  int16_t CursorOffset = 0;
  std::string FileName;  // the path as bytes; never cut, a cut path names another file
  int16_t PreviousColumn = 0;
  int16_t PreviousRow = 0;
  int64_t LoadedPage = -1;
  int64_t CurrentPage = 0;
  uint8_t LastKey = 0;
  uint8_t ScanCode = 0;
  bool Redraw = false;
  bool QuitRequested = false;
  std::string SearchText;  // screen texts (code page 437)
  // Empty, or one entry per byte of SearchText: true where the byte was typed as
  // ?? at the hex prompt and stands for any byte.
  std::vector<bool> SearchAnyByte;
  bool SearchTypedInHex = false;  // so that messages show the text as it was typed
  int16_t LastValue = 0;
  int64_t TargetAddress = 0;
  std::string AddressText;
  bool KeyPending = false;
  bool InputAborted = false;
  bool ReadOnly = false;  // view only: the file is open for reading and no command may change a byte
  // The user said Y to writing to a block device that is mounted or in use.
  bool InUseDeviceAgreed = false;
};

}  // namespace quor
