// SPDX-License-Identifier: MIT
// Random key streams with fixed seeds through the real editor and browser. Whatever
// is typed, the program never changes the file's length (not even after another
// program has cut it short), its bytes change only through a save that was
// answered with Y, and the program neither crashes nor stops with an error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "features/journal/journal_store.h"
#include "support/fault_injection.h"
#include "support/in_child.h"
#include "support/key_script.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::FaultPlan;
using test::Session;

struct WeightedKey {
  const char* Name;
  unsigned Weight;
};

// Every editor and browser key, with more weight on those that edit, move
// between pages and answer questions, so that saves happen often.
constexpr WeightedKey kKeys[] = {
    {"Right", 8},    {"Left", 5},     {"Up", 5},     {"Down", 8},      {"PgDn", 8},     {"PgUp", 5},
    {"Home", 2},     {"End", 2},      {"Ctrl-Home", 2}, {"Ctrl-End", 2}, {"F1", 1},      {"F2", 3},
    {"F3", 2},       {"F4", 2},       {"F5", 2},     {"F6", 2},        {"F7", 2},       {"F8", 2},
    {"F9", 2},       {"F10", 1},      {"Esc", 2},    {"Enter", 4},     {"Backspace", 2}, {"Tab", 1},
    {"Ctrl-P", 1},   {"Ins", 1},      {"Del", 1},    {"F11", 1},       {"Ctrl-Right", 1}, {"y", 10},
    {"Y", 3},        {"n", 3},        {"0", 3},      {"1", 3},         {"4", 3},        {"9", 2},
    {"A", 3},        {"f", 3},        {"x", 1},      {".", 1},         {"*", 1},        {"Space", 1},
    {"#200", 1},     {"#7", 1},       {"é", 1},
};

// With --compare, the walk to the differences, which leaves pages as often as PgDn.
constexpr WeightedKey kCompareKeys[] = {{"Ctrl-N", 8}, {"Ctrl-R", 6}};

std::string RandomScript(uint32_t seed, int length, bool comparing = false) {
  std::mt19937 random(seed);  // its sequence is fixed by the standard, so every run types the same
  std::vector<WeightedKey> keys(std::begin(kKeys), std::end(kKeys));
  if (comparing) keys.insert(keys.end(), std::begin(kCompareKeys), std::end(kCompareKeys));
  unsigned total = 0;
  for (const auto& key : keys) total += key.Weight;
  std::string script;
  for (int k = 0; k < length; ++k) {
    unsigned pick = static_cast<unsigned>(random() % total);
    for (const auto& key : keys) {
      if (pick < key.Weight) {
        script += std::string(key.Name) + " ";
        break;
      }
      pick -= key.Weight;
    }
  }
  return script;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The folder that the journals are written in, as the program finds it.
std::string JournalFolderNow() {
  std::string problem;
  return JournalFolder(problem);
}

// Whether the descriptor's file lies in folder.
bool IsIn(int fd, const std::string& folder) {
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  return n > 0 && std::string(target, static_cast<size_t>(n)).rfind(folder + "/", 0) == 0;
}

// Files by path, as the saves seen so far have made them.
class Invariants {
 public:
  // Without journals where the browser could reach them and edit them like any file.
  explicit Invariants(bool journal = true) : journal_(journal) {}

  void Add(const std::string& path) { files_[path] = test::ReadAll(path); }

  // One run of the program with the script; "" when every invariant held. With
  // cutAt, another program cuts the file to half its length before that key;
  // with other, the run compares with that file.
  std::string Run(const std::string& script, const std::string& argument, int cutAt = 0,
                  const std::string& other = "") {
    Session run(script);
    run.Q.Saves.Off = !journal_;
    const std::string journals = JournalFolderNow();
    if (!other.empty()) {
      const std::string complaint = run.CompareWith(other, argument);
      if (!complaint.empty()) return complaint;
    }
    if (cutAt > 0) {
      run.Term.Before(cutAt, [this, argument] {
        std::string& bytes = files_.at(argument);
        bytes.resize(bytes.size() / 2);
        if (::truncate(argument.c_str(), static_cast<off_t>(bytes.size())) != 0) bytes = "truncate failed";
      });
    }
    const auto keys = test::ParseKeyScript(script);
    std::string failure;
    FaultPlan watch;
    watch.WatchWrites([&](int fd, const void* data, size_t count, off_t offset) {
      if (!failure.empty()) return;  // the first fault is the one to read
      // Records of saves go to the journal; nothing else may be written anywhere.
      if (fd != run.Ed.File.Descriptor()) {
        if (!journal_ || !IsIn(fd, journals)) failure += "a write outside the file and its journal; ";
        return;
      }
      const size_t typed = keys.size() - run.Term.KeysLeft();
      const PcKey last = typed > 0 ? keys[typed - 1] : PcKey{};
      const std::string question = run.Row(23, 3, 80);
      const bool answeredYes = (last.Code == 'y' || last.Code == 'Y') &&
                               (StartsWith(question, "Save changes? Y/N:") ||
                                StartsWith(question, "The page was changed on disk. Overwrite it? Y/N:"));
      auto file = files_.find(run.Ed.State.FileName);
      if (!answeredYes) failure += "a write without a yes to the save question; ";
      if (file == files_.end()) return void(failure += "a write into " + run.Ed.State.FileName + "; ");
      if (offset % PAGE_SIZE != 0 || static_cast<size_t>(offset) + count > file->second.size()) {
        failure += "a write at " + std::to_string(offset) + " of " + std::to_string(count) + " bytes; ";
        return;
      }
      file->second.replace(static_cast<size_t>(offset), count, static_cast<const char*>(data), count);
      ++saves_;
    });
    const auto out = run.Run(argument);
    if (out.Stopped && out.Report != "Usage: QUOR <filename>") failure += "stopped: " + out.Report + "; ";
    for (const auto& [path, expected] : files_) {
      if (test::ReadAll(path) != expected) failure += path + " holds bytes no save put there; ";
    }
    return failure;
  }
  // Saves seen, so that a stream that never saved cannot pass for one that saved well.
  int Saves() const { return saves_; }

 private:
  std::map<std::string, std::string> files_;
  int saves_ = 0;
  bool journal_;
};

constexpr int kScriptLength = 400;

TEST(KeyStreamFuzz, TheEditorChangesOnlyWhatWasSaved) {
  test::TempDir dir;
  Invariants invariants;
  constexpr size_t kSizes[] = {0, 1, 127, 128, 129, 4096};
  for (const size_t size : kSizes) invariants.Add(dir.Write("f" + std::to_string(size) + ".bin", test::CountingBytes(size)));
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    for (const size_t size : kSizes) {
      const std::string script = RandomScript(seed, kScriptLength);
      std::string path = dir.PathOf("f" + std::to_string(size) + ".bin");
      int cutAt = 0;
      if (seed % 3 == 0) {
        // Another program cuts a fresh copy short while it is open.
        path = dir.Write("cut.bin", test::CountingBytes(size));
        invariants.Add(path);
        cutAt = 40;
      }
      const std::string failure = invariants.Run(script, path, cutAt);
      ASSERT_EQ(failure, "") << path << ", seed " << seed << ": " << script;
    }
  }
  EXPECT_GT(invariants.Saves(), 100) << invariants.Saves();
}

// The same with --compare, against files longer, shorter and of the same length
// that differ here and there: the walk to the differences crosses pages through
// the same save question, and the file compared with never changes.
TEST(KeyStreamFuzz, ComparingChangesOnlyWhatWasSaved) {
  test::TempDir dir;
  Invariants invariants;
  constexpr size_t kSizes[] = {0, 1, 129, 4096};
  for (const size_t size : kSizes) invariants.Add(dir.Write("f" + std::to_string(size) + ".bin", test::CountingBytes(size)));
  std::vector<std::string> others;
  for (const size_t size : {size_t{0}, size_t{100}, size_t{4096}, size_t{5000}}) {
    std::string bytes = test::CountingBytes(size);
    for (size_t at = 7; at < size; at += 331) bytes[at] = 'x';
    others.push_back(dir.Write("o" + std::to_string(size) + ".bin", bytes));
    invariants.Add(others.back());
  }
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (const size_t size : kSizes) {
      const std::string script = RandomScript(2000 + seed, kScriptLength, true);
      const std::string path = dir.PathOf("f" + std::to_string(size) + ".bin");
      const std::string& other = others[(seed + size) % others.size()];
      const std::string failure = invariants.Run(script, path, 0, other);
      ASSERT_EQ(failure, "") << path << " against " << other << ", seed " << 2000 + seed << ": " << script;
    }
  }
  EXPECT_GT(invariants.Saves(), 40) << invariants.Saves();
}

// The browser can reach the whole tree, so it runs in a child whose root is the
// fixture: whatever it picks and saves is one of these files.
TEST(KeyStreamFuzz, TheBrowserAndTheEditorChangeOnlyWhatWasSaved) {
  test::TempDir dir;
  for (const size_t size : {0, 1, 127, 128, 129, 4096}) {
    dir.Write("f" + std::to_string(size) + ".bin", test::CountingBytes(size));
  }
  ASSERT_EQ(::mkdir(dir.PathOf("sub").c_str(), 0755), 0);
  dir.Write("sub/g.bin", test::CountingBytes(300));
  const auto verdict = test::InChild(test::RootAt(dir.Path()), [] {
    Invariants invariants(false);
    for (const char* path : {"/f0.bin", "/f1.bin", "/f127.bin", "/f128.bin", "/f129.bin", "/f4096.bin", "/sub/g.bin"}) {
      invariants.Add(path);
    }
    const char* const arguments[] = {"", "/", "/*.bin", "/sub"};
    for (uint32_t seed = 1; seed <= 150; ++seed) {
      const std::string script = RandomScript(1000 + seed, kScriptLength);
      const std::string failure = invariants.Run(script, arguments[seed % 4]);
      if (!failure.empty()) return "seed " + std::to_string(1000 + seed) + ": " + failure + "\n" + script;
    }
    return invariants.Saves() > 10 ? std::string() : "only " + std::to_string(invariants.Saves()) + " saves";
  });
  if (!verdict) GTEST_SKIP() << "no chroot here (it needs root), and the browser must not reach real files";
  EXPECT_EQ(*verdict, "");
}

}  // namespace
}  // namespace quor
