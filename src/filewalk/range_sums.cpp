// SPDX-License-Identifier: MIT
#include "filewalk/range_sums.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "filewalk/piece_walk.h"
#include "filewalk/worker_pool.h"

namespace quor {
namespace {

// What runs together: a digest costs more than all the others together.
std::vector<SumSet> Groups(SumSet wanted) {
  // Groups follow the table's order, with the shared one last: two digests and three other sums
  // give three groups, and an empty set gives none.
  std::vector<SumSet> groups;
  SumSet rest;
  for (const SumInfo& info : SumTable()) {
    if (!wanted.Has(info.Kind)) continue;
    const bool digest = info.Kind == Sum::kMd5 || info.Kind == Sum::kSha1 || info.Kind == Sum::kSha256;
    if (digest) {
      groups.push_back({info.Kind});
    } else {
      rest.Add(info.Kind);
    }
  }
  // Without this test a request for digests alone would get an accumulator with nothing to sum,
  // and perhaps a thread for it.
  if (!rest.Empty()) groups.push_back(rest);
  return groups;
}

// Each group's sums, on as many threads as there are groups, or as the CPUs
// the process may use allow; the process's pool lends the threads.
class Summers {
 public:
  explicit Summers(const std::vector<SumSet>& groups) {
    for (const SumSet group : groups) sums_.push_back(std::make_unique<SumAccumulator>(group));
    const int wanted = std::min(static_cast<int>(sums_.size()), WalkWorkers());
    // Ready may give fewer threads than wanted when one can't be started; Each deals the groups
    // out over however many there are.
    workers_ = wanted > 1 ? WorkerPool::Shared().Ready(wanted) : 1;
  }

  void Add(std::span<const uint8_t> bytes) {
    // Each returns only when every accumulator has taken the bytes, so the caller may reuse its
    // buffer right after.
    Each([bytes](SumAccumulator& sums) { sums.Add(bytes); });
  }
  void AddZeros(uint64_t count) {
    Each([count](SumAccumulator& sums) { sums.AddZeros(count); });
  }
  std::vector<SumResults> Results() {
    std::vector<SumResults> results;
    for (auto& sums : sums_) results.push_back(sums->Results());
    return results;
  }

 private:
  template <typename Task>
  void Each(const Task& task) {
    const auto step = static_cast<size_t>(workers_);
    const std::function<void(int)> run = [&](int worker) {
      // Worker k takes the sums k, k + step and so on: with four sums and three workers, worker 0
      // takes 0 and 3, the others one each. No accumulator is shared between threads, so none
      // needs a lock.
      for (size_t k = static_cast<size_t>(worker); k < sums_.size(); k += step) task(*sums_[k]);
    };
    if (workers_ <= 1) return run(0);
    WorkerPool& pool = WorkerPool::Shared();
    pool.Wake(workers_ - 1, run);
    run(0);
    // The pool holds only a pointer to run, which lives on this stack along with what it refers
    // to, so the helpers must finish before the return. It also keeps the pieces in order for each
    // sum.
    pool.WaitForHelpers();
  }

  std::vector<std::unique_ptr<SumAccumulator>> sums_;
  int workers_ = 1;
};

}  // namespace

std::string RangeSums::Missing() const {
  std::string missing;
  for (const SumResults& part : parts_) {
    if (part.Missing().empty()) continue;
    if (!missing.empty()) missing += "; ";
    missing += part.Missing();
  }
  return missing;
}

const SumResults& RangeSums::Of(Sum sum) const {
  // Static, because the caller gets a reference that must outlive this call; it stands in when no
  // group has the sum.
  static const SumResults none;
  for (const SumResults& part : parts_) {
    if (part.Has(sum)) return part;
  }
  return none;
}

RangeSums SumRange(Editor& ed, ByteRange range, SumSet wanted) {
  Summers summers(Groups(wanted));
  RangeSums sums;
  sums.Walk = WalkRange(ed, range,
                        {[&](std::span<const uint8_t> bytes) {
                           summers.Add(bytes);
                           return true;
                         },
                         [&](uint64_t count) {
                           summers.AddZeros(count);
                           return true;
                         }});
  // Taken however the walk ended; after an early end they cover only the bytes visited until then.
  sums.parts_ = summers.Results();
  return sums;
}

}  // namespace quor
