// SPDX-License-Identifier: MIT
#include "pagefile/other_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "core/cp437.h"
#include "core/stop.h"
#include "pagefile/page_access.h"
#include "core/feature.h"
#include "core/text.h"

namespace quor {
namespace {

// Two names of one block device (a second device node, a link) are one file too.
bool SameFile(const struct stat& a, const struct stat& b) {
  // Two nodes of one device have inodes of their own, so the device number they name decides. A
  // device beside a regular file falls through to the inode test.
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
  if (::stat(name.c_str(), &named) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return " is no longer at its path: the one open is kept";
  } else if (SameFile(named, opened)) {
    // Empty here as well as after a successful open below: the caller tells the two apart by
    // whether fresh is open.
    return {};
  } else if (fresh.Open(name, PageFile::Access::kReadOnly) == 0) {
    return {};
  }
  // Reached when stat fails for another reason, such as a denied directory, and when the new file
  // at the name does not open.
  return " cannot be opened again: the one open is kept";
}

}  // namespace

std::string_view AgainstLabel(const EditorState& s) { return s.ReadOnly ? "VIEW ONLY - against " : "against "; }

std::string ComparedName(const EditorState& s) {
  // The label and the name share the title's width, so the longer view-only label leaves the name
  // less room.
  return DisplayName(s.OtherName, kTitleNoteWidth - AgainstLabel(s).size());
}

// Returns the message to refuse with, or an empty string on success, with other open and size set.
std::string OpenOtherFile(const std::string& name, const std::string& argument, PageFile& other, int64_t& size) {
  int error = other.Open(name, PageFile::Access::kReadOnly);
  if (error == 0) error = other.Length(size);
  if (error != 0) {
    const std::string reason = error == kNotEditableError ? "not a regular file or block device" : std::strerror(error);
    return "could not open " + ToScreenText(name) + " to compare with: " + ToScreenText(reason);
  }
  struct stat named, opened;
  // An argument that is empty or cannot be looked up is no failure here; there is just nothing to
  // compare identities with.
  if (argument.empty() || ::stat(argument.c_str(), &named) != 0) return {};
  if (!S_ISREG(named.st_mode) && !S_ISBLK(named.st_mode)) return {};
  // Asks the descriptor, not the name, so the answer is about the file really opened.
  if (::fstat(other.Descriptor(), &opened) != 0 || !SameFile(named, opened)) return {};
  return SameFileText(argument, name);
}

void StartComparing(Editor& ed, PageFile other, const std::string& name, int64_t size) {
  auto& s = ed.State;
  ed.Other = std::move(other);
  s.Comparing = true;
  s.OtherName = name;
  s.OtherSize = size;
  // No bytes of the other file are held until ReadOtherPage fills a page.
  s.OtherLength = 0;
}

void RefuseTheSameFile(Editor& ed) {
  const auto& s = ed.State;
  if (!s.Comparing) return;
  struct stat file, other;
  // Both files must be open by now; if either status fails, the comparison goes on unrefused.
  if (::fstat(ed.File.Descriptor(), &file) != 0 || ::fstat(ed.Other.Descriptor(), &other) != 0) return;
  if (!SameFile(file, other)) return;
  // The screen's line may cut the names; standard error keeps them whole.
  const std::string text = SameFileText(s.FileName, s.OtherName);
  FatalError(text, kCouldNotOpenExitCode, text);
}

// True when the compared file was replaced or its size changed, so bytes read earlier may be
// stale. news is set only when there is something new to tell.
bool LookAtOtherFile(Editor& ed, std::string& news) {
  auto& s = ed.State;
  // News held back earlier goes out first, once no notice is waiting; the exchange empties the
  // slot so it is told once.
  if (!s.OtherNews.empty() && !ed.Ui.NoticeWaiting()) SayOfOtherFile(ed, std::exchange(s.OtherNews, {}));
  struct stat opened;
  if (::fstat(ed.Other.Descriptor(), &opened) != 0) RuntimeErrorStop(errno, "status of the compared file");
  PageFile fresh;
  const std::string trouble = LookAtName(s.OtherName, opened, fresh);
  const bool replaced = fresh.IsOpen();
  if (replaced) ed.Other = std::move(fresh);
  int64_t size = 0;
  if (const int error = ed.Other.Length(size); error != 0) {
    RuntimeErrorStop(error, "length of the compared file");
  }
  const bool resized = size != s.OtherSize;
  s.OtherSize = size;
  // One message at most: replacement outranks trouble, and trouble outranks a new size. Trouble
  // already told is not repeated, which lets a size change through.
  if (replaced) {
    news = ComparedName(s) + " was replaced on disk: now " + Bytes(size);
  } else if (!trouble.empty() && trouble != s.OtherTrouble) {
    news = ComparedName(s) + trouble;
  } else if (resized) {
    news = ComparedName(s) + " changed on disk: now " + Bytes(size);
  }
  // Stored even when empty, so trouble that clears and comes back is told again.
  s.OtherTrouble = trouble;
  return replaced || resized;
}

void SayOfOtherFile(Editor& ed, std::string news) {
  if (news.empty()) return;
  if (ed.Ui.NoticeWaiting()) {
    // There is one slot: later news overwrites what was still held.
    ed.State.OtherNews = std::move(news);
  } else {
    ed.Ui.Notice(std::move(news));
  }
  ed.State.Redraw = true;
}

void ReadOtherPage(Editor& ed, int64_t page) {
  auto& s = ed.State;
  // With a size of two pages and 10 bytes, page 2 wants 10 bytes; page 3 comes out negative and is
  // clamped to 0, so nothing is read.
  const int64_t left = s.OtherSize - page * PAGE_SIZE;
  const int wanted = static_cast<int>(std::clamp<int64_t>(left, 0, PAGE_SIZE));
  int got = 0;
  if (wanted > 0) {
    const int error = ed.Other.ReadPage(page, s.OtherPage, wanted, got);
    // Marks drawn from bytes that could not be read would be a lie.
    if (error != 0) RuntimeErrorStop(error, PagePlace("read", page) + " of the compared file");
  }
  // The count really read, which bounds the valid bytes in OtherPage.
  s.OtherLength = static_cast<int16_t>(got);
}

void LoadOtherPage(Editor& ed, int64_t page) {
  std::string news;
  // Must come before the read: it may swap ed.Other and it updates OtherSize, from which
  // ReadOtherPage works out how much to read.
  LookAtOtherFile(ed, news);
  SayOfOtherFile(ed, std::move(news));
  ReadOtherPage(ed, page);
}

}  // namespace quor
