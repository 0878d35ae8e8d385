// SPDX-License-Identifier: MIT
#include "floor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "filewalk/piece_walk.h"

namespace bench {
namespace {

uint64_t PlainSum(const uint8_t* p, size_t n) {
  uint64_t sum = 0;
  for (size_t k = 0; k < n; ++k) sum += p[k];
  return sum;
}

#if defined(__x86_64__)
// The target attribute lets this one function use AVX2 in a build for plain x86-64, so it may run
// only after Touch's processor check. The sad against zero adds each group of 8 bytes into its own
// 64-bit lane, at most 8 * 255 = 2040 a step, so byte sums cannot wrap.
__attribute__((target("avx2"))) uint64_t Avx2Sum(const uint8_t* p, size_t n) {
  __m256i acc = _mm256_setzero_si256();
  const __m256i zero = _mm256_setzero_si256();
  size_t k = 0;
  for (; k + 32 <= n; k += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
    acc = _mm256_add_epi64(acc, _mm256_sad_epu8(v, zero));
  }
  alignas(32) uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), acc);
  // The tail shorter than 32 bytes: for n = 70 the loop stops at k = 64 and PlainSum adds the last
  // 6.
  return lanes[0] + lanes[1] + lanes[2] + lanes[3] + PlainSum(p + k, n - k);
}
#endif

uint64_t Touch(const uint8_t* p, size_t n) {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return Avx2Sum(p, n);
#endif
  return PlainSum(p, n);
}

cpu_set_t g_startMask;
// Taken during static initialisation, before PinToCpus can narrow the mask it later has to
// restore.
const bool g_maskTaken = [] {
  CPU_ZERO(&g_startMask);
  return sched_getaffinity(0, sizeof g_startMask, &g_startMask) == 0;
}();

}  // namespace

// The task fields are plain because Read writes them under the lock before it raises round, and
// workers start only after seeing the new round under that lock. next and sum change while a round
// runs, hence atomics.
struct Floor::Crew {
  size_t piece;
  FloorTouch touch;
  std::vector<std::thread> threads;
  std::vector<uint8_t*> buffers;
  std::mutex lock;
  std::condition_variable wake, done;
  uint64_t round = 0;
  int running = 0;
  bool quit = false;
  // The round's task.
  int fd = -1, other = -1;
  int64_t size = 0;
  std::atomic<int64_t> next{0};
  std::atomic<uint64_t> sum{0};

  void Work(int worker) {
    uint8_t* mine = buffers[static_cast<size_t>(worker)];
    uint8_t* theirs = mine + piece;
    uint64_t total = 0;
    // With 256 KiB pieces and a size of 600 KiB the offsets handed out are 0, 256 and 512 KiB, the
    // last with a count of 88 KiB. Each worker stops at its first offset at or past size.
    for (int64_t at; (at = next.fetch_add(static_cast<int64_t>(piece))) < size;) {
      const auto count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(piece), size - at));
      for (const auto& [from, into] : {std::pair{fd, mine}, std::pair{other, theirs}}) {
        if (from < 0) continue;
        size_t got = 0;
        while (got < count) {
          const ssize_t n = ::pread(from, into + got, count - got, at + static_cast<int64_t>(got));
          if (n <= 0) break;
          got += static_cast<size_t>(n);
        }
        total += touch == FloorTouch::kSum ? Touch(into, got) : got;
      }
    }
    // Added once per worker and round, so that the threads don't contend for the atomic at every
    // piece.
    sum += total;
  }

  void Loop(int worker) {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(lock);
        // Comparing round numbers ignores spurious wake-ups and still catches a round begun before
        // this thread first waited.
        wake.wait(hold, [&] { return quit || round != seen; });
        if (quit) return;
        seen = round;
      }
      Work(worker);
      const std::lock_guard<std::mutex> hold(lock);
      if (--running == 0) done.notify_one();
    }
  }
};

Floor::Floor(int threads, size_t piece, FloorTouch touch) : crew_(std::make_unique<Crew>()) {
  crew_->piece = piece;
  crew_->touch = touch;
  // At least one buffer even for threads <= 0, since Read's caller is worker 0.
  for (int k = 0; k < std::max(threads, 1); ++k) {
    // Two pieces each, for a comparison's second file; mapped and touched now,
    // so that no round pays for the first touch.
    void* bytes = ::mmap(nullptr, 2 * piece, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (bytes == MAP_FAILED) throw std::runtime_error("mmap");
    crew_->buffers.push_back(static_cast<uint8_t*>(bytes));
  }
  // Started only once all buffers are in place, because Work indexes the vector without the lock.
  // For threads = 4 that makes three threads here and the caller as the fourth.
  for (int k = 1; k < threads; ++k) crew_->threads.emplace_back([this, k] { crew_->Loop(k); });
}

Floor::~Floor() {
  {
    // Set under the lock, or a worker between its check and its sleep would miss the wake-up and
    // join would hang.
    const std::lock_guard<std::mutex> hold(crew_->lock);
    crew_->quit = true;
  }
  crew_->wake.notify_all();
  for (std::thread& t : crew_->threads) t.join();
  for (uint8_t* b : crew_->buffers) ::munmap(b, 2 * crew_->piece);
}

int Floor::Threads() const { return static_cast<int>(crew_->threads.size()) + 1; }

double Floor::Read(int fd, int64_t size, int other) {
  Crew& c = *crew_;
  const auto start = std::chrono::steady_clock::now();
  {
    const std::lock_guard<std::mutex> hold(c.lock);
    c.fd = fd;
    c.other = other;
    c.size = size;
    c.next = 0;
    // Counts the pool threads without the caller; with none, the wait below returns at once.
    c.running = static_cast<int>(c.threads.size());
    ++c.round;
  }
  c.wake.notify_all();
  c.Work(0);
  std::unique_lock<std::mutex> hold(c.lock);
  c.done.wait(hold, [&] { return c.running == 0; });
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Read never resets the sum, so this covers all rounds so far.
uint64_t Floor::Sum() const { return crew_->sum.load(); }

double MappedFloor(int fd, int64_t size, uint64_t& sum) {
  const auto start = std::chrono::steady_clock::now();
  // Offsets are multiples of 8 MiB and so page-aligned, as mmap requires.
  for (int64_t at = 0; at < size; at += static_cast<int64_t>(kMappedWindow)) {
    const auto length = static_cast<size_t>(std::min<int64_t>(size - at, static_cast<int64_t>(kMappedWindow)));
    void* window = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(at));
    if (window == MAP_FAILED) throw std::runtime_error("cannot map the file for the mapped floor");
    sum += Touch(static_cast<const uint8_t*>(window), length);
    ::munmap(window, length);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int AllowedCpus() {
  cpu_set_t mask;
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return 1;
  return std::max(CPU_COUNT(&mask), 1);
}

int WalkThreads() { return quor::WalkWorkers(); }

void PinToCpus(int count) {
  if (!g_maskTaken) throw std::runtime_error("no affinity mask");
  cpu_set_t mask = g_startMask;
  if (count > 0) {
    CPU_ZERO(&mask);
    int taken = 0;
    // Picks from the starting mask, not the current one: from CPUs 2, 3, 6 and 7 a count of 2
    // gives 2 and 3, and a later 3 gives 2, 3 and 6.
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
      if (CPU_ISSET(cpu, &g_startMask)) {
        CPU_SET(cpu, &mask);
        ++taken;
      }
    }
  }
  // Every thread of the process, those already started included.
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) throw std::runtime_error("no /proc/self/task");
  while (const dirent* entry = ::readdir(tasks)) {
    const int tid = std::atoi(entry->d_name);
    // The entries "." and ".." parse as 0, which would mean the calling thread.
    if (tid > 0) sched_setaffinity(tid, sizeof mask, &mask);
  }
  ::closedir(tasks);
}

void DropCache(const char* path) {
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) throw std::runtime_error(std::string("cannot open ") + path);
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

}  // namespace bench
