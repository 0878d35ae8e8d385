// SPDX-License-Identifier: MIT
#pragma once
// Ctrl-O: back to where the cursor stood before a jump. Every command that
// jumps (a search, a go-to, Ctrl-Home, Ctrl-End, a walk to a difference) tells
// the features before it moves the cursor; the places it leaves are kept here.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/feature.h"

namespace quor {

class Places : public Feature {
 public:
  static constexpr int kMost = 16;

  std::vector<Command> Commands() override;
  std::vector<std::string_view> HelpLines() const override;
  // The place a jump leaves, the latest last. The oldest of 16 is forgotten,
  // and a jump from where the last one came back to needs no second entry.
  void Jumping(Editor& ed, int64_t from) override;

  // Ctrl-O: the cursor goes back to the place remembered last, crossing pages
  // with the save question as any page change does; a place kept by ESC there
  // stays remembered. With nothing remembered it beeps and nothing moves.
  void JumpBack(Editor& ed);

 private:
  std::array<int64_t, kMost> offsets_{};
  int count_ = 0;
};

}  // namespace quor
