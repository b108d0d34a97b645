// Reading 64 MB archives through the engine against the bare decoders on the same blocks (the
// archive files sit in the page cache, so the figures show decoding and the layers' cost):
//   Whole/<kind>:       the one 64 MB file of the archive read whole through the archive file
//                       system; Bare: every block decoded straight from memory into one buffer;
//                       BareFromFile: each block's stored bytes read with pread, then decoded
//                       (what any reader of the file pays; the engine's own cost is the rest).
//   Random4K/<kind>:    4 KB at a random offset of the whole file (each read lands in another
//                       block, which is decoded); Bare: the containing block decoded, 4 KB copied.
//   Random4KInBlock/<kind>: 4 KB at random offsets inside one 128 KB block: after the first read,
//                       served from the block cache without decoding.
// Blocks are 128 KB; LZ4 blocks written by the LZ4 encoder, LZMA blocks at preset level 1.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lzma.h>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "DataBuilder/ArchiveWriter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticCallbackNode.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
// 64 << 20 is 67,108,864 bytes, which kBlockSize divides into exactly 512 blocks, so the data
// leaves no shorter block at its end.
constexpr size_t kDataSize = 64 << 20;
constexpr uint32_t kBlockSize = 128 << 10;
constexpr size_t kReadSize = 4096;

// Text-like bytes with noise: LZ4 shrinks them to about half, LZMA further.
std::vector<uint8_t> MakeData()
{
    std::vector<uint8_t> bytes(kDataSize);
    // The seed is fixed and the arithmetic wraps modulo 2^32, so the same bytes come out on every
    // run and figures from separate runs compare the same data.
    uint32_t state = 12345;
    // The text is 62 characters long without its terminator, which is the modulus used below; a
    // change to the words has to change that number too.
    static const char kWords[] = "tevra archive block data mech battle unit shader mesh texture ";
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The top three bits are zero for one state in eight, and that byte becomes noise taken
        // from bits 16 to 23. Otherwise the position moves on one letter per three bytes, jittered
        // by the top two bits: at i = 300 with a jitter of 2, (100 + 2) % 62 = 40 picks the "t" of
        // "unit".
        bytes[i] = (state >> 29) == 0 ? uint8_t(state >> 16) : uint8_t(kWords[(i / 3 + (state >> 30)) % 62]);
    }
    return bytes;
}

// One archive of one kind: its file, its blocks in memory and the tables to find them.
struct ArchiveFixture
{
    std::string path;
    std::string folder;
    std::vector<uint8_t> fileBytes;
    // This vector and the four after it run in parallel: index i describes the same block in each,
    // so they have to grow together.
    std::vector<uint32_t> uncompressedSizes;
    std::vector<uint32_t> compressedSizes;
    std::vector<uint32_t> kinds;
    std::vector<uint64_t> uncompressedOffsets;
    std::vector<uint64_t> compressedOffsets; // into fileBytes
    // Stays false on every early return of BuildFixture; the benchmarks test it before they use
    // the tables.
    bool ok = false;

    // The file goes first because rmdir removes an empty directory only. An empty name means
    // nothing was created, or that the fixture merely borrows another's tables. A fixture with
    // names set is held by one unique_ptr and passed by reference, since a copy's destructor would
    // delete the files under the original.
    ~ArchiveFixture()
    {
        if (!path.empty())
            unlink(path.c_str());
        if (!folder.empty())
            rmdir(folder.c_str());
    }
};

// Built on the first call and kept until the process ends, so the LZ4 and LZMA archives hold the
// same content.
const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> s_Data = MakeData();
    return s_Data;
}

// Returns a fixture in every case, never null; a failure at any step shows as ok being false, and
// the destructor then clears up whatever had been created.
std::unique_ptr<ArchiveFixture> BuildFixture(CompressionType kind)
{
    std::unique_ptr<ArchiveFixture> fixture(new ArchiveFixture());
    // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tevra-archive-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return fixture;
    // Set only once the directory exists, so the destructor does not try to remove a folder that
    // was not made here.
    fixture->folder = pattern;
    fixture->path = fixture->folder + "/data.tevra3d";
    ArchiveInputFile file;
    file.path = "data.bin";
    file.bytes = Data();
    ArchiveWriteOptions options;
    options.blockCompression = kind;
    options.blocksInfoCompression = kind;
    options.blockSize = kBlockSize;
    options.lzmaLevel = 1;
    std::string error;
    if (!BuildArchive({file}, options, fixture->fileBytes, error))
        return fixture;
    FILE* out = fopen(fixture->path.c_str(), "wb");
    if (out == nullptr)
        return fixture;
    const bool written =
        fwrite(fixture->fileBytes.data(), 1, fixture->fileBytes.size(), out) == fixture->fileBytes.size();
    // Closed before the reader opens the path, because until then the last bytes may still sit in
    // stdio's buffer.
    fclose(out);
    if (!written)
        return fixture;

    // The engine's own reading of the tables tells where the blocks lie.
    ArchiveStorageReader* reader = TEVRA_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    const bool read = reader->ReadArchiveInfo(FileEntry(fixture->path.c_str()), 0, true, false) == kArchiveReadOk;
    if (read)
    {
        for (size_t i = 0; i < reader->GetBlocks().size(); ++i)
        {
            const ArchiveBlock& block = reader->GetBlocks()[i];
            fixture->uncompressedSizes.push_back(block.uncompressedSize);
            fixture->compressedSizes.push_back(block.compressedSize);
            // The flags word carries more than the compression kind; the mask leaves a value that
            // BareDecode can compare with the kCompression constants.
            fixture->kinds.push_back(block.flags & kBlockCompressionMask);
            fixture->uncompressedOffsets.push_back(reader->GetUncompressedOffsets()[i]);
            // The reader's offsets count from the start of the block data, so adding the data
            // offset gives a position in the file: 200 + 1000 becomes 1200. The same number then
            // serves as an index into fileBytes and as the offset for pread.
            fixture->compressedOffsets.push_back(reader->GetDataOffset() + reader->GetCompressedOffsets()[i]);
        }
        reader->ReleaseFile();
    }
    // Done whether or not the tables could be read, while ReleaseFile above belongs to the
    // successful path.
    reader->Release();
    fixture->ok = read;
    return fixture;
}

// Builds each archive on first use, ahead of the caller's timed loop, so the encoding is not
// measured. A failed build still fills the slot and is not tried again. The slot is filled without
// a lock, which relies on the benchmarks below being registered without Threads.
ArchiveFixture& Fixture(CompressionType kind)
{
    static std::unique_ptr<ArchiveFixture> s_Lz4;
    static std::unique_ptr<ArchiveFixture> s_Lzma;
    std::unique_ptr<ArchiveFixture>& slot = kind == kCompressionLz4 ? s_Lz4 : s_Lzma;
    if (!slot)
        slot = BuildFixture(kind);
    return *slot;
}

// The bare decoders, as a program without the engine would call them.
bool BareDecode(const ArchiveFixture& fixture, size_t block, uint8_t* destination)
{
    const uint8_t* source = fixture.fileBytes.data() + fixture.compressedOffsets[block];
    const uint32_t compressed = fixture.compressedSizes[block];
    const uint32_t uncompressed = fixture.uncompressedSizes[block];
    // Equal sizes mark a block stored as it is, whatever kind its flags name, so it is copied and
    // not handed to a decoder.
    if (fixture.kinds[block] == kCompressionNone || compressed == uncompressed)
    {
        memcpy(destination, source, uncompressed);
        return true;
    }
    // LZ4_decompress_safe returns the number of bytes written, or a negative value on bad input,
    // so this one comparison rejects both an error and a short block.
    if (fixture.kinds[block] == kCompressionLz4)
        return LZ4_decompress_safe(reinterpret_cast<const char*>(source), reinterpret_cast<char*>(destination),
                                   int(compressed), int(uncompressed)) == int(uncompressed);
    // The LZMA_VLI_UNKNOWN entry ends the filter chain. An LZMA block starts with five property
    // bytes, which fill in the first filter's options, and the raw stream follows directly.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, source, 5) != LZMA_OK)
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    bool decoded = lzma_raw_decoder(&stream, filters) == LZMA_OK;
    // With a null allocator liblzma takes the options from malloc, so they are the caller's to
    // free. This line is reached even when the decoder could not be set up.
    free(filters[0].options);
    stream.next_in = source + 5;
    stream.avail_in = compressed - 5;
    stream.next_out = destination;
    // Limits the output to this block's own size, so a bad stream cannot write over the next
    // block's place in the shared buffer.
    stream.avail_out = uncompressed;
    while (decoded && stream.avail_out > 0)
    {
        const lzma_ret result = lzma_code(&stream, LZMA_RUN);
        // Leaves decoded true; the avail_out test at the end then rejects a stream that finished
        // before filling the block.
        if (result == LZMA_STREAM_END)
            break;
        decoded = result == LZMA_OK && stream.avail_in > 0;
    }
    // Also valid on a stream still in its LZMA_STREAM_INIT state, so a failed setup needs no
    // separate path.
    lzma_end(&stream);
    return decoded && stream.avail_out == 0;
}

void BM_Whole(benchmark::State& state, CompressionType kind)
{
    ArchiveFixture& fixture = Fixture(kind);
    if (!fixture.ok)
        return state.SkipWithError("could not write the archive");
    // Mounting happens once, outside the timed loop, so reading the archive's tables is not part
    // of the figure.
    ArchiveFileSystem fileSystem(kMemFile, fixture.folder.c_str());
    if (!fileSystem.MountArchive(fixture.path.c_str(), nullptr))
        return state.SkipWithError("could not mount the archive");
    std::vector<uint8_t> buffer(kDataSize);
    const std::string inside = fixture.folder + "/data.bin";
    for (auto _ : state)
    {
        // A new accessor for each iteration puts the cost of opening the file into the measured
        // time, along with the read.
        FileAccessor file;
        uint64_t count = 0;
        if (!file.Open(FileEntry(inside.c_str(), &fileSystem), kFileOpenRead) ||
            !file.Read(buffer.size(), buffer.data(), &count) || count != buffer.size())
            return state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_WholeBare(benchmark::State& state, CompressionType kind)
{
    ArchiveFixture& fixture = Fixture(kind);
    if (!fixture.ok)
        return state.SkipWithError("could not write the archive");
    std::vector<uint8_t> buffer(kDataSize);
    for (auto _ : state)
    {
        for (size_t block = 0; block < fixture.uncompressedSizes.size(); ++block)
        {
            // Each block lands at its own place in the uncompressed data, so one pass rebuilds the
            // whole file in the buffer, as the engine's read does.
            if (!BareDecode(fixture, block, buffer.data() + fixture.uncompressedOffsets[block]))
                return state.SkipWithError("decode failed");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_WholeBareFromFile(benchmark::State& state, CompressionType kind)
{
    ArchiveFixture& fixture = Fixture(kind);
    const int descriptor = fixture.ok ? open(fixture.path.c_str(), O_RDONLY) : -1;
    if (descriptor < 0)
        return state.SkipWithError("could not open the archive");
    std::vector<uint8_t> buffer(kDataSize);
    // Its path and folder stay empty, so its destructor leaves the files of the real fixture
    // alone.
    ArchiveFixture fromFile; // the tables of the fixture over a buffer read from the file
    fromFile.uncompressedSizes = fixture.uncompressedSizes;
    fromFile.compressedSizes = fixture.compressedSizes;
    fromFile.kinds = fixture.kinds;
    fromFile.uncompressedOffsets = fixture.uncompressedOffsets;
    // Every block is read to the start of the same small buffer, so its source offset there is
    // zero whatever its place in the file.
    fromFile.compressedOffsets.assign(fixture.compressedOffsets.size(), 0);
    // Room for one stored block, which relies on no block taking more space compressed than
    // kBlockSize.
    fromFile.fileBytes.resize(kBlockSize);
    for (auto _ : state)
    {
        for (size_t block = 0; block < fixture.uncompressedSizes.size(); ++block)
        {
            const ssize_t size = ssize_t(fixture.compressedSizes[block]);
            // A short read counts as a failure, just like pread's -1; size is signed so that both
            // compare correctly.
            if (pread(descriptor, fromFile.fileBytes.data(), size_t(size), off_t(fixture.compressedOffsets[block])) !=
                    size ||
                !BareDecode(fromFile, block, buffer.data() + fixture.uncompressedOffsets[block]))
            {
                close(descriptor);
                return state.SkipWithError("decode failed");
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    close(descriptor);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_Random4K(benchmark::State& state, CompressionType kind, bool inOneBlock)
{
    ArchiveFixture& fixture = Fixture(kind);
    if (!fixture.ok)
        return state.SkipWithError("could not write the archive");
    ArchiveFileSystem fileSystem(kMemFile, fixture.folder.c_str());
    if (!fileSystem.MountArchive(fixture.path.c_str(), nullptr))
        return state.SkipWithError("could not mount the archive");
    // One accessor serves all iterations, so unlike the whole-file runs the time covers the reads
    // and not the opening.
    FileAccessor file;
    const std::string inside = fixture.folder + "/data.bin";
    if (!file.Open(FileEntry(inside.c_str(), &fileSystem), kFileOpenRead))
        return state.SkipWithError("open failed");
    // The bare run uses the same seed and the same range, so for equal iteration counts both sides
    // read the same sequence of offsets.
    std::mt19937_64 random(42);
    const uint64_t span = inOneBlock ? kBlockSize : kDataSize;
    // Block 7 starts at 917,504. The largest offset drawn is 126,975 beyond that, so the read ends
    // at 1,048,575 at the latest, just inside the block's end at 1,048,576.
    const uint64_t base = inOneBlock ? 7 * uint64_t(kBlockSize) : 0;
    uint8_t buffer[kReadSize];
    for (auto _ : state)
    {
        const uint64_t offset = base + random() % (span - kReadSize);
        uint64_t count = 0;
        if (!file.ReadAt(offset, kReadSize, buffer, &count) || count != kReadSize)
            return state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadSize));
}

void BM_Random4KBare(benchmark::State& state, CompressionType kind)
{
    ArchiveFixture& fixture = Fixture(kind);
    if (!fixture.ok)
        return state.SkipWithError("could not write the archive");
    std::mt19937_64 random(42);
    std::vector<uint8_t> block(kBlockSize);
    uint8_t buffer[kReadSize];
    for (auto _ : state)
    {
        const uint64_t offset = random() % (kDataSize - kReadSize);
        // Plain division finds the block because every block but the last has to hold exactly
        // kBlockSize bytes.
        const size_t index = size_t(offset / kBlockSize);
        const uint64_t inBlock = offset - fixture.uncompressedOffsets[index];
        if (!BareDecode(fixture, index, block.data()))
            return state.SkipWithError("decode failed");
        // A read that crosses into the next block decodes that one too, as the engine does.
        const uint64_t first = std::min<uint64_t>(kReadSize, kBlockSize - inBlock);
        // For offset 262,000 the index is 1 and inBlock is 130,928, so 144 bytes come from this
        // block and 3,952 from the start of the next. They are copied out now because the second
        // decode overwrites the same block buffer.
        memcpy(buffer, block.data() + inBlock, first);
        if (first < kReadSize)
        {
            // Block index + 1 exists here: offsets stay below kDataSize - kReadSize, so a read
            // that crosses a boundary cannot begin in the last block.
            if (!BareDecode(fixture, index + 1, block.data()))
                return state.SkipWithError("decode failed");
            memcpy(buffer + first, block.data(), kReadSize - first);
        }
        benchmark::DoNotOptimize(buffer);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadSize));
}

// UseRealTime bases the rates on wall time, so waiting and work done on other threads count too,
// not just the processor time of the benchmark's thread.
BENCHMARK_CAPTURE(BM_Whole, Lz4, kCompressionLz4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WholeBare, Lz4, kCompressionLz4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WholeBareFromFile, Lz4, kCompressionLz4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Whole, Lzma, kCompressionLzma)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WholeBare, Lzma, kCompressionLzma)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WholeBareFromFile, Lzma, kCompressionLzma)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Random4K, Lz4, kCompressionLz4, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_Random4KBare, Lz4, kCompressionLz4)->UseRealTime();
BENCHMARK_CAPTURE(BM_Random4K, Lzma, kCompressionLzma, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_Random4KBare, Lzma, kCompressionLzma)->UseRealTime();
BENCHMARK_CAPTURE(BM_Random4K, Lz4InBlock, kCompressionLz4, true)->UseRealTime();
BENCHMARK_CAPTURE(BM_Random4K, LzmaInBlock, kCompressionLzma, true)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
