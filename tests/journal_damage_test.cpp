// SPDX-License-Identifier: MIT
// A journal that holds what no save can have written is damaged: the commands
// say where and change nothing. Bytes that hold no record are passed over and
// counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>

#include "features/journal/journal_commands.h"
#include "features/journal/journal_store.h"
#include "journal_support.h"
#include "support/scoped_env.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Printed;
using test::TempDir;

// A 300-byte file with one save of byte 0 (#1), and journals of the test's own.
class Damaged : public test::JournalledFile {
 protected:
  void SetUp() override {
    // Types 41 over byte 0, leaves the page and confirms the save, which makes record #1.
    test::Session run("4 1 PgDn y");
    run.Run(path);
    ASSERT_EQ(ReadJournal(path).Records.size(), 1u);
  }
  void Append(std::string_view bytes) const {
    // The stream is a temporary, so it is closed and its bytes are in the journal by the end of
    // the statement.
    std::ofstream(Journal(), std::ios::binary | std::ios::app) << bytes;
  }
};

struct BadOffset {
  const char* Name;
  int64_t Offset;
  size_t Count;
  // The reason expected between the parentheses of the message.
  const char* Why;
};
void PrintTo(const BadOffset& c, std::ostream* os) { *os << c.Name; }

class BadOffsets : public Damaged, public ::testing::WithParamInterface<BadOffset> {};

// An intact record (its checksum holds) at an offset no page has.
TEST_P(BadOffsets, EveryCommandSaysWhereAndChangesNothing) {
  const BadOffset& c = GetParam();
  JournalRecord bad;
  bad.Path = path;
  bad.FileSize = 300;
  bad.Offset = c.Offset;
  bad.Before.assign(c.Count, 0x00);
  bad.After.assign(c.Count, 0x41);
  // Going through the store gives the record a valid checksum, so only its offset can be the
  // reason for the refusal. The call also fills in the sequence number, 2 after the save made in
  // SetUp.
  ASSERT_EQ(AppendRecord(bad), std::nullopt);
  ASSERT_EQ(bad.Sequence, 2u);
  const std::string file = test::ReadAll(path);
  // Both snapshots are taken with the bad record already in place.
  const std::string journal = test::ReadAll(Journal());

  // The list is built before the loop starts, so the three commands have all run by the first
  // check.
  for (const auto& [name, printed] : {std::pair{"--history", test::Ran(PrintHistory, path)},
                                      std::pair{"--patch", test::Ran(PrintPatch, path)},
                                      std::pair{"--revert", test::Reverted(path)}}) {
    EXPECT_EQ(printed.ExitCode, 1) << name;
    EXPECT_EQ(printed.Out, "") << name;
    EXPECT_EQ(printed.Err, "quor: the journal of " + path + " is damaged at record #2 (" + c.Why + "): " +
                               Journal() + "\n")
        << name;
  }
  EXPECT_EQ(test::ReadAll(path), file);
  EXPECT_EQ(test::ReadAll(Journal()), journal);
}

constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();

// 8 and -8 are not multiples of 128; -128 is one but is negative. The largest value leaves a
// remainder of 127. Taking 127 off gives a proper page start, but with 128 bytes the end would be
// 2 to the power of 63, one more than int64_t can hold.
INSTANTIATE_TEST_SUITE_P(
    Offsets, BadOffsets,
    ::testing::Values(BadOffset{"InsideAPage", 8, 3, "its offset 8 is not that of a page"},
                      BadOffset{"Negative", -8, 3, "its offset -8 is not that of a page"},
                      BadOffset{"NegativePage", -128, 1, "its offset -128 is not that of a page"},
                      BadOffset{"TheLargest", kLargest, 1, "its offset 9223372036854775807 is not that of a page"},
                      BadOffset{"ItsBytesPastTheLargest", kLargest - 127, 128,
                                "its 128 bytes at 9223372036854775680 run past the largest offset"}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

TEST_F(Damaged, BytesBetweenRecordsArePassedOverAndCounted) {
  // Seven bytes land between record #1 and the save that follows. That save still becomes #2, both
  // records are listed, and the count in the last line is the length of this text.
  Append("garbage");
  test::Session run("PgDn 4 2 PgUp y");
  run.Run(path);
  const Printed p = test::Ran(PrintHistory, path);
  EXPECT_EQ(p.ExitCode, 0) << p.Err;
  EXPECT_NE(p.Out.find("#2  TIME  0x00000080 (128)  0x80: 80 -> 42\n"), std::string::npos) << p.Out;
  EXPECT_NE(p.Out.find("#1  TIME  0x00000000 (0)  0x0: 00 -> 41\n"), std::string::npos) << p.Out;
  EXPECT_NE(p.Out.find("\n(7 damaged bytes of the journal were passed over.)\n"), std::string::npos) << p.Out;
}

}  // namespace
}  // namespace quor
