// The block path of both searches on what the walk through the pages never sees
// apart: the memory of the block.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/stop.h"
#include "editor/backward_search.h"
#include "editor/search.h"
#include "search_support.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using namespace search_test;
using test::TempDir;

int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// Notes the process's resident memory each time the search looks for typed keys.
class MeasuringTerminal : public test::ScriptTerminal {
 public:
  std::optional<PcKey> PollKey() override {
    during = std::max(during, ResidentBytes());
    return ScriptTerminal::PollKey();
  }
  int64_t during = 0;
};

TEST(BlockSearch, TheBlockGoesBackToTheSystemWhenTheSearchEnds) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", Dots(4 << 20, {}));
  for (const bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "backward" : "forward");
    MeasuringTerminal term;
    Console con{term};
    Editor ed{con};
    OpenEditFile(ed, path);
    GoToPage(ed, backward ? ed.State.LastPage : 0);
    ed.State.SearchText = "absent";
    if (backward) {
      SearchBackward(ed);
    } else {
      SearchNext(ed);
    }
    const int64_t after = ResidentBytes();
    EXPECT_GT(term.during, 0);
    EXPECT_LT(after, term.during - (512 << 10)) << "the 1 MiB block is still held";
  }
}

}  // namespace
}  // namespace quor
