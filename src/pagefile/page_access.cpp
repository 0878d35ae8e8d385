// SPDX-License-Identifier: MIT
#include "pagefile/page_access.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/cp437.h"
#include "core/feature.h"
#include "core/stop.h"
#include "core/system_error.h"
#include "pagefile/device_use.h"
#include "pagefile/save_offer.h"

namespace quor {

namespace {

// The screen keeps its one-line message; standard error, which outlives the
// screen, also says why, and whether viewing the file would work.
[[noreturn]] void CouldNotOpen(Editor& ed, const std::string& name, int error) {
  std::string detail = "Could not open " + name + ": ";
  detail += error == kNotEditableError ? "not a regular file or block device" : SystemErrorText(error);
  if (!ed.State.ReadOnly && PageFile().Open(name, PageFile::Access::kReadOnly) == 0) {
    detail += " (quor -r views it)";
  }
  FatalError("Could not open " + ToScreenText(name), kCouldNotOpenExitCode, ToScreenText(detail));
}

// Errors of an open for writing that an open for reading may not have.
bool WriteRefused(int error) { return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY; }

// A file that can be read but not written, or a device set read-only, is
// opened for viewing, and the user told why, before any edit can be lost.
void OpenViewOnly(Editor& ed, const std::string& name, const std::string& why) {
  if (const int error = ed.File.Open(name, PageFile::Access::kReadOnly); error != 0) CouldNotOpen(ed, name, error);
  ed.State.ReadOnly = true;
  ed.Ui.Notice("Opened for viewing only: " + why + ".");
}

}  // namespace

void OpenEditFile(Editor& ed, const std::string& name) {
  auto& s = ed.State;
  const auto access = s.ReadOnly ? PageFile::Access::kReadOnly : PageFile::Access::kReadWrite;
  const int openError = ed.File.Open(name, access);
  if (openError != 0 && !s.ReadOnly && WriteRefused(openError) &&
      PageFile().Open(name, PageFile::Access::kReadOnly) == 0) {
    OpenViewOnly(ed, name, "it cannot be written (" + ToScreenText(SystemErrorText(openError)) + ")");
  } else if (openError != 0) {
    CouldNotOpen(ed, name, openError);
  } else if (!s.ReadOnly && ReadOnlyDevice(ed.File)) {
    OpenViewOnly(ed, name, "the device is read-only");
  }
  const int error = ed.File.Length(s.FileSize);
  if (error != 0) RuntimeErrorStop(error, "length of the file");
  s.LastPage = (s.FileSize - 1) / PAGE_SIZE;
  TellFileOpened(ed, name);
}

int16_t PageLengthOf(int64_t fileSize, int64_t page) {
  if (PAGE_SIZE * page + PAGE_SIZE <= fileSize) return PAGE_SIZE;
  const int64_t length = ((fileSize - 1) % PAGE_SIZE) + 1;
  return static_cast<int16_t>(length < 0 ? 0 : length);
}

bool GoToPage(Editor& ed, int64_t page) {
  auto& s = ed.State;
  if (page == s.LoadedPage) return true;
  if (OfferSave(ed) != SaveOutcome::kGoOn) return false;
  if (page < 0) return false;
  const int16_t wanted = PageLengthOf(s.FileSize, page);
  int got = 0;
  const int error = ed.File.ReadPage(page, s.PageBuffer, wanted, got);
  // Stop before the bytes of the page held so far could be shown or saved as these.
  if (error != 0) RuntimeErrorStop(error, PagePlace("read", page));
  // Bytes the file no longer has are shaded like those past its end: nothing
  // else may stand in for them.
  if (got < wanted) ed.Ui.Notice("The file has shrunk on disk: this page shows what is left of it.");
  s.DiskPage = s.PageBuffer;
  s.CurrentPage = page;
  s.PageLength = static_cast<int16_t>(got);
  s.PreviousColumn = 0;
  s.PreviousRow = 0;
  s.LoadedPage = page;
  TellPageLoaded(ed, page);
  return true;
}

void ReloadPage(Editor& ed) {
  auto& s = ed.State;
  const int64_t page = s.LoadedPage;
  if (page < 0) return;
  s.PageBuffer = s.DiskPage;
  s.LoadedPage = -1;
  GoToPage(ed, page);
}

bool OfferLastSave(Editor& ed) { return OfferSave(ed) != SaveOutcome::kRefused; }

}  // namespace quor
