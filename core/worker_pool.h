// The worker pool: whole-picture work split into bands of rows run on a few threads.
//
// A call names a row count, the fewest rows a band may have and a body that does rows
// [rowBegin, rowEnd). With one worker the body does all the rows in one call, as the work
// was written. With more, the rows are cut into bands by the row count and that minimum
// alone (never by the number of threads or by timing), and the threads of the pool, the
// calling thread among them, take bands until none is left; the call returns when every
// band is done. Work whose rows do not depend on each other therefore gives the same bytes
// at any worker count, and comparing one worker with several checks the band edges too.
// Work that depends on order (a random generator drawn in sequence, running sums, flood
// fills, error diffusion) must not be split.
//
// Rules for a body: it may be called on any thread, several bands at once; per-row work
// must not allocate (a band may allocate its own scratch once); an exception thrown in a
// band stops the bands not yet started and reaches the caller once the others are done.
// A call made from inside a band does all its rows at once on the band's thread.
//
// The engine owns a pool and installs it for ParallelRows to use; with none installed
// (unit tests of kernels, tools that link the engine's internals) the body does all the
// rows at once.
#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>

namespace calv {

class WorkerPool {
public:
    // The most workers a pool runs, and the count a pool starts with: the machine's
    // cores, but no more than kDefaultWorkerLimit.
    static constexpr int32_t kMaxWorkers = 64;
    static constexpr int32_t kDefaultWorkerLimit = 8;
    static int32_t defaultWorkerCount();

    WorkerPool();
    ~WorkerPool();
    WorkerPool(WorkerPool&& other) noexcept;
    WorkerPool& operator=(WorkerPool&& other) noexcept;

    // Workers, the calling thread included: 1 does all the work on the calling thread; 0 or
    // less restores the default; more than kMaxWorkers counts as kMaxWorkers. The threads
    // start at the first call that has bands for them.
    void setWorkerCount(int32_t count);
    int32_t workerCount() const { return count_; }

    // Calls body(context, rowBegin, rowEnd) once for each band of `rows` rows, or once for
    // all of them where the work is not split (one worker, one band, a nested call).
    using BandFn = void (*)(void* context, int32_t rowBegin, int32_t rowEnd);
    void run(int32_t rows, int32_t minRowsPerBand, BandFn body, void* context);

    struct Threads;

private:
    int32_t count_;
    std::unique_ptr<Threads> threads_;
};

// The pool ParallelRows uses (null: none, the calling thread does the work). A pool
// being destroyed uninstalls itself.
void InstallWorkerPool(WorkerPool* pool);
WorkerPool* InstalledWorkerPool();

// The bands of `rows` rows when no band may have fewer than minRowsPerBand rows (a value
// below 1 counts as 1), and never more than kMaxBands of them: band b of n covers rows
// [rows * b / n, rows * (b + 1) / n).
constexpr int32_t kMaxBands = 4096;
int32_t BandCount(int32_t rows, int32_t minRowsPerBand);

// Runs body(rowBegin, rowEnd) over bands of `rows` rows on the installed pool.
template <class F>
void ParallelRows(int32_t rows, int32_t minRowsPerBand, F&& body) {
    if (rows <= 0) return;
    auto call = [](void* context, int32_t rowBegin, int32_t rowEnd) {
        (*static_cast<std::remove_reference_t<F>*>(context))(rowBegin, rowEnd);
    };
    void* context = const_cast<void*>(static_cast<const void*>(&body));
    if (WorkerPool* pool = InstalledWorkerPool())
        pool->run(rows, minRowsPerBand, call, context);
    else
        call(context, 0, rows);
}

// The fewest rows worth a band for rows of `rowBytes` bytes of simple per-pixel work:
// bands of at least about 64 KB, so that waking a thread is never the larger cost.
constexpr int32_t RowsPerBandFor(int64_t rowBytes) {
    constexpr int64_t kBandBytes = 64 * 1024;
    return rowBytes >= kBandBytes ? 1 : rowBytes <= 0 ? int32_t(kBandBytes) : int32_t(kBandBytes / rowBytes);
}

}  // namespace calv
