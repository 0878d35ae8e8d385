// quor: the command line, the terminal, one run, and the report after the terminal is back.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "console/curses_terminal.h"
#include "console/stop.h"
#include "editor/startup.h"
#include "screen/help_text.h"

namespace {

constexpr std::string_view kUsage = "Usage: QUOR <filename>";
constexpr std::string_view kVersion = "Quorlin 1.02";

void PrintHelp() {
  std::printf("%s\n\n", kUsage.data());
  std::printf("Edits a file in place, one page of 128 bytes at a time. Without a file name,\n"
              "or with a directory or a pattern such as '*.bin', a file browser opens.\n\n");
  for (const auto line : quor::kHelpLines) std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  std::printf("\n   Alt-1 .. Alt-0 work as F1 .. F10 where the terminal keeps function keys.\n");
}

// Screen texts reach standard error as glyphs, never as raw bytes.
void PrintReport(const std::string& report) {
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::string text = quor::ScreenTextToUtf8(report);
  if (!utf8) {
    text.clear();
    for (char c : report) text.push_back(static_cast<unsigned char>(c) < 128 ? c : '?');
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string argument;
  if (argc > 1) {
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
      PrintHelp();
      return 0;
    }
    if (first == "--version") {
      std::printf("%s\n", kVersion.data());
      return 0;
    }
    if (first == "--") {
      if (argc > 2) argument = argv[2];
    } else {
      argument = first;
    }
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "quor: standard input and output must be a terminal\n");
    return 1;
  }
  std::setlocale(LC_ALL, "");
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
    quor::Editor editor(console);
    try {
      quor::RunQuorlin(editor, argument);
    } catch (const quor::ProgramStop& stop) {
      exitCode = stop.ExitCode;
      report = stop.Report;
    } catch (const std::exception& e) {
      exitCode = 70;  // EX_SOFTWARE: a fault of the program itself
      report = std::string("Internal error: ") + e.what();
    }
  }
  terminal->Restore();
  if (!report.empty()) PrintReport(report);
  return exitCode;
}
