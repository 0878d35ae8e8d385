// SPDX-License-Identifier: MIT
#pragma once
// Fixtures shared by the comparison tests: an editor on a file compared with
// another, placed anywhere, and the runs of differing bytes worked out byte by
// byte, as a user would count them.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/editor.h"
#include "editor/quorlin.h"
#include "features/compare/other_file.h"
#include "navigation/place_cursor.h"
#include "pagefile/page_access.h"
#include "support/script_terminal.h"

namespace quor::compare_test {

// An editor on `path` compared with `other`, as the command loop leaves it
// before a key, on a scripted terminal of the given kind.
template <typename Terminal = test::ScriptTerminal>
struct ComparedEditor {
  ComparedEditor(const std::string& path, const std::string& other, std::string_view keys = "") : term(keys) {
    PageFile file;
    int64_t size = 0;
    if (const Refusal complaint = OpenOtherFile(other, "", file, size)) ADD_FAILURE() << *complaint;
    q.Compare.Start(std::move(file), other, size);
    ed.State.FileName = path;
    OpenEditFile(ed, path);
    GoToPage(ed, 0);
  }
  void PlaceAt(int64_t offset) { PlaceCursorAt(ed, offset); }
  int64_t Offset() const { return CursorAt(ed.State); }
  // The file compared with.
  OtherFile& other() { return *q.Compare.Other(); }
  // The label of the note row 23 is to show, or nothing.
  std::string NoteLabel() const { return q.Ui.PendingNote() ? q.Ui.PendingNote()->Label : ""; }
  Terminal term;
  Console con{term};
  Quorlin q{con};
  Editor& ed = q.Ed;
};

// The edited file's bytes, as they read, against the other file's.
struct Runs {
  std::string file, other;
  bool Differs(size_t at) const { return at >= other.size() || file[at] != other[at]; }
  bool Starts(size_t at) const { return Differs(at) && (at == 0 || !Differs(at - 1)); }
  // Ctrl-N from the cursor: the first run beginning after it.
  std::optional<int64_t> Next(int64_t cursor) const {
    for (auto at = static_cast<size_t>(cursor + 1); at < file.size(); ++at) {
      if (Starts(at)) return static_cast<int64_t>(at);
    }
    return std::nullopt;
  }
  // Ctrl-R from the cursor: the nearest run beginning before it.
  std::optional<int64_t> Previous(int64_t cursor) const {
    for (auto at = static_cast<size_t>(cursor); at > 0; --at) {
      if (Starts(at - 1)) return static_cast<int64_t>(at - 1);
    }
    return std::nullopt;
  }
};

}  // namespace quor::compare_test
