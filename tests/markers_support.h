// SPDX-License-Identifier: MIT
#pragma once
// A 300-byte file of counting bytes whose markers are kept in a folder of the
// test's own, and where the screen shows a marker.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "features/places/marker_store.h"
#include "statefiles/state_folder.h"
#include "support/scoped_env.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor::test {

class MarkedFile : public ::testing::Test {
 protected:
  // The file's key: its canonical path.
  std::string Key() const { return std::filesystem::canonical(path).string(); }
  std::string Folder() const { return state.Path() + "/quorlin"; }
  std::string Store() const { return Folder() + "/" + StateFileName(Key(), ".markers"); }
  MarkerSet Stored() const {
    const StoredMarkers stored = ReadMarkers(Key());
    EXPECT_FALSE(stored.Problem) << *stored.Problem;
    return stored.Markers;
  }
  // Runs the keys on the file; false when the script did not run out.
  bool Ran(Session& run) const { return run.Run(path).ScriptRanOut; }

  TempDir dir;
  TempDir state;
  ScopedEnv stateHome{"XDG_STATE_HOME", state.Path().c_str()};
  const std::string original = CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
};

// Where a byte of the page in memory shows the marker's arrow: the blank after
// its value in the hex and in the decimal column.
inline int HexTagColumn(int offset) { return 9 + 3 * (offset % 8) + 2; }
inline int DecimalTagColumn(int offset) { return 36 + 4 * (offset % 8) + 3; }
inline int RowOf(int offset) { return offset % 128 / 8 + 6; }

// Row 23 from column 3 to 78 as the prompt line leaves it: text, then blanks.
inline std::string Line23(const std::string& text) { return text + std::string(76 - text.size(), ' '); }
// Row 23 from column 3 to 76 as a notice leaves it.
inline std::string Words23(const std::string& text) { return text + std::string(74 - text.size(), ' '); }

}  // namespace quor::test
