// SPDX-License-Identifier: MIT
// quor: the command line, the terminal, one run, and the report after the terminal is back.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/curses_terminal.h"
#include "core/cp437.h"
#include "core/stop.h"
#include "core/system_error.h"
#include "editor/command_line.h"
#include "editor/journal_command.h"
#include "editor/quorlin.h"
#include "editor/startup.h"
#include "features/compare/other_file.h"
#include "features/places/start_place.h"

namespace {

// Standard output or error as a stream, made only when a command prints: the
// stream library's own std::cout and its kin would be set up at every start
// of the editor, and cost it most of a megabyte.
class StdioBuffer : public std::streambuf {
 public:
  explicit StdioBuffer(std::FILE* file) : file_(file) {}

 protected:
  int overflow(int ch) override { return ch == traits_type::eof() ? 0 : std::fputc(ch, file_); }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    return static_cast<std::streamsize>(std::fwrite(bytes, 1, static_cast<size_t>(count), file_));
  }

 private:
  std::FILE* file_;
};

// A closed standard descriptor would be taken by the next open, the edited
// file's among them, and a diagnostic meant for standard error would then land
// in the file. Each is opened on /dev/null first; the lowest free number is the
// one that is closed, since those below it are open by then.
bool OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened != fd) return false;
  }
  return true;
}

// Screen texts reach standard error as glyphs, never as raw bytes.
void PrintReport(const std::string& report) {
  std::fprintf(stderr, "%s\n", quor::ScreenTextForLocale(report).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (!OpenClosedStandardDescriptors()) return 1;
  // Only what the program uses: the character set here, and the language of the
  // system's error texts before the first of them (UseMessageLanguage). Loading
  // every category of the locale costs memory for nothing.
  std::setlocale(LC_CTYPE, "");
  const quor::CommandLine line = quor::ParseCommandLine(argc, argv);
  // The commands without a terminal take the system's texts from layers that
  // cannot load their language themselves.
  if (line.Do != quor::CommandLine::Action::kRun) quor::UseMessageLanguage();
  switch (line.Do) {
    case quor::CommandLine::Action::kHelp:
      std::fputs(quor::HelpText().c_str(), stdout);
      return 0;
    case quor::CommandLine::Action::kVersion:
      std::printf("%s\n", quor::kVersionText.data());
      return 0;
    case quor::CommandLine::Action::kBadUsage:
      PrintReport(line.Error);
      std::fprintf(stderr, "%s\n", quor::kUsageLine.data());
      return quor::kBadUsageExitCode;
    case quor::CommandLine::Action::kHistory:
    case quor::CommandLine::Action::kRevert:
    case quor::CommandLine::Action::kPatch:
      if (line.Format != quor::PatchKind::kXxd && ::isatty(STDOUT_FILENO)) {
        // A binary patch on a terminal would be read as its control sequences.
        const bool ips = line.Format == quor::PatchKind::kIps;
        std::fprintf(stderr, "quor: %s patch is binary: send standard output to a file (> FILE.%s)\n",
                     ips ? "an IPS" : "a BPS", ips ? "ips" : "bps");
        return 1;
      }
      [[fallthrough]];
    case quor::CommandLine::Action::kMarkers:
    case quor::CommandLine::Action::kSet:
    case quor::CommandLine::Action::kApply: {
      StdioBuffer outBuffer(stdout), errBuffer(stderr);
      std::ostream out(&outBuffer), err(&errBuffer);
      return quor::RunJournalCommand(line, out, err);
    }
    case quor::CommandLine::Action::kRun:
      break;
  }
  // A place the file does not have is bad usage, said before anything is drawn.
  if (line.StartAt) {
    if (const quor::Refusal why = quor::StartPlaceRefusal(line.Argument, *line.StartAt)) {
      PrintReport("quor: --at=" + quor::ToScreenText(*line.StartAt) + ": " + *why);
      return quor::kBadUsageExitCode;
    }
  }
  // A file that is not there is said to be missing, terminal or not.
  if (!line.Argument.empty() && line.Argument.find_first_of("*?") == std::string::npos) {
    struct stat info;
    if (::stat(line.Argument.c_str(), &info) != 0) {
      const int error = errno;
      PrintReport("quor: Could not open " + quor::ToScreenText(line.Argument) + ": " +
                  quor::ToScreenText(quor::SystemErrorText(error)));
      return 1;
    }
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "quor: standard input and output must be a terminal\n");
    return 1;
  }
  // The file to compare with is opened before the screen, so that what is wrong
  // with it stays readable in the shell.
  quor::PageFile other;
  int64_t otherSize = 0;
  if (line.CompareWith) {
    if (const quor::Refusal complaint = quor::OpenOtherFile(*line.CompareWith, line.Argument, other, otherSize)) {
      PrintReport("quor: " + *complaint);
      return 1;
    }
  }
  std::string error;
  auto terminal = quor::CursesTerminal::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "quor: %s\n", error.c_str());
    return 1;
  }

  quor::Console console(*terminal);
  int exitCode = 0;
  std::string report;
  {
    quor::Quorlin run(console);
    run.Ed.State.ReadOnly = line.ReadOnly;
    run.Saves.Off = line.NoJournal;
    if (line.JournalLimit >= 0) run.Saves.UndoLimit = line.JournalLimit;
    run.Jumps.StartAt = line.StartAt;
    run.Jumps.Base = line.Base.value_or(0);
    if (line.CompareWith) run.Compare.Start(std::move(other), *line.CompareWith, otherSize);
    try {
      quor::RunQuorlin(run, line.Argument);
    } catch (const quor::ProgramStop& stop) {
      exitCode = stop.ExitCode;
      report = stop.Detail.empty() ? stop.Report : stop.Detail;
    } catch (const std::exception& e) {
      exitCode = 70;  // EX_SOFTWARE: a fault of the program itself
      report = std::string("Internal error: ") + e.what();
    }
  }
  terminal->Restore();
  // Standard error says whose message it is; the screen kept the design's words.
  if (!report.empty()) PrintReport("quor: " + report);
  return exitCode;
}
