// The worker pool: which rows each band gets, who runs them, and what reaches the caller.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "core/worker_pool.h"

namespace calv {
namespace {

using Band = std::pair<int32_t, int32_t>;

// The bands one call ran, and how often each row was visited.
struct Record {
    std::mutex lock;
    std::vector<Band> bands;
    std::set<std::thread::id> threads;
    std::vector<std::atomic<int32_t>> visits;
    explicit Record(int32_t rows) : visits(std::size_t(rows)) {}

    void band(int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y) visits[std::size_t(y)].fetch_add(1);
        std::lock_guard<std::mutex> hold(lock);
        bands.emplace_back(begin, end);
        threads.insert(std::this_thread::get_id());
    }
    std::vector<Band> sortedBands() {
        std::sort(bands.begin(), bands.end());
        return bands;
    }
    bool eachRowOnce() const {
        return std::all_of(visits.begin(), visits.end(), [](const std::atomic<int32_t>& v) { return v.load() == 1; });
    }
};

void RunRecorded(WorkerPool& pool, Record& r, int32_t minRows) {
    auto body = [&](int32_t b, int32_t e) { r.band(b, e); };
    pool.run(
        int32_t(r.visits.size()), minRows,
        [](void* c, int32_t b, int32_t e) { (*static_cast<decltype(body)*>(c))(b, e); }, &body);
}

// The bands for `rows` rows, worked out by hand from the rule "n bands of whole rows,
// band b from rows * b / n".
std::vector<Band> ExpectedBands(int32_t rows, int32_t n) {
    std::vector<Band> v;
    for (int32_t b = 0; b < n; ++b)
        v.emplace_back(int32_t(int64_t(rows) * b / n), int32_t(int64_t(rows) * (b + 1) / n));
    return v;
}

TEST(WorkerPool, BandCountFollowsRowsAndTheMinimumOnly) {
    struct Case {
        int32_t rows, minRows, bands;
    } cases[] = {
        {0, 1, 0},
        {-3, 1, 0},
        {1, 1, 1},
        {5, 10, 1},
        {10, 3, 3},
        {10, 0, 10},
        {10, -7, 10},
        {7, 7, 1},
        {13, 7, 1},
        {14, 7, 2},
        {10000, 1, 4096},
        {INT32_MAX, 1, 4096},
        {INT32_MAX, INT32_MAX, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(BandCount(c.rows, c.minRows), c.bands) << c.rows << " / " << c.minRows;
}

// One worker does all the rows in one call; several share bands that depend on the rows
// and the minimum alone.
TEST(WorkerPool, EveryRowOnceInBandsFixedByTheRowCount) {
    struct Case {
        int32_t rows, minRows;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {10, 3}, {97, 4}, {1000, 1}, {5000, 1}, {64, 64}, {65, 16}};
    for (int32_t workers : {1, 2, 3, 7}) {
        WorkerPool pool;
        pool.setWorkerCount(workers);
        for (const Case& c : cases) {
            Record r(c.rows);
            RunRecorded(pool, r, c.minRows);
            EXPECT_TRUE(r.eachRowOnce()) << workers << " workers, " << c.rows << " rows";
            EXPECT_EQ(r.sortedBands(), ExpectedBands(c.rows, workers == 1 ? 1 : BandCount(c.rows, c.minRows)))
                << workers << " workers, " << c.rows << " rows";
        }
    }
}

// Two bands that each wait for the other to start can only finish when two threads run
// them at once; a pool that ran them one after the other would time out.
bool BandsMeet(WorkerPool& pool) {
    std::atomic<int32_t> started{0};
    std::atomic<bool> met{true};
    auto body = [&](int32_t, int32_t) {
        started.fetch_add(1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (started.load() < 2)
            if (std::chrono::steady_clock::now() > until) {
                met = false;
                return;
            }
    };
    pool.run(
        2, 1, [](void* c, int32_t b, int32_t e) { (*static_cast<decltype(body)*>(c))(b, e); }, &body);
    return met;
}

TEST(WorkerPool, BandsRunAtOnceAndWorkerCountChangesBetweenCalls) {
    WorkerPool pool;
    pool.setWorkerCount(2);
    EXPECT_TRUE(BandsMeet(pool));
    // A single worker does all the rows on the calling thread.
    pool.setWorkerCount(1);
    Record one(100);
    RunRecorded(pool, one, 1);
    EXPECT_EQ(one.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(one.eachRowOnce());
    // Back to several threads, and a count larger than before.
    pool.setWorkerCount(3);
    EXPECT_TRUE(BandsMeet(pool));
    Record three(3000);
    RunRecorded(pool, three, 1);
    EXPECT_TRUE(three.eachRowOnce());
    EXPECT_LE(three.threads.size(), 3u);
}

TEST(WorkerPool, CountsAreHeldToTheirRange) {
    struct Case {
        int32_t set, get;
    } cases[] = {{1, 1},
                 {3, 3},
                 {64, 64},
                 {65, 64},
                 {INT32_MAX, 64},
                 {0, WorkerPool::defaultWorkerCount()},
                 {-1, WorkerPool::defaultWorkerCount()},
                 {INT32_MIN, WorkerPool::defaultWorkerCount()}};
    WorkerPool pool;
    for (const Case& c : cases) {
        pool.setWorkerCount(c.set);
        EXPECT_EQ(pool.workerCount(), c.get) << c.set;
    }
    const int32_t d = WorkerPool::defaultWorkerCount();
    EXPECT_GE(d, 1);
    EXPECT_LE(d, WorkerPool::kDefaultWorkerLimit);
    EXPECT_EQ(WorkerPool().workerCount(), d);
}

TEST(WorkerPool, NestedCallsRunOnTheirBandsThread) {
    WorkerPool pool;
    pool.setWorkerCount(3);
    WorkerPool* before = InstalledWorkerPool();
    InstallWorkerPool(&pool);
    constexpr int32_t kOuter = 40, kInner = 50;
    std::vector<std::atomic<int32_t>> cells(kOuter * kInner);
    std::atomic<bool> sameThread{true};
    ParallelRows(kOuter, 1, [&](int32_t b, int32_t e) {
        const std::thread::id outer = std::this_thread::get_id();
        for (int32_t y = b; y < e; ++y)
            ParallelRows(kInner, 1, [&](int32_t ib, int32_t ie) {
                if (std::this_thread::get_id() != outer) sameThread = false;
                for (int32_t x = ib; x < ie; ++x) cells[std::size_t(y * kInner + x)].fetch_add(1);
            });
    });
    InstallWorkerPool(before);
    EXPECT_TRUE(sameThread);
    for (std::size_t i = 0; i < cells.size(); ++i) ASSERT_EQ(cells[i].load(), 1) << i;
}

TEST(WorkerPool, AnExceptionInABandReachesTheCallerAndThePoolGoesOn) {
    WorkerPool pool;
    pool.setWorkerCount(3);
    for (int32_t failing : {0, 37, 99}) {  // the caller's first band, one in the middle, the last
        auto body = [&](int32_t b, int32_t e) {
            if (failing >= b && failing < e) throw std::bad_alloc();
        };
        EXPECT_THROW(
            pool.run(
                100, 1, [](void* c, int32_t b, int32_t e) { (*static_cast<decltype(body)*>(c))(b, e); }, &body),
            std::bad_alloc)
            << failing;
        Record after(100);
        RunRecorded(pool, after, 1);
        EXPECT_TRUE(after.eachRowOnce()) << failing;
    }
}

TEST(WorkerPool, WithoutAnInstalledPoolTheCallingThreadDoesAllRowsAtOnce) {
    WorkerPool* before = InstalledWorkerPool();
    InstallWorkerPool(nullptr);
    Record r(300);
    ParallelRows(300, 1, [&](int32_t b, int32_t e) { r.band(b, e); });
    InstallWorkerPool(before);
    EXPECT_TRUE(r.eachRowOnce());
    EXPECT_EQ(r.sortedBands(), ExpectedBands(300, 1));
    EXPECT_EQ(r.threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(WorkerPool, ADestroyedPoolIsNoLongerInstalled) {
    WorkerPool* before = InstalledWorkerPool();
    {
        WorkerPool pool;
        InstallWorkerPool(&pool);
        EXPECT_EQ(InstalledWorkerPool(), &pool);
    }
    EXPECT_EQ(InstalledWorkerPool(), nullptr);
    InstallWorkerPool(before);
}

// A process forked from one whose pool has threads has none of them: its calls must still
// finish, on threads of its own.
TEST(WorkerPool, AForkedChildStartsItsOwnThreads) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer does not run threads started after a fork";
#endif
    WorkerPool pool;
    pool.setWorkerCount(2);
    ASSERT_TRUE(BandsMeet(pool));  // the parent's threads are running
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(30);  // a child waiting for its parent's threads would hang
        Record r(500);
        RunRecorded(pool, r, 1);
        _exit(r.eachRowOnce() && BandsMeet(pool) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace calv
