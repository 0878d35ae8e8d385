// SPDX-License-Identifier: MIT
#include "editor/patch_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/cp437.h"
#include "core/system_error.h"
#include "features/journal/command_write.h"
#include "features/journal/journal_feature.h"
#include "features/journal/saved_changes.h"
#include "features/patches/byte_settings.h"
#include "features/patches/patch_plan.h"
#include "pagefile/device_use.h"
#include "pagefile/range_write.h"
#include "patchfile/patch_kind.h"
#include "patchfile/patch_text.h"
#include "patchfile/xxd_lines.h"
#include "statefiles/state_folder.h"

namespace quor {
namespace {

// Carries out --set and --apply on one file without a terminal. The target is opened and checked,
// the settings or the patch file become records, and a plan joins them with the --expect records.
// The plan is then either printed as xxd lines or written as one journal entry. Checks come before
// the first write, so a refusal up to there can end with this text; a failure during the write
// reports how far it got.
constexpr std::string_view kNothing = ", so nothing was written.\n";
// A patch is read whole; a patch file larger than this is no patch of ours.
constexpr int64_t kMostPatchBytes = int64_t{1} << 31;

// The patch file's bytes, or the reason they cannot be had.
Refusal ReadPatchFile(const std::string& name, std::string& bytes) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the S_ISREG test below
  // then turns it down.
  Descriptor fd(::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) return std::string(SystemErrorText(errno));
  struct stat info;
  // Asks the open descriptor, not the name, so the answer is about the very file that is read.
  if (::fstat(fd.Get(), &info) != 0) return std::string(SystemErrorText(errno));
  if (!S_ISREG(info.st_mode)) return std::string("not a regular file");
  if (info.st_size > kMostPatchBytes) return std::string("larger than 2 GiB");
  bytes.clear();
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::string(SystemErrorText(errno));
    if (n == 0) return std::nullopt;
    // The size is checked again while reading, because the file may grow after fstat.
    if (bytes.size() + static_cast<size_t>(n) > static_cast<size_t>(kMostPatchBytes)) {
      return std::string("larger than 2 GiB");
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

std::string KindName(PatchKind kind) {
  switch (kind) {
    case PatchKind::kIps: return "an IPS patch";
    case PatchKind::kBps: return "a BPS patch";
    case PatchKind::kXxd: break;
  }
  return "xxd lines";
}

// Words the outcome as the middle of a message; the caller adds the file's name before it and the
// state of the bytes after it. kWritten gives an empty text.
std::string WhatWentWrong(const WriteResult& result) {
  using Outcome = WriteResult::Outcome;
  switch (result.What) {
    case Outcome::kChanged:
      return "the bytes changed meanwhile (an --expect no longer holds, or another program wrote there)";
    case Outcome::kShrunk: return "the file has shrunk";
    case Outcome::kGone: return "the file is no longer at its path";
    case Outcome::kStopped: return "no undo can be kept (" + result.Why + ")";
    case Outcome::kFailed: return result.Place + ": " + SystemErrorText(result.Error);
    case Outcome::kWritten: break;
  }
  return {};
}

// One run of the command. It keeps references to the command line, the path and the streams, so
// these must outlive it.
class PatchCommand {
 public:
  PatchCommand(const CommandLine& line, const std::string& path, std::ostream& out, std::ostream& err)
      : line_(line), path_(path), shown_(PathText(path)), out_(out), err_(err) {}

  // Returns the exit code: 0 when done, 1 for a refusal, kBadUsageExitCode for --sets that
  // overlap. The order matters: length_ must be known before settings are placed, and the
  // expectations are tested before anything is printed or written.
  int Run() {
    // A dry run opens the file read-only, so it also works on a file the user may not write.
    LoadSavedChanges(path_, line_.DryRun ? PageFile::Access::kReadOnly : PageFile::Access::kReadWrite, changes_);
    if (changes_.OpenError != 0) {
      return Refused("quor: cannot open " + shown_ + ": " + OpenErrorText(changes_.OpenError) + ".\n");
    }
    if (!line_.DryRun) {
      if (const Refusal why = JournalRefusal(path_, changes_)) return Refused(*why);
    }
    const PageFile& file = changes_.File;
    if (const int error = file.Length(length_); error != 0) return Refused(Failed("length of the file", error));
    if (!line_.DryRun && ReadOnlyDevice(file)) {
      return Refused("quor: " + shown_ + " is set read-only" + std::string(kNothing));
    }
    if (!line_.DryRun && IsBlockDevice(file)) {
      // --force skips only the question whether the device is in use; a device set read-only has
      // already been refused above.
      if (!line_.Force) {
        if (const Refusal use = DeviceInUse(file)) {
          return Refused("quor: " + ScreenTextForLocale(ToScreenText(*use)) + " (--force writes anyway)" +
                         std::string(kNothing));
        }
      }
    }
    // What the checks read must be the device's bytes, not a cache older than them.
    if (const int error = DropDeviceCache(file); error != 0) {
      return Refused(Failed("flush of the device's cache", error));
    }
    // The patch reader, the expectations and the dry run share this one reader. It refers to
    // changes_.File, which lives as long as the command.
    const ReadBytes read = [&file](int64_t offset, std::span<uint8_t> into) { return ReadBytesAt(file, offset, into); };
    std::vector<PatchRecord> writes;
    // Writes has already printed its complaint, so the code is just passed on.
    if (const int code = Writes(read, writes); code != 0) return code;
    const int64_t sectorSize = SectorSize();
    const PatchRecords expects = PlaceSettings(line_.Expects, "--expect", length_, sectorSize);
    if (!expects.Records) return Refused("quor: " + expects.Refusal + std::string(kNothing));
    const PatchPlan plan(writes, *expects.Records);
    if (const auto unmet = plan.UnmetExpect(read)) return Refused("quor: " + *unmet + std::string(kNothing));
    if (line_.DryRun) return DryRun(plan, read);
    return Write(plan);
  }

 private:
  int Refused(const std::string& why) {
    err_ << why;
    return 1;
  }
  std::string Failed(std::string_view what, int error) const {
    return "quor: " + shown_ + ": " + std::string(what) + ": " + SystemErrorText(error) + std::string(kNothing);
  }

  int64_t SectorSize() const {
    // Falls back to 512 when no sector size is reported, so the settings get a positive size.
    const int size = LogicalSectorSize(changes_.File);
    return size > 0 ? size : 512;
  }

  // The records to write, from the --sets or the patch file; the exit code of a refusal.
  int Writes(const ReadBytes& read, std::vector<PatchRecord>& writes) {
    if (line_.Do == CommandLine::Action::kSet) {
      PatchRecords placed = PlaceSettings(line_.Sets, "--set", length_, SectorSize());
      if (!placed.Records) return Refused("quor: " + placed.Refusal + std::string(kNothing));
      // Overlapping --sets are a mistake on the command line itself, hence the bad usage code
      // instead of 1.
      if (const auto overlap = Overlap(*placed.Records, "--set")) {
        err_ << "quor: " << *overlap << std::string(kNothing);
        return kBadUsageExitCode;
      }
      writes = std::move(*placed.Records);
      label_ = "--set";
      return 0;
    }
    const std::string name = PathText(line_.PatchFile);
    std::string patch;
    if (const Refusal why = ReadPatchFile(line_.PatchFile, patch)) {
      return Refused("quor: cannot read the patch " + name + ": " + *why + std::string(kNothing));
    }
    const PatchKind kind = KindOf(patch);
    // Gets the file's length and the reader as well as the patch, so records can be worked out
    // against the target's present bytes.
    PatchRecords records = ReadPatch(patch, length_, read);
    if (!records.Records) {
      return Refused("quor: " + name + " (" + KindName(kind) + ") cannot be applied: " + records.Refusal +
                     std::string(kNothing));
    }
    writes = std::move(*records.Records);
    // The label keeps the name without its folders: "/tmp/a.ips" gives "--apply a.ips". With no
    // slash, rfind returns npos, and npos + 1 wraps to 0, which keeps the whole name.
    label_ = "--apply " + line_.PatchFile.substr(line_.PatchFile.rfind('/') + 1);
    return 0;
  }

  // Output starts only once all the lines are made, so a refusal leaves out_ untouched.
  int DryRun(const PatchPlan& plan, const ReadBytes& read) {
    std::string why;
    const auto runs = plan.Runs(read, why);
    if (!runs) return Refused("quor: " + why + ".\n");
    const PatchBytes lines = WriteXxdLines(*runs);
    if (!lines.Bytes) return Refused("quor: " + lines.Refusal + ".\n");
    out_ << *lines.Bytes;
    return 0;
  }

  int Write(const PatchPlan& plan) {
    const ByteRange extent = plan.Extent();
    const PlanSource source(plan);
    // Only a negative limit means not given; a limit of 0 is passed on as 0.
    const int64_t limit = line_.JournalLimit >= 0 ? line_.JournalLimit : kDefaultUndoLimit;
    // A run kept for the undo reaches from the first byte that changes in a
    // chunk to the last: at most the stretches' bytes, before and after.
    const std::vector<ByteRange> stretches = plan.Stretches();
    // The upper bound for the undo: stretches of 16 and 4 bytes count as 32 + 8 = 40.
    int64_t undoBytes = 0;
    for (const ByteRange& stretch : stretches) undoBytes += 2 * stretch.Length;
    const EntryWrite made = WriteAsOneEntry(changes_.File, path_, extent, stretches, source, label_, undoBytes, limit);
    if (made.Refused) return Refused("quor: " + shown_ + ": " + *made.Refused + std::string(kNothing));
    const WriteResult& result = made.Result;
    if (result.What != WriteResult::Outcome::kWritten) {
      // Only when no byte is settled and the old ones are back may the message say that nothing
      // was written. Otherwise it gives the count, and names --revert only if an entry exists to
      // undo.
      if (result.Done == 0 && result.OldBytesBack) {
        return Refused("quor: " + shown_ + ": " + WhatWentWrong(result) + std::string(kNothing));
      }
      return Refused("quor: " + shown_ + ": " + WhatWentWrong(result) + ": " + std::to_string(result.Done) + " of " +
                     std::to_string(extent.Length) + " bytes are settled" +
                     (made.Sequence != 0 ? "; --revert undoes them.\n" : ".\n"));
    }
    // Sequence 0 after a successful write means no journal entry was made, because the file
    // already held the bytes. That counts as success.
    if (made.Sequence == 0) {
      out_ << "Nothing to write: " << shown_ << " holds those bytes already.\n";
      return 0;
    }
    out_ << "Wrote " << shown_ << " " << patchfile::Hex(static_cast<uint64_t>(extent.Offset)) << "-"
         << patchfile::Hex(static_cast<uint64_t>(extent.Last())) << " (" << patchfile::ByteCount(plan.Bytes())
         << " given), journalled as #" << made.Sequence << ".\n";
    return 0;
  }

  const CommandLine& line_;
  const std::string& path_;
  // PathText's form of the path, for messages only; the file work uses path_.
  const std::string shown_;
  std::ostream& out_;
  std::ostream& err_;
  SavedChanges changes_;
  int64_t length_ = 0;
  // Set by Writes and handed to the journal entry by Write, so Writes must run first.
  std::string label_;
};

}  // namespace

int RunPatchCommand(const CommandLine& line, const std::string& path, std::ostream& out, std::ostream& err) {
  // The temporary lives until Run returns, and its destruction then releases what it holds.
  return PatchCommand(line, path, out, err).Run();
}

}  // namespace quor
