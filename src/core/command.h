// SPDX-License-Identifier: MIT
#pragma once
// The editor's commands as one table: each row is a key, what the command
// needs, the function, and the texts that name it on row 23, in the help window
// and in --help. The command loop dispatches through it; the key summary and
// the help window's later pages are made from it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/keys.h"

namespace quor {

struct Editor;

// What a command needs before it runs. The dispatch checks them once, in this
// order: without a byte or a compared file the key does nothing; without a
// writable file it beeps, or says the row's ViewOnly words on row 23.
using NeedSet = uint8_t;
inline constexpr NeedSet kNeedsNothing = 0;
inline constexpr NeedSet kNeedsByte = 1;          // a byte under the cursor: an empty file has none
inline constexpr NeedSet kNeedsComparedFile = 2;  // a file compared with (--compare)
inline constexpr NeedSet kNeedsWritableFile = 4;  // not view-only

struct CommandKey {
  enum class Kind : uint8_t {
    kKey,          // Key itself
    kTyped,        // every key that types a character: the printable codes
    kPrefix,       // Key begins a two-key command; the second key chooses a row kAfterPrefix
    kAfterPrefix,  // Second after the prefix Key
  };
  Kind What = Kind::kKey;
  PcKey Key{};
  // After a prefix: the second key as a capital letter or a digit. It counts
  // typed with or without Ctrl, in either case.
  char Second = 0;
};

constexpr CommandKey OnKey(PcKey key) { return CommandKey{CommandKey::Kind::kKey, key, 0}; }
constexpr CommandKey OnTypedKeys() { return CommandKey{CommandKey::Kind::kTyped, {}, 0}; }
constexpr CommandKey PrefixKey(PcKey key) { return CommandKey{CommandKey::Kind::kPrefix, key, 0}; }
constexpr CommandKey AfterPrefix(PcKey prefix, char second) {
  return CommandKey{CommandKey::Kind::kAfterPrefix, prefix, second};
}

struct Command {
  CommandKey Key;
  NeedSet Needs = kNeedsNothing;
  std::function<void(Editor&)> Run = {};  // none for a prefix
  // How the help window names the key ("F3 - Undo Page", "Ctrl-T"), and how
  // --help's key list does ("F3", "Ctrl-T"); the table's test finds each there.
  // The design's help window names no arrow key: theirs is empty.
  std::string_view Help = {};
  std::string_view Usage = {};
  // Row 23: the key summary's item ("F3/F4-Undo"); for a prefix its label
  // ("Block:"); for a key after a prefix its choice ("B begin").
  std::string_view Summary = {};
  // With kNeedsWritableFile, what row 23 says in view-only mode; empty: a beep.
  std::string_view ViewOnly = {};
};

// The second key after a prefix as the rows name it: a control code as its
// letter, a small letter as the capital; 0 for a key no row can name.
char SecondKeyOf(PcKey key);

// The columns of row 23 between keys, from column 3: the key summary's width.
inline constexpr size_t kChoicesWidth = 74;

class CommandTable {
 public:
  // Rows are found in the order they were added. Help lines are the lines of
  // the help window's pages after the first, in the order they were added.
  void Add(std::vector<Command> rows, const std::vector<std::string_view>& helpLines = {});

  // The row a key starts: its own row, its prefix's, or the typed keys' row.
  const Command* Find(PcKey key) const;
  // The row of the second key after a prefix.
  const Command* FindAfter(PcKey prefix, char second) const;

  // Row 23 while a prefix waits for its second key: its label (the first
  // prefix row's that has one) and its rows' choices, in at most width
  // columns where they fit with one blank between them.
  std::string ChoicesAfter(PcKey prefix, size_t width = kChoicesWidth) const;
  // Row 23 between keys: the rows' summary items in the order of their keys,
  // without those that need a writable file when viewOnly.
  std::string KeySummary(bool viewOnly) const;

  const std::vector<Command>& Rows() const { return rows_; }
  const std::vector<std::string_view>& HelpLines() const { return helpLines_; }

 private:
  std::vector<Command> rows_;
  std::vector<std::string_view> helpLines_;
};

}  // namespace quor
