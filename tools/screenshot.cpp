// SPDX-License-Identifier: MIT
// Runs the real program on a file with a key script, as the tests do, and
// writes the screen it shows when the keys have run out as an SVG picture.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "screen_svg.h"
#include "support/session.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: quor_screenshot FILE KEYS OUT.svg\n";
    return 2;
  }
  quor::test::Session run(argv[2]);
  const quor::test::Outcome outcome = run.Run(argv[1]);
  if (!outcome.ScriptRanOut) {
    // The picture is of the program waiting for its next key, not of an ending.
    std::cerr << "quor_screenshot: the program ended before the keys ran out";
    if (outcome.Stopped) std::cerr << ": " << outcome.Report;
    std::cerr << "\n";
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << quor::ScreenToSvg(run.Con.Cells());
  out.close();
  if (!out) {
    std::cerr << "quor_screenshot: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
