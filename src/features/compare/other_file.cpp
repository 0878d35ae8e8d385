// SPDX-License-Identifier: MIT
#include "features/compare/other_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "core/cp437.h"
#include "core/feature.h"
#include "core/stop.h"
#include "core/system_error.h"
#include "core/text.h"
#include "pagefile/page_access.h"

namespace quor {
namespace {

// Two names of one block device (a second device node, a link) are one file too.
bool SameFile(const struct stat& a, const struct stat& b) {
  // Two device nodes have inodes of their own even when they lead to one disk, so st_rdev, the
  // device they stand for, is compared. A device beside a regular file falls through to the inode
  // test.
  if (S_ISBLK(a.st_mode) && S_ISBLK(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string SameFileText(const std::string& file, const std::string& other) {
  return ToScreenText(file) + " and " + ToScreenText(other) + " are the same file: nothing to compare";
}

std::string Bytes(int64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// What keeps the name from naming a file to compare with, or "" when it names
// the file open; a file now at the name is opened into `fresh`.
std::string LookAtName(const std::string& name, const struct stat& opened, PageFile& fresh) {
  struct stat named;
  // stat follows links, so a link that now leads elsewhere counts as another file at the name.
  if (::stat(name.c_str(), &named) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return " is no longer at its path: the one open is kept";
  } else if (SameFile(named, opened)) {
    // Both empty results mean no trouble; LookAt tells them apart by whether `fresh` is open.
    return {};
  } else if (fresh.Open(name, PageFile::Access::kReadOnly) == 0) {
    return {};
  }
  // Reached when stat fails for another reason, such as a directory that may not be searched, or
  // when the new file does not open.
  return " cannot be opened again: the one open is kept";
}

}  // namespace

std::string_view AgainstLabel(bool readOnly) { return readOnly ? "VIEW ONLY - against " : "against "; }

Refusal OpenOtherFile(const std::string& name, const std::string& argument, PageFile& other, int64_t& size) {
  int error = other.Open(name, PageFile::Access::kReadOnly);
  if (error == 0) error = other.Length(size);
  if (error != 0) {
    const std::string reason = error == kNotEditableError ? "not a regular file or block device" : SystemErrorText(error);
    return "could not open " + ToScreenText(name) + " to compare with: " + ToScreenText(reason);
  }
  struct stat named, opened;
  if (argument.empty() || ::stat(argument.c_str(), &named) != 0) return std::nullopt;
  if (!S_ISREG(named.st_mode) && !S_ISBLK(named.st_mode)) return std::nullopt;
  // The open descriptor is asked, not the name, so the file compared is the one really opened. A
  // status that cannot be had is no refusal.
  if (::fstat(other.Descriptor(), &opened) != 0 || !SameFile(named, opened)) return std::nullopt;
  return SameFileText(argument, name);
}

OtherFile::OtherFile(PageFile file, std::string name, int64_t size)
    : file_(std::move(file)), name_(std::move(name)), size_(size) {}

std::string OtherFile::ShownName(bool readOnly) const {
  // The label takes its columns first: "against " leaves 8 fewer for the name, the view-only label
  // 20 fewer.
  return DisplayName(name_, kTitleNoteWidth - AgainstLabel(readOnly).size());
}

void OtherFile::RefuseTheSameFile(const Editor& ed) const {
  struct stat file, other;
  if (::fstat(ed.File.Descriptor(), &file) != 0 || ::fstat(file_.Descriptor(), &other) != 0) return;
  if (!SameFile(file, other)) return;
  // The screen's line may cut the names; standard error keeps them whole.
  const std::string text = SameFileText(ed.State.FileName, name_);
  FatalError(text, kCouldNotOpenExitCode, text);
}

bool OtherFile::LookAt(Editor& ed, std::string& news) {
  // Held news goes out before this look makes any of its own; the exchange empties news_, so it is
  // said once.
  if (!news_.empty() && !ed.Ui.NoticeWaiting()) Say(ed, std::exchange(news_, {}));
  struct stat opened;
  if (::fstat(file_.Descriptor(), &opened) != 0) RuntimeErrorStop(errno, "status of the compared file");
  PageFile fresh;
  const std::string trouble = LookAtName(name_, opened, fresh);
  const bool replaced = fresh.IsOpen();
  // Taken over before the length is asked, so that size_ belongs to the file now open.
  if (replaced) file_ = std::move(fresh);
  int64_t size = 0;
  if (const int error = file_.Length(size); error != 0) RuntimeErrorStop(error, "length of the compared file");
  const bool resized = size != size_;
  size_ = size;
  const std::string shown = ShownName(ed.State.ReadOnly);
  // One message a look: a replacement outranks a problem with the name, which outranks a new
  // length. The result still reports a new length that was not said.
  if (replaced) {
    news = shown + " was replaced on disk: now " + Bytes(size);
  } else if (!trouble.empty() && trouble != trouble_) {
    news = shown + trouble;
  } else if (resized) {
    news = shown + " changed on disk: now " + Bytes(size);
  }
  // Stored at every look, so a name that works again clears it and the same trouble later is news
  // again.
  trouble_ = trouble;
  return replaced || resized;
}

void OtherFile::Say(Editor& ed, std::string news) {
  if (news.empty()) return;
  if (ed.Ui.NoticeWaiting()) {
    // Only one piece of news is held: a later one takes the place of an earlier one still waiting.
    news_ = std::move(news);
  } else {
    ed.Ui.Notice(std::move(news));
  }
  ed.State.Redraw = true;
}

void OtherFile::ReadPage(int64_t page) {
  // Negative for a page wholly past this file's end; the clamp makes that 0, nothing is read, and
  // with Length() 0 each byte of the page counts as differing.
  const int64_t left = size_ - page * PAGE_SIZE;
  const int wanted = static_cast<int>(std::clamp<int64_t>(left, 0, PAGE_SIZE));
  int got = 0;
  if (wanted > 0) {
    const int error = file_.ReadPage(page, page_, wanted, got);
    // Marks drawn from bytes that could not be read would be a lie.
    if (error != 0) RuntimeErrorStop(error, PagePlace("read", page) + " of the compared file");
  }
  length_ = static_cast<int16_t>(got);
}

void OtherFile::Load(Editor& ed, int64_t page) {
  std::string news;
  // The look comes first because it may change both file_ and size_, which ReadPage reads from and
  // is bounded by.
  LookAt(ed, news);
  Say(ed, std::move(news));
  ReadPage(page);
}

}  // namespace quor
