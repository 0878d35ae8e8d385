// SPDX-License-Identifier: MIT
#pragma once
// The command line: options, the one argument, and the texts printed for
// --help, --version and bad usage.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/patches/byte_settings.h"
#include "patchfile/patch_kind.h"

namespace quor {

inline constexpr std::string_view kVersionText = "Quorlin 1.02";
inline constexpr std::string_view kUsageLine =
    "Usage: quor [-r] [-c OTHER] [-a EXPR] [--base=ADDR] [--no-journal]\n"
    "            [--] [FILE | DIRECTORY | PATTERN]\n"
    "       quor --history | --revert[=N] [--force] | --markers [--] FILE\n"
    "       quor --patch [--format=xxd|ips|bps] [--] FILE\n"
    "       quor --set OFFSET=HEX... | --apply PATCH [--expect OFFSET=HEX...]\n"
    "            [--dry-run] [--force] [--] FILE";
// The exit code of bad usage: an unknown option, a second argument, or a place
// --at names that the file does not have.
constexpr int kBadUsageExitCode = 2;

struct CommandLine {
  // kHistory, kRevert and kPatch work on the journal of the file named by
  // Argument, kMarkers on its markers, kSet and kApply write to it, without a terminal.
  enum class Action { kRun, kHelp, kVersion, kBadUsage, kHistory, kRevert, kPatch, kMarkers, kSet, kApply };
  Action Do = Action::kRun;
  bool ReadOnly = false;
  bool NoJournal = false;
  // --journal-limit: the most the undos of block writes may keep for one file; -1 when not given.
  int64_t JournalLimit = -1;
  int RevertCount = 1;   // for kRevert: how many saves to undo
  std::optional<std::string> CompareWith;  // --compare: the file to compare against
  std::optional<std::string> StartAt;      // --at: the place the cursor starts at, as typed
  std::optional<uint64_t> Base;            // --base: subtracted from the offsets Ctrl-G follows
  std::vector<ByteSetting> Sets;     // --set, in the order given
  std::vector<ByteSetting> Expects;  // --expect
  std::string PatchFile;             // --apply: the patch
  bool DryRun = false;               // --dry-run: print what would change, write nothing
  bool Force = false;                // --force: write to a device that is mounted or in use
  PatchKind Format = PatchKind::kXxd;  // --format: the form --patch prints
  std::string Argument;  // file, directory or pattern; empty for the browser
  std::string Error;     // for kBadUsage: the one-line complaint, "quor: ..."
};

// Reads the options in the usual way: short ones may be grouped, long ones
// abbreviated, options may follow the argument, and "--" ends them. The order
// of argv may change, as getopt permutes it.
CommandLine ParseCommandLine(int argc, char* argv[]);

// What --help prints: the options, the keys of the editor and the browser, the
// save rule and the exit codes.
std::string HelpText();

}  // namespace quor
