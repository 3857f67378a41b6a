#include "core/worker_pool.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace calv {
namespace {

std::atomic<WorkerPool*> gInstalled{nullptr};

// Counts the forks that led to this process. A forked child has none of its parent's
// threads, and its copy of their lock may be held: a pool started before the fork is left
// alone there and starts threads of its own.
std::atomic<uint32_t> gForks{0};
void CountForkInChild() { gForks.fetch_add(1, std::memory_order_relaxed); }

// True on a pool's threads, and on a calling thread while it takes bands: a call made
// there does all its rows at once.
thread_local bool tInBand = false;

int32_t BandBegin(int32_t rows, int32_t bands, int32_t b) { return int32_t(int64_t(rows) * b / bands); }

// One call's bands, taken by the calling thread and the workers alike.
struct Job {
    WorkerPool::BandFn body;
    void* context;
    int32_t rows, bands;
    std::atomic<int32_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    std::exception_ptr error;

    // Takes bands until none is left or one has failed.
    void work() {
        for (;;) {
            const int32_t b = next.fetch_add(1, std::memory_order_relaxed);
            if (b >= bands || failed.load(std::memory_order_relaxed)) return;
            try {
                body(context, BandBegin(rows, bands, b), BandBegin(rows, bands, b + 1));
            } catch (...) {
                std::lock_guard<std::mutex> hold(errorLock);
                if (!error) error = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }
    }
};

// Sets the calling thread's in-band flag for a scope.
struct InBand {
    bool saved = tInBand;
    InBand() { tInBand = true; }
    ~InBand() { tInBand = saved; }
};

}  // namespace

// The pool's threads: they sleep until a call posts its job, take bands, and report when
// they have left it.
struct WorkerPool::Threads {
    std::mutex lock;
    std::condition_variable wake, idle;
    Job* job = nullptr;
    uint64_t posted = 0;  // jobs posted so far
    int32_t busy = 0;     // workers inside the job
    bool stop = false;
    std::mutex callLock;  // one call at a time uses the threads
    const uint32_t forks = gForks.load(std::memory_order_relaxed);
    std::vector<std::thread> threads;

    explicit Threads(int32_t workers) {
        static const int registered = pthread_atfork(nullptr, nullptr, CountForkInChild);
        (void)registered;
        threads.reserve(std::size_t(workers));
        try {
            for (int32_t i = 0; i < workers; ++i) threads.emplace_back([this] { loop(); });
        } catch (...) {
            shutdown();
            throw;
        }
    }
    ~Threads() { shutdown(); }

    bool lostToFork() const { return forks != gForks.load(std::memory_order_relaxed); }

    void shutdown() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
        threads.clear();
    }

    void loop() {
        tInBand = true;
        uint64_t seen = 0;
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            wake.wait(hold, [&] { return stop || posted != seen; });
            if (stop) return;
            seen = posted;
            Job* j = job;
            if (!j) continue;  // woke after the job was done
            ++busy;
            hold.unlock();
            j->work();
            hold.lock();
            if (--busy == 0) idle.notify_one();
        }
    }

    // Posts the job, takes bands with the workers, and returns once no worker is inside it.
    void run(Job& j) {
        {
            std::lock_guard<std::mutex> hold(lock);
            job = &j;
            ++posted;
        }
        wake.notify_all();
        {
            const InBand inBand;
            j.work();
        }
        std::unique_lock<std::mutex> hold(lock);
        idle.wait(hold, [&] { return busy == 0; });
        job = nullptr;
    }
};

int32_t WorkerPool::defaultWorkerCount() {
    // Row work is mostly bound by memory bandwidth, which a few cores already fill; more
    // threads than kDefaultWorkerLimit would add wake-ups and take cores from the host.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(int32_t(std::min(cores, 1024u)), 1, kDefaultWorkerLimit);
}

WorkerPool::WorkerPool() : count_(defaultWorkerCount()) {}

// Threads lost to a fork are not joined (they do not exist in this process): their record
// is let go.
static void DropThreads(std::unique_ptr<WorkerPool::Threads>& threads) {
    if (threads && threads->lostToFork())
        (void)threads.release();
    else
        threads.reset();
}

WorkerPool::~WorkerPool() {
    WorkerPool* self = this;
    gInstalled.compare_exchange_strong(self, nullptr);
    DropThreads(threads_);
}

WorkerPool::WorkerPool(WorkerPool&& other) noexcept : count_(other.count_), threads_(std::move(other.threads_)) {}

WorkerPool& WorkerPool::operator=(WorkerPool&& other) noexcept {
    if (this != &other) {
        DropThreads(threads_);
        count_ = other.count_;
        threads_ = std::move(other.threads_);
    }
    return *this;
}

void WorkerPool::setWorkerCount(int32_t count) {
    const int32_t wanted = count <= 0 ? defaultWorkerCount() : std::min(count, kMaxWorkers);
    if (wanted == count_) return;
    DropThreads(threads_);  // the next call starts as many as it needs
    count_ = wanted;
}

void WorkerPool::run(int32_t rows, int32_t minRowsPerBand, BandFn body, void* context) {
    if (rows <= 0) return;
    const int32_t bands = BandCount(rows, minRowsPerBand);
    auto allAtOnce = [&] { body(context, 0, rows); };
    if (bands == 1 || count_ <= 1 || tInBand) return allAtOnce();
    if (threads_ && threads_->lostToFork()) DropThreads(threads_);
    if (!threads_) {
        try {
            threads_ = std::make_unique<Threads>(count_ - 1);
        } catch (...) {
            return allAtOnce();  // no threads to be had: the work is done all the same
        }
    }
    std::unique_lock<std::mutex> call(threads_->callLock, std::try_to_lock);
    if (!call.owns_lock()) return allAtOnce();  // another thread's call has the workers
    Job job;
    job.body = body;
    job.context = context;
    job.rows = rows;
    job.bands = bands;
    threads_->run(job);
    if (job.error) std::rethrow_exception(job.error);
}

void InstallWorkerPool(WorkerPool* pool) { gInstalled.store(pool, std::memory_order_release); }
WorkerPool* InstalledWorkerPool() { return gInstalled.load(std::memory_order_acquire); }

int32_t BandCount(int32_t rows, int32_t minRowsPerBand) {
    if (rows <= 0) return 0;
    return std::clamp(rows / std::max(minRowsPerBand, 1), 1, kMaxBands);
}

}  // namespace calv
