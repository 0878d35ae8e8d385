// SPDX-License-Identifier: MIT
#pragma once
// Blocks (Ctrl-K, as in the block commands of DOS-era editors and joe): a
// range of the file marked from a begin to an end, shown in all three columns
// in a colour of its own, with its extent on the title bar; then copied over
// the bytes from the cursor, written to a file, filled with a pattern, read
// over from a file, or summed. Copy, read and fill are writes of a range with
// the promises of a save (pagefile/range_save.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/feature.h"

namespace quor {

// The block's mark: a green background, which nothing else uses. The bright
// foreground of a changed byte, the cursor cell and a compared file's red
// background (with green, brown) stay readable on it.
inline constexpr uint8_t kBlockMark = 0x20;

class Blocks : public Feature {
 public:
  std::vector<Command> Commands() override;
  std::vector<std::string_view> HelpLines() const override;
  void FileOpened(Editor& ed, const std::string& name) override;
  uint8_t ByteMark(const Editor& ed, int offset) const override;
  std::string TitleNote(const Editor& ed) const override;
  std::optional<ByteRange> MarkedRange(const Editor& ed) const override;

  // The marked ends; a block is there once both are.
  std::optional<int64_t> Begin, End;
  bool Hidden = false;
  std::string FillText;  // the last pattern typed at "Fill with:", offered again
  std::string FileText;  // the last name typed at "Write block to:" or "Read file:"

 private:
  // The block the commands work on, or none, said on row 23.
  std::optional<ByteRange> Shown(Editor& ed) const;
  void Copy(Editor& ed);
  void Fill(Editor& ed);
  void Read(Editor& ed);
  void Write(Editor& ed);
  void Sums(Editor& ed);
};

// "block 00001000-00001FFF, 4096 bytes", as short as it must be to fit width.
std::string BlockNote(ByteRange block, size_t width);

}  // namespace quor
