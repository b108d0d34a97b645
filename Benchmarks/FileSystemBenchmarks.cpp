// Routing a path to its handler (the shared lock on every lookup), building entries on the
// stack, and reading through the local handler against plain POSIX reads.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "Benchmarks/BenchmarkTemporaryFile.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
// A handler that claims paths with its prefix and serves nothing.
class PrefixHandler : public FileSystemHandler
{
public:
    // Takes the string by value and moves it in, so the temporary built in MountHandlers is not
    // copied.
    explicit PrefixHandler(std::string prefix) : m_Prefix(std::move(prefix)) {}
    bool Open(FileEntry&, FileOpenMode, uint32_t) override { return false; }
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry&) override { return true; }
    bool Seek(FileEntry&, int64_t, FileOrigin) override { return false; }
    uint64_t Position(FileEntry&) override { return 0; }
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry&) override { return 0; }
    bool CanHandle(const char* path) override
    {
        return m_Prefix.compare(0, std::string::npos, path, m_Prefix.size()) == 0;
    }
    core::string ToAbsolutePath(const char* path) override { return core::string(path); }
    // Any path this handler claims counts as absolute, which fits ToAbsolutePath returning its
    // input unchanged.
    bool IsAbsolutePath(const char* path) override { return CanHandle(path); }
    void Attach(FileEntry& entry) override { entry.SetHandler(this, this); }
    void Detach(FileEntry&) override {}
    const char* GetName() const override { return "Prefix"; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Lock(FileEntry&, FileLockOperation) override { return false; }
    bool Enumerate(FileEntry&, FileSystemEntryList&, bool, uint64_t&, uint32_t) override { return false; }
    bool Exists(FileEntry&) override { return false; }

private:
    std::string m_Prefix;
};

// The list of handlers currently mounted, kept across benchmark runs and created on first use. It
// holds owning raw pointers: MountHandlers creates and deletes them. It has no lock, so one thread
// at a time may change it.
std::vector<PrefixHandler*>& MountedHandlers()
{
    static std::vector<PrefixHandler*> s_Handlers;
    return s_Handlers;
}

// Brings the number of mounted handlers to exactly count, adding or removing as needed. From an
// empty list, 4 mounts the prefixes mount0: to mount3:, and 0 later removes them all.
void MountHandlers(int count)
{
    std::vector<PrefixHandler*>& handlers = MountedHandlers();
    while (static_cast<int>(handlers.size()) < count)
    {
        // The number is the list's size before the push. Because removal also works from the back,
        // a prefix is never in use twice.
        handlers.push_back(new PrefixHandler("mount" + std::to_string(handlers.size()) + ":"));
        GetVirtualFileSystem().MountHandler(handlers.back());
    }
    while (static_cast<int>(handlers.size()) > count)
    {
        // Unmounting must come before the delete, or the file system would still hold a pointer to
        // a destroyed handler.
        GetVirtualFileSystem().UnmountHandler(handlers.back());
        delete handlers.back();
        handlers.pop_back();
    }
}

// Routing with N mounted handlers; the path falls through to the root handler.
void BM_FindHandler(benchmark::State& state)
{
    // Only thread 0 changes the mounts. The benchmark library holds all threads at the start of
    // the timing loop until each has arrived, so the handlers are in place before any lookup is
    // timed.
    if (state.thread_index() == 0)
        MountHandlers(static_cast<int>(state.range(0)));
    VirtualFileSystem& fileSystem = GetVirtualFileSystem();
    for (auto _ : state)
        benchmark::DoNotOptimize(fileSystem.FindHandler("/data/level0"));
    // The threads also meet at the end of the loop, so no lookup is still running when the
    // handlers are removed. Moving this into the loop would break that.
    if (state.thread_index() == 0)
        MountHandlers(0);
}
// Four runs: 0 or 4 handlers, each with 1 and with 4 threads. The difference between thread counts
// shows what sharing the lookup costs. The mounted prefixes start with "mount" and the path with a
// slash, so none of them matches.
BENCHMARK(BM_FindHandler)->Arg(0)->Arg(4)->Threads(1)->Threads(4);

void BM_FileEntryFromPath(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Built and destroyed on each pass, so both costs are in the figure. Reading the handler
        // afterwards keeps the compiler from dropping the work.
        FileEntry entry("/data/sharedassets0.assets");
        benchmark::DoNotOptimize(entry.GetHandler());
    }
}
BENCHMARK(BM_FileEntryFromPath);

constexpr size_t kFileSize = 16 << 20;

void BM_ReadAtThroughAccessor(benchmark::State& state)
{
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(kFileSize);
    const size_t chunk = static_cast<size_t>(state.range(0));
    std::vector<char> buffer(chunk);
    FileAccessor accessor;
    if (!accessor.Open(file.Path().c_str(), kFileOpenRead))
    {
        state.SkipWithError("could not open the temporary file");
        return;
    }
    uint64_t position = 0;
    for (auto _ : state)
    {
        uint64_t count = 0;
        accessor.ReadAt(position, chunk, buffer.data(), &count);
        // Both chunk sizes divide the 16 MB file, so the position returns exactly to 0, after 4096
        // reads of 4096 bytes or 256 reads of 65536, and no read crosses the end. A chunk size
        // that does not divide it would give short reads.
        position = (position + chunk) % kFileSize;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk));
}
BENCHMARK(BM_ReadAtThroughAccessor)->Arg(4096)->Arg(65536);

// The peer: pread on a descriptor, no engine layer.
void BM_ReadAtPosix(benchmark::State& state)
{
    const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(kFileSize);
    const size_t chunk = static_cast<size_t>(state.range(0));
    std::vector<char> buffer(chunk);
    const int descriptor = open(file.Path().c_str(), O_RDONLY);
    if (descriptor < 0)
    {
        state.SkipWithError("could not open the temporary file");
        return;
    }
    off_t position = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pread(descriptor, buffer.data(), chunk, position));
        // Same walk as in BM_ReadAtThroughAccessor, so the two figures can be compared. The sum is
        // done in size_t to match kFileSize and then turned back into the signed off_t that pread
        // takes.
        position = static_cast<off_t>((static_cast<size_t>(position) + chunk) % kFileSize);
    }
    close(descriptor);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk));
}
BENCHMARK(BM_ReadAtPosix)->Arg(4096)->Arg(65536);
} // namespace

// The stock main is enough here, as nothing in these benchmarks queues asynchronous reads.
BENCHMARK_MAIN();
