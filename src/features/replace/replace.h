// SPDX-License-Identifier: MIT
#pragma once
// Replace (Ctrl-Q A for a text, Ctrl-Q H for hex bytes, Ctrl-L to repeat):
// same-length, so the file never grows. From the cursor on each match in turn
// is marked and asked for; Y and N answers change bytes of the page in memory,
// saved by the page's question as always, and A replaces the rest in one
// journalled write of a range. Ctrl-Q L lists every match of the last search
// text in a window.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/feature.h"
#include "features/replace/replace_texts.h"

namespace quor {

// The match asked about: bright on magenta, which stays readable over a block
// (grey) and a compared file's difference (magenta still).
inline constexpr uint8_t kMatchMark = 0x58;

// How many of the matches Ctrl-Q L's window keeps to list; it counts on beyond.
inline constexpr size_t kMostListed = size_t{1} << 16;

class Replace : public Feature {
 public:
  std::vector<Command> Commands() override;
  std::vector<std::string_view> HelpLines() const override;
  void FileOpened(Editor& ed, const std::string& name) override;
  uint8_t ByteMark(const Editor& ed, int offset) const override;

  // The texts as last typed at the prompts, offered again.
  std::string FromText, WithText, FromHex, WithHex;

 private:
  void AskTexts(Editor& ed, bool hex);
  void Repeat(Editor& ed);
  void Run(Editor& ed);
  void List(Editor& ed);

  std::optional<ReplaceTexts> last_;  // the last replace that ran, for Ctrl-L
  std::optional<int64_t> marked_;     // the first byte of the match asked about
};

}  // namespace quor
