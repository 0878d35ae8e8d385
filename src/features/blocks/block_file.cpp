// SPDX-License-Identifier: MIT
// Ctrl-K W: the block's bytes, as the screen shows them, written to a file
// whole: to a new name in the file's folder, synced, then renamed over it, so
// that a failure never leaves half a file, and the old one stays until then.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/cp437.h"
#include "core/stop.h"
#include "core/system_error.h"
#include "core/text.h"
#include "filewalk/range_walk.h"
#include "pagefile/range_save.h"
#include "pagefile/range_write.h"
#include "statefiles/state_folder.h"
#include "features/blocks/block_names.h"
#include "features/blocks/blocks.h"

namespace quor {
namespace {

constexpr int kNameField = 60;
constexpr size_t kNameInMessage = 24;

std::string Words(int error) { return ToScreenText(SystemErrorText(error)); }

// What a link names, so that the file it names is the one replaced, as a
// write through the link would; the name itself when it is no link.
std::string Target(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : path;
}

class NewFile {
 public:
  // A name beside target's that nothing has, made here.
  Refusal Make(const std::string& target, const struct stat* old) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
    dir_.Reset(::open(folder.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
    if (dir_.Get() < 0) return Words(errno);
    for (int attempt = 0; attempt < 100 && fd_.Get() < 0; ++attempt) {
      name_ = "." + target.substr(slash + 1) + ".quor-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      fd_.Reset(::openat(dir_.Get(), name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (fd_.Get() < 0 && errno != EEXIST) return Words(errno);
    }
    if (fd_.Get() < 0) return "no new name could be made beside it";
    made_ = true;
    // The file replaced keeps its owner and mode, where that can be given.
    if (old != nullptr) {
      if (::fchown(fd_.Get(), old->st_uid, old->st_gid) != 0) {
        // Another user's file becomes the user's own: that is what a write by rename gives.
      }
      ::fchmod(fd_.Get(), old->st_mode & 0777);
    }
    return std::nullopt;
  }

  int Fd() const { return fd_.Get(); }

  // Synced, then renamed over target, then the folder synced; Renamed()
  // says whether it took target's name, also when the folder's sync failed.
  Refusal Replace(const std::string& target, int64_t length) {
    if (::ftruncate(fd_.Get(), static_cast<off_t>(length)) != 0) return Words(errno);
    if (const int error = SyncData(fd_.Get()); error != 0) return Words(error);
    const std::string base = target.substr(target.rfind('/') + 1);
    if (::renameat(dir_.Get(), name_.c_str(), dir_.Get(), base.c_str()) != 0) return Words(errno);
    made_ = false;
    if (::fsync(dir_.Get()) != 0) return Words(errno);
    return std::nullopt;
  }
  bool Renamed() const { return !made_; }

  ~NewFile() {
    if (made_) ::unlinkat(dir_.Get(), name_.c_str(), 0);
  }

 private:
  Descriptor dir_, fd_;
  std::string name_;
  bool made_ = false;
};

}  // namespace

void Blocks::Write(Editor& ed) {
  const std::optional<ByteRange> block = Shown(ed);
  if (!block) return;
  ed.State.Redraw = true;
  const TypedLine typed = ed.Type("Write block to:", FileText, kNameField);
  FileText = typed.Text;
  if (typed.Escaped) return;
  const std::optional<std::string> typedPath = PathOfTypedName(ed, typed.Text);
  if (!typedPath) return;
  const std::string target = Target(*typedPath);
  const std::string name = DisplayName(target, kNameInMessage);
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    struct stat edited;
    if (S_ISDIR(old.st_mode)) return ed.Ui.Notice(name + " is a folder");
    if (!S_ISREG(old.st_mode)) return ed.Ui.Notice(name + " is not a regular file, so nothing was written");
    if (::fstat(ed.File.Descriptor(), &edited) == 0 && edited.st_dev == old.st_dev && edited.st_ino == old.st_ino) {
      return ed.Ui.Notice(name + " is the file being edited: Ctrl-K C copies within it");
    }
    if (ed.Ask(DisplayName(target, 40) + " exists. Overwrite it? Y/N:") != Answer::kYes) return;
  }
  NewFile file;
  if (const Refusal problem = file.Make(target, exists ? &old : nullptr)) {
    return ed.Ui.Notice("Could not write " + name + ": " + *problem);
  }
  int64_t at = 0;
  int error = 0;
  const RangeWalk walk =
      WalkRange(ed, *block,
                {[&](std::span<const uint8_t> bytes) {
                   error = WriteWhole(file.Fd(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                      static_cast<off_t>(at));
                   at += static_cast<int64_t>(bytes.size());
                   return error == 0;
                 },
                 // A hole stays a hole: the length is given at the end.
                 [&](uint64_t count) {
                   at += static_cast<int64_t>(count);
                   return true;
                 }});
  switch (walk.What) {
    case RangeWalk::Kind::kDone: break;
    case RangeWalk::Kind::kStopped: return ed.Ui.Notice("Stopped: nothing was written to " + name);
    case RangeWalk::Kind::kShrunk: return ed.Ui.Notice("The file has shrunk on disk, so nothing was written");
    case RangeWalk::Kind::kRefused: return ed.Ui.Notice("Could not write " + name + ": " + Words(error));
    case RangeWalk::Kind::kFailed: RuntimeErrorStop(walk.Error, RangePlace("read", walk.At));
  }
  if (const Refusal problem = file.Replace(target, block->Length)) {
    if (file.Renamed()) return ed.Ui.Notice(name + " is written, but its folder could not be synced: " + *problem);
    return ed.Ui.Notice("Could not write " + name + ": " + *problem);
  }
  ed.Ui.Note("Written: ", std::to_string(block->Length) + " bytes " + RangeText(*block) + " to " + name);
}

}  // namespace quor
