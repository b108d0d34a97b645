// Reading files through the engine against plain POSIX pread on the same file (in the page
// cache, so the figures show the layers' cost, not the disk's):
//   WholeFile*/N:    read a whole file of N bytes; the file stays open (the engine's caches keep
//                    files open too) or, for *OpenClose, is opened, sized and closed each time.
//   Block7K*:        read consecutive 7 KB blocks of a 16 MB file.
//   Positioned4K*:   read 4 KB at scattered positions of a 16 MB file (the same positions for
//                    every path), each read naming its position.
// Engine paths: Vfs (a FileAccessor / core File routed through the virtual file system), Async
// (queued to the "Loading.AsyncRead" thread, waited for one at a time: the latency of a
// request), AsyncBatch (8 or 64 requests queued, then waited for: the throughput of the thread) and
// AsyncSync (the synchronous request on the caller's thread). All times are wall-clock.
#include <benchmark/benchmark.h>
#include <atomic>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Benchmarks/BenchmarkTemporaryFile.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/StaticCallbackNode.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
// 7168 bytes, which does not divide the 16 MB file evenly: 2340 whole blocks fit and 4096 bytes
// remain at the end. NextBlock never reaches that tail.
constexpr size_t kBlockSize = 7 * 1024;
constexpr size_t kLargeFileSize = 16 << 20;
constexpr int kBatch = 64;

// Call this after the timing loop, when the iteration count is final. perIteration covers
// everything one pass reads, so batch benchmarks pass the sum of their requests.
void SetBytes(benchmark::State& state, size_t perIteration)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(perIteration));
}

// A read request whose completion wakes the waiting benchmark thread.
struct WaitedCommand
{
    AsyncReadCommand command;
    PlatformSemaphore* done;
    AsyncReadCommand::Status status;

    // The request carries only an untyped userData pointer, which Prepare sets to the enclosing
    // object. That object must therefore stay at the same address until the completion has run.
    static void Completed(AsyncReadCommand& command, AsyncReadCommand::Status status)
    {
        WaitedCommand* waited = static_cast<WaitedCommand*>(command.userData);
        waited->status = status;
        // Signal comes last: the waiting thread may read status, or prepare the command again, as
        // soon as it wakes.
        waited->done->Signal();
    }

    // Fills in the whole request, so one object can serve read after read. Call it only when no
    // earlier request on this object is still queued, since it overwrites fields the reader uses.
    // The path string is rebuilt on each call, and that cost falls inside the timing when a
    // benchmark prepares within its loop.
    void Prepare(const std::string& path, void* buffer, uint64_t offset, uint64_t size, PlatformSemaphore& semaphore)
    {
        command.path = core::string(path.c_str());
        command.buffer = buffer;
        command.offset = offset;
        command.size = size;
        command.userData = this;
        command.callback = &Completed;
        done = &semaphore;
        status = AsyncReadCommand::kStatusInProgress;
    }
};

// A batch of requests whose last completion wakes the waiting benchmark thread: the cost of one
// wake-up per batch, not per read.
struct Batch
{
    // Sized once in the constructor and not resized afterwards, so the addresses of queued
    // commands stay valid.
    std::vector<AsyncReadCommand> commands;
    std::atomic<int> remaining{0};
    // Not cleared between runs: after one failed read, each later Run of the same batch returns
    // false as well. The benchmarks stop at the first failure.
    std::atomic<int> failures{0};
    PlatformSemaphore done;

    explicit Batch(int count) : commands(count) { done.Create(); }

    static void Completed(AsyncReadCommand& command, AsyncReadCommand::Status status)
    {
        Batch* batch = static_cast<Batch*>(command.userData);
        // The failure has to be counted before remaining is lowered, or the waiting thread could
        // wake and miss it. Relaxed order is enough here because the acquire-release decrement
        // below publishes the count.
        if (status != AsyncReadCommand::kStatusDone)
            batch->failures.fetch_add(1, std::memory_order_relaxed);
        // fetch_sub returns the value before the subtraction, so the completion that sees 1 is the
        // last. With 8 commands the completions see 8, 7 and so on down to 1, and the semaphore is
        // signalled once.
        if (batch->remaining.fetch_sub(1, std::memory_order_acq_rel) == 1)
            batch->done.Signal();
    }

    // Sets up one slot and leaves the counters alone. A batch whose reads do not change can be
    // prepared once and run many times; one with moving offsets is prepared again before each Run.
    // index must be below the count given to the constructor.
    void Prepare(int index, const std::string& path, void* buffer, uint64_t offset, uint64_t size)
    {
        AsyncReadCommand& command = commands[index];
        command.path = core::string(path.c_str());
        command.buffer = buffer;
        command.offset = offset;
        command.size = size;
        command.userData = this;
        command.callback = &Completed;
    }

    // Queues every command and waits for the last; false when one failed.
    bool Run()
    {
        // Set to the full count before the first request is queued, because completions can arrive
        // while the loop is still queueing. Counting up inside the loop could reach zero early and
        // signal too soon. The batch needs at least one command, since only a completion signals
        // the semaphore.
        remaining.store(static_cast<int>(commands.size()), std::memory_order_relaxed);
        for (AsyncReadCommand& command : commands)
            AsyncReadRequest(command);
        done.WaitForSignal(-1);
        return failures.load(std::memory_order_relaxed) == 0;
    }
};

// --- Whole files ------------------------------------------------------------------------------

void BM_WholeFile_Pread(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(size);
    std::vector<char> buffer(size);
    // Opened before the loop and closed after it, so the timing holds the read alone.
    // BM_WholeFile_PreadOpenClose measures the same read with the opening included.
    const int descriptor = open(file.Path().c_str(), O_RDONLY);
    if (descriptor < 0)
        return state.SkipWithError("could not open the file");
    for (auto _ : state)
        benchmark::DoNotOptimize(pread(descriptor, buffer.data(), size, 0));
    close(descriptor);
    SetBytes(state, size);
}
// Arg supplies the file size that state.range(0) returns, here 65536 and then 1048576 bytes. Real
// time matters for the comparison: the queued variants do their reading on another thread, which
// the caller's CPU time would leave out.
BENCHMARK(BM_WholeFile_Pread)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime();

void BM_WholeFile_Vfs(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(size);
    std::vector<char> buffer(size);
    // The File is opened once, like the descriptor in the pread peer, so the two differ only in
    // the layers each read passes through.
    File opened;
    if (!opened.Open(core::string(file.Path().c_str()), kFileOpenRead))
        return state.SkipWithError("could not open the file");
    for (auto _ : state)
        benchmark::DoNotOptimize(opened.Read(0, buffer.data(), size));
    SetBytes(state, size);
}
BENCHMARK(BM_WholeFile_Vfs)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime();

void BM_WholeFile_Async(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(size);
    std::vector<char> buffer(size);
    // One semaphore serves all iterations: each request signals it once and each iteration waits
    // once, so it is back at zero before the next request.
    PlatformSemaphore done;
    done.Create();
    WaitedCommand waited;
    for (auto _ : state)
    {
        waited.Prepare(file.Path(), buffer.data(), 0, size, done);
        AsyncReadRequest(waited.command);
        done.WaitForSignal(-1);
        // status may be read here without a lock, as the callback wrote it before signalling.
        if (waited.status != AsyncReadCommand::kStatusDone)
            return state.SkipWithError("read failed");
    }
    SetBytes(state, size);
}
BENCHMARK(BM_WholeFile_Async)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime();

// Eight whole-file reads queued at once: the read thread's throughput. They share one
// destination (the thread reads them one after the other), as the pread peer reuses its buffer.
void BM_WholeFile_AsyncBatch(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(size);
    const int count = 8;
    std::vector<char> buffer(size);
    Batch batch(count);
    // Path, offset and size are the same for each pass, so preparing stays outside the loop and
    // the timing covers only queueing, reading and the single wake-up.
    for (int i = 0; i < count; ++i)
        batch.Prepare(i, file.Path(), buffer.data(), 0, size);
    for (auto _ : state)
    {
        if (!batch.Run())
            return state.SkipWithError("read failed");
    }
    // One iteration reads all eight copies: for the 64 KB case that is 8 * 65536 = 524288 bytes.
    SetBytes(state, size * count);
}
BENCHMARK(BM_WholeFile_AsyncBatch)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime();

void BM_WholeFile_AsyncSync(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(size);
    std::vector<char> buffer(size);
    // No callback or semaphore is needed, since the result is read from the command itself once
    // the call returns. The command is built once and submitted again on each pass, so the path
    // string is not part of the timing, unlike in BM_WholeFile_Async.
    AsyncReadCommand command;
    command.path = core::string(file.Path().c_str());
    command.buffer = buffer.data();
    command.size = size;
    for (auto _ : state)
    {
        AsyncReadRequestSync(command);
        if (command.GetStatus() != AsyncReadCommand::kStatusDone)
            return state.SkipWithError("read failed");
    }
    SetBytes(state, size);
}
BENCHMARK(BM_WholeFile_AsyncSync)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime();

void BM_WholeFile_PreadOpenClose(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(size);
    std::vector<char> buffer(size);
    for (auto _ : state)
    {
        const int descriptor = open(file.Path().c_str(), O_RDONLY);
        struct stat info;
        // The length comes from the open file and not from size, so that this path pays for a size
        // query just as the VFS variant does with accessor.Size(). The buffer holds size bytes, so
        // the file must not be longer than that.
        fstat(descriptor, &info);
        benchmark::DoNotOptimize(pread(descriptor, buffer.data(), static_cast<size_t>(info.st_size), 0));
        close(descriptor);
    }
    SetBytes(state, size);
}
BENCHMARK(BM_WholeFile_PreadOpenClose)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime();

void BM_WholeFile_VfsOpenClose(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(size);
    std::vector<char> buffer(size);
    for (auto _ : state)
    {
        // Constructed inside the loop so that the accessor's own setup and teardown are timed
        // along with open, size, read and close.
        FileAccessor accessor;
        accessor.Open(file.Path().c_str(), kFileOpenRead);
        uint64_t count = 0;
        accessor.ReadAt(0, accessor.Size(), buffer.data(), &count);
        accessor.Close();
        benchmark::DoNotOptimize(count);
    }
    SetBytes(state, size);
}
BENCHMARK(BM_WholeFile_VfsOpenClose)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime();

// --- 7 KB blocks ------------------------------------------------------------------------------

uint64_t NextBlock(uint64_t offset)
{
    offset += kBlockSize;
    // Wraps to 0 as soon as a whole block would pass the end, so each read is a full 7168 bytes.
    // The last block starts at 16765952; the next offset, 16773120, plus 7168 exceeds 16777216 and
    // gives 0.
    return offset + kBlockSize > kLargeFileSize ? 0 : offset;
}

void BM_Block7K_Pread(benchmark::State& state)
{
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(kLargeFileSize);
    std::vector<char> buffer(kBlockSize);
    const int descriptor = open(file.Path().c_str(), O_RDONLY);
    if (descriptor < 0)
        return state.SkipWithError("could not open the file");
    uint64_t offset = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pread(descriptor, buffer.data(), kBlockSize, static_cast<off_t>(offset)));
        offset = NextBlock(offset);
    }
    close(descriptor);
    SetBytes(state, kBlockSize);
}
BENCHMARK(BM_Block7K_Pread)->UseRealTime();

void BM_Block7K_Vfs(benchmark::State& state)
{
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(kLargeFileSize);
    std::vector<char> buffer(kBlockSize);
    File opened;
    if (!opened.Open(core::string(file.Path().c_str()), kFileOpenRead))
        return state.SkipWithError("could not open the file");
    uint64_t offset = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(opened.Read(offset, buffer.data(), kBlockSize));
        offset = NextBlock(offset);
    }
    SetBytes(state, kBlockSize);
}
BENCHMARK(BM_Block7K_Vfs)->UseRealTime();

void BM_Block7K_Async(benchmark::State& state)
{
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(kLargeFileSize);
    std::vector<char> buffer(kBlockSize);
    PlatformSemaphore done;
    done.Create();
    WaitedCommand waited;
    uint64_t offset = 0;
    for (auto _ : state)
    {
        // Prepared on each pass because the offset moves. The wait below ends before the next
        // Prepare, so the command and the buffer are never refilled while in use.
        waited.Prepare(file.Path(), buffer.data(), offset, kBlockSize, done);
        AsyncReadRequest(waited.command);
        done.WaitForSignal(-1);
        offset = NextBlock(offset);
    }
    SetBytes(state, kBlockSize);
}
BENCHMARK(BM_Block7K_Async)->UseRealTime();

void BM_Block7K_AsyncBatch(benchmark::State& state)
{
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(kLargeFileSize);
    // Each request has its own slice, 64 * 7168 = 458752 bytes in all, unlike the whole-file
    // batch, which shares one destination.
    std::vector<char> buffer(kBlockSize * kBatch);
    Batch batch(kBatch);
    uint64_t offset = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            batch.Prepare(i, file.Path(), buffer.data() + i * kBlockSize, offset, kBlockSize);
            // offset carries on from one batch to the next, so the file is read in sequence. A
            // wrap can fall inside a batch: of the 2340 blocks, 36 batches take 2304, and the 37th
            // starts again at 0 after 36 requests.
            offset = NextBlock(offset);
        }
        if (!batch.Run())
            return state.SkipWithError("read failed");
    }
    SetBytes(state, kBlockSize * kBatch);
}
BENCHMARK(BM_Block7K_AsyncBatch)->UseRealTime();

void BM_Block7K_AsyncSync(benchmark::State& state)
{
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(kLargeFileSize);
    std::vector<char> buffer(kBlockSize);
    AsyncReadCommand command;
    command.path = core::string(file.Path().c_str());
    command.buffer = buffer.data();
    command.size = kBlockSize;
    for (auto _ : state)
    {
        AsyncReadRequestSync(command);
        // The command's own offset serves as the cursor, so nothing else in the request changes
        // between passes.
        command.offset = NextBlock(command.offset);
    }
    SetBytes(state, kBlockSize);
}
BENCHMARK(BM_Block7K_AsyncSync)->UseRealTime();
// --- 4 KB at scattered positions ---------------------------------------------------------------

constexpr size_t kPageReadSize = 4 * 1024;

// The next 4 KB-aligned position of a fixed scattered walk over the large file.
uint64_t NextPosition(uint64_t position)
{
    // 16 MB in 4 KB pages gives 4096 pages.
    constexpr uint64_t kPages = kLargeFileSize / kPageReadSize;
    // A linear congruential step on the page number. From position 0 it gives page 12345 % 4096 =
    // 57, position 233472, and then page 1662. With these constants and a power-of-two page count
    // the walk visits each page once before it repeats. Changing kPages to another kind of number
    // could shorten the cycle. The 64-bit position keeps the product from overflowing.
    return ((position / kPageReadSize) * 1103515245u + 12345u) % kPages * kPageReadSize;
}

void BM_Positioned4K_Pread(benchmark::State& state)
{
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(kLargeFileSize);
    std::vector<char> buffer(kPageReadSize);
    const int descriptor = open(file.Path().c_str(), O_RDONLY);
    if (descriptor < 0)
        return state.SkipWithError("could not open the file");
    // Both positioned benchmarks start at 0 and step with NextPosition, which is what makes their
    // sequences of positions identical.
    uint64_t position = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pread(descriptor, buffer.data(), kPageReadSize, static_cast<off_t>(position)));
        position = NextPosition(position);
    }
    close(descriptor);
    SetBytes(state, kPageReadSize);
}
BENCHMARK(BM_Positioned4K_Pread)->UseRealTime();

void BM_Positioned4K_Accessor(benchmark::State& state)
{
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(kLargeFileSize);
    std::vector<char> buffer(kPageReadSize);
    // Opened outside the loop, so only ReadAt and the position step are timed.
    FileAccessor accessor;
    if (!accessor.Open(file.Path().c_str(), kFileOpenRead))
        return state.SkipWithError("could not open the file");
    uint64_t position = 0;
    for (auto _ : state)
    {
        uint64_t count = 0;
        if (!accessor.ReadAt(position, kPageReadSize, buffer.data(), &count))
            return state.SkipWithError("read failed");
        benchmark::DoNotOptimize(count);
        position = NextPosition(position);
    }
    SetBytes(state, kPageReadSize);
}
BENCHMARK(BM_Positioned4K_Accessor)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(
        argc, argv,
        []
        {
            // The asynchronous benchmarks send their requests through this manager, so it has to
            // exist before the first of them runs and is destroyed by the second callback.
            CreateAsyncReadManager();
            return true;
        },
        [] { DestroyAsyncReadManager(); });
}
