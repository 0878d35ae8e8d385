// SPDX-License-Identifier: MIT
#include "search/block_search.h"

#include <algorithm>
#include <string>

#include "core/stop.h"
#include "filewalk/data_extents.h"
#include "filewalk/file_bytes.h"
#include "filewalk/walk_progress.h"
#include "filewalk/walk_tuning.h"
#include "matcher/matcher.h"
#include "navigation/place_cursor.h"
#include "pagefile/page_access.h"

namespace quor {
namespace {

// A piece's look compares at most as many bytes again as it scans before it
// stops for the keys: a text that nearly matches everywhere costs that much.
constexpr size_t kCompareAllowance = 1;

struct PieceSearch {
  PieceSearch(Editor& ed, WalkDirection direction, size_t blockBytes)
      : pattern(ed.State.SearchText, ed.State.SearchAnyByte),
        matcher(pattern),
        bytes(ed),
        reach(static_cast<int64_t>(pattern.Length()) - 1),
        extents(ed.File.Descriptor(), reach, !pattern.ZerosCanMatch()) {
    setup.Direction = direction;
    setup.PieceStarts = blockBytes;
    // A piece of starts, the text's further bytes after the last.
    setup.BufferBytes = ReadRoom(blockBytes + static_cast<size_t>(reach));
    setup.Files = {ed.File.Descriptor()};
    setup.Look = [this](const WalkPiece& piece, uint8_t* buffer) { return Look(piece, buffer); };
  }
  // The walk's look refers to this one.
  PieceSearch(const PieceSearch&) = delete;
  PieceSearch& operator=(const PieceSearch&) = delete;

  PieceOutcome Look(const WalkPiece& piece, uint8_t* buffer) const {
    const auto starts = static_cast<size_t>(piece.End - piece.Begin);
    const size_t wanted = starts + static_cast<size_t>(reach);
    const FileRead got = bytes.Read(piece.Begin, wanted, buffer);
    if (got.Error != 0) return PieceOutcome{PieceOutcome::Kind::kFailed, got.ErrorAt, got.Error};
    // Where the file has ended, only the starts whose whole text it holds count.
    const size_t present = got.Size + 1 > pattern.Length() ? got.Size + 1 - pattern.Length() : 0;
    // The same for a piece's rest after a cut as for a whole piece.
    const size_t budget = (1 + kCompareAllowance) * setup.PieceStarts;
    const bool forward = setup.Direction == WalkDirection::kForward;
    const Matcher::Scan scan = forward ? matcher.First(got.Data, std::min(starts, present), budget)
                                       : matcher.Last(got.Data, std::min(starts, present), budget);
    CountWork(static_cast<int64_t>(got.Size + scan.Work));
    if (scan.Found) return PieceOutcome{PieceOutcome::Kind::kFound, piece.Begin + static_cast<int64_t>(*scan.Found)};
    const bool cut = forward ? scan.Reached < std::min(starts, present) : scan.Reached > 0;
    if (cut) return PieceOutcome{PieceOutcome::Kind::kCut, piece.Begin + static_cast<int64_t>(scan.Reached)};
    // Forward, a file that ends here holds nothing further on.
    if (forward && got.Size < wanted) return PieceOutcome{PieceOutcome::Kind::kEnd};
    return PieceOutcome{};
  }

  SearchPattern pattern;
  Matcher matcher;
  FileBytes bytes;
  int64_t reach;
  DataExtents extents;
  WalkSetup setup;
};

// The walk, and the cursor where it ended: on the match, where ESC stopped it,
// or where the design puts it when there is none.
SearchEnd WalkAndPlaceCursor(Editor& ed, PieceSearch& search, int64_t stoppedOn, int64_t noneOn) {
  const WalkOutcome outcome = WalkInPieces(ed, search.setup);
  switch (outcome.What) {
    case WalkOutcome::Kind::kFound:
      PlaceCursorAt(ed, outcome.At);
      return SearchEnd::kFound;
    case WalkOutcome::Kind::kStopped:
      PlaceCursorAt(ed, outcome.At + stoppedOn);
      return SearchEnd::kStopped;
    case WalkOutcome::Kind::kFailed:
      // A read that fails is not the end of the file: saying "no match" would be a lie.
      RuntimeErrorStop(outcome.Error, PagePlace("read", outcome.At / PAGE_SIZE));
    default:
      PlaceCursorAt(ed, noneOn);
      return SearchEnd::kNotFound;
  }
}

}  // namespace

size_t SearchBlockBytes() { return TunedPieceBytes(WalkWorkers() == 1 ? kLoneSearchBlockBytes : kSearchBlockBytes); }

SearchEnd SearchRestOfFile(Editor& ed) {
  auto& s = ed.State;
  PieceSearch search(ed, WalkDirection::kForward, SearchBlockBytes());
  // A start past this runs over the end of the file.
  const int64_t startLimit = s.FileSize - search.reach;
  search.setup.From = CursorAt(s) + 1;
  search.setup.Bound = std::max(startLimit, search.setup.From);
  search.setup.NextRun = [&](int64_t from) { return search.extents.From(from, startLimit); };
  // Stopped, on the start tried last.
  return WalkAndPlaceCursor(ed, search, -1, s.FileSize - 1);
}

SearchFind FindForwardFrom(Editor& ed, int64_t from) {
  PieceSearch search(ed, WalkDirection::kForward, SearchBlockBytes());
  const int64_t startLimit = ed.State.FileSize - search.reach;
  search.setup.From = from;
  search.setup.Bound = std::max(startLimit, from);
  search.setup.NextRun = [&](int64_t at) { return search.extents.From(at, startLimit); };
  const WalkOutcome outcome = WalkInPieces(ed, search.setup);
  switch (outcome.What) {
    case WalkOutcome::Kind::kFound: return {SearchEnd::kFound, outcome.At};
    case WalkOutcome::Kind::kStopped: return {SearchEnd::kStopped, outcome.At};
    case WalkOutcome::Kind::kFailed: RuntimeErrorStop(outcome.Error, PagePlace("read", outcome.At / PAGE_SIZE));
    default: return {};
  }
}

SearchEnd SearchFileBackward(Editor& ed) {
  auto& s = ed.State;
  const size_t blockBytes = SearchBlockBytes();
  PieceSearch search(ed, WalkDirection::kBackward, blockBytes);
  // Every start from here on has been tried, or runs over the end of the file.
  search.setup.From = std::min(CursorAt(s), s.FileSize - search.reach);
  // Runs as long as the pieces started between two looks at the keys: each look
  // for one costs a few calls.
  const auto span = static_cast<int64_t>(blockBytes) * kMostPiecesPerRound;
  search.setup.NextRun = [&](int64_t below) { return search.extents.Before(below, span); };
  return WalkAndPlaceCursor(ed, search, 0, 0);
}

}  // namespace quor
