// SPDX-License-Identifier: MIT
// Replace's count and replace-all against the search, on a 1 GiB file of
// random bytes in the page cache with 1,000 matches of an 8-byte text spread
// evenly over it, without a journal (--no-journal):
// - the search with no match through the whole file (F8's block search);
// - the count of the matches from the start (A's question, Ctrl-Q L's count);
// - replace-all from the first match: the count, the write's question
//   answered Y, and the write of its matches (made durable with fdatasync),
//   whole and the write alone.
// Rounds are interleaved; each replace-all turns the text into another and
// the next one back, so that every round finds its 1,000. Each figure is the
// minimum and the median of its rounds, and its ratio to the search's.
//
//   quor_replace_bench [--rounds N]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "console/console.h"
#include "core/editor.h"
#include "editor/quorlin.h"
#include "features/replace/match_count.h"
#include "features/replace/replace_all.h"
#include "pagefile/page_access.h"
#include "search/block_search.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kSize = int64_t{1} << 30;
constexpr int kMatches = 1000;
const std::string kText = "\x01QUORLN\x02", kOther = "\x01quorln\x02", kAbsent = "\x03NOWHERE";

// Answers every question with Y, noting when, and shows nothing.
class YesTerminal : public quor::Terminal {
 public:
  void Present(const quor::ScreenCells&, quor::RowMarks, int, int) override {}
  std::optional<quor::PcKey> WaitKey() override {
    Answered = Clock::now();
    return quor::PcKey{'Y', 0};
  }
  std::optional<quor::PcKey> PollKey() override { return std::nullopt; }
  void Beep() override {}
  Clock::time_point Answered;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Figures {
  std::vector<double> rounds;
  double Min() const { return *std::min_element(rounds.begin(), rounds.end()); }
  double Median() const {
    std::vector<double> sorted = rounds;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

void MakeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) throw std::runtime_error("cannot make " + path);
  uint64_t seed = 28;
  bench::WriteRandom(fd, 0, kSize, seed);
  for (int k = 0; k < kMatches; ++k) {
    const int64_t at = (kSize / kMatches) * k + 4099;
    bench::WriteAll(fd, kText.data(), kText.size(), at);
  }
  ::close(fd);
}

// Reads the file once, so that it is in the page cache.
void Warm(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<char> buffer(size_t{1} << 20);
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
}

template <typename Work>
double Timed(const Work& work) {
  const auto began = Clock::now();
  work();
  return Seconds(Clock::now() - began);
}

void Run(const std::string& dir, int rounds) {
  const std::string path = dir + "/big.bin";
  MakeFile(path);
  Warm(path);
  YesTerminal term;
  quor::Console con(term);
  quor::Quorlin q(con);
  quor::Editor& ed = q.Ed;
  q.Saves.Off = true;
  ed.State.FileName = path;
  quor::OpenEditFile(ed, path);
  quor::GoToPage(ed, 0);
  Figures search, count, write, all;
  bool forth = true;
  for (int round = 0; round < rounds; ++round) {
    ed.State.SearchText = kAbsent;
    ed.State.SearchAnyByte.clear();
    search.rounds.push_back(Timed([&] {
      if (quor::FindForwardFrom(ed, 0).End != quor::SearchEnd::kNotFound) throw std::runtime_error("found");
    }));
    const std::string& from = forth ? kText : kOther;
    const std::string& with = forth ? kOther : kText;
    count.rounds.push_back(Timed([&] {
      if (quor::CountMatches(ed, quor::SearchPattern(from, {}), 0, 0).Count != kMatches) throw std::runtime_error("count");
    }));
    const quor::ReplaceTexts texts{from, {}, with, {}, false};
    all.rounds.push_back(Timed([&] {
      const quor::AllReplaced done = quor::ReplaceAllFrom(ed, texts, 0);
      if (done.What != quor::AllReplaced::Kind::kWritten || done.Replaced != kMatches) {
        throw std::runtime_error("replace: " + q.Ui.PendingNotice());
      }
      write.rounds.push_back(Seconds(Clock::now() - term.Answered));
    }));
    forth = !forth;
  }
  std::printf("1 GiB in the page cache, %d matches, %d rounds (min / median, s)\n", kMatches, rounds);
  const auto line = [&](const char* what, const Figures& f) {
    std::printf("  %-34s %7.3f %7.3f   %.2f x the search\n", what, f.Min(), f.Median(), f.Median() / search.Median());
  };
  line("search, no match", search);
  line("count (A's question, Ctrl-Q L)", count);
  line("replace-all's write, after its Y", write);
  line("replace-all whole: count, Y, write", all);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--rounds") == 0 && k + 1 < argc) rounds = std::max(1, std::atoi(argv[++k]));
  }
  return bench::InTemporaryFolder([rounds](const std::string& dir) { Run(dir, rounds); });
}
