// Loading serialized files through the persistent manager (LoadWholeFile: every object read,
// registered and awakened): a file of 5e4 small objects and a file of a few large float arrays,
// each cold and warm, against reading the same bytes with pread.
//
// Between iterations, outside the timing, the loaded objects are destroyed as unloading unused
// assets destroys them (their file entries stay, so the next load reads them again under the
// same instance IDs). "Warm": the file stays open in its manager slot and its bytes in the page
// cache. "Cold": the manager also closes the file's slot (UnloadFile), the asynchronous read
// manager drops its cached descriptor for the path, and the file's pages are dropped from the
// page cache with posix_fadvise(POSIX_FADV_DONTNEED) after an fdatasync; the load then opens the
// file again (header and metadata) and its bytes come from the disk. The pread peers read the
// whole file into memory with one descriptor: cold drops the pages first, warm reads cached ones.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/ClassIDRemapTable.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

// A small object: a name and a few scalars, about 40 bytes stored.
class LoadBenchSmallObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(LoadBenchSmallObject, NamedObject)

    LoadBenchSmallObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~LoadBenchSmallObject() override = default;

    int32_t m_Id = 0;
    float m_Health = 0;
    float m_Position[3] = {0, 0, 0};
    uint8_t m_Team = 0;
};

template <class TransferFunction>
void LoadBenchSmallObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Id, "m_Id");
    transfer.Transfer(m_Health, "m_Health");
    transfer.Transfer(m_Position[0], "x");
    transfer.Transfer(m_Position[1], "y");
    transfer.Transfer(m_Position[2], "z");
    transfer.Transfer(m_Team, "m_Team");
    transfer.Align();
}

IMPLEMENT_OBJECT_CLASS(LoadBenchSmallObject, 990101, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(LoadBenchSmallObject)

// A large object: one float array.
class LoadBenchArrayObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(LoadBenchArrayObject, NamedObject)

    LoadBenchArrayObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Values(label) {}
    ~LoadBenchArrayObject() override = default;

    dynamic_array<float> m_Values;
};

template <class TransferFunction>
void LoadBenchArrayObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Values, "m_Values");
}

IMPLEMENT_OBJECT_CLASS(LoadBenchArrayObject, 990102, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(LoadBenchArrayObject)

namespace
{
const int kSmallCount = 50000;
const int kArrayCount = 4;
const size_t kArrayFloats = 4 * 1024 * 1024; // 16 MB per object

// A serialized file in /tmp (an ext4 folder here, so the page-cache drop takes effect),
// written once and removed when the program ends.
class BenchmarkSerializedFile
{
public:
    explicit BenchmarkSerializedFile(bool large)
    {
        char pattern[] = "/tmp/tevra-load-bench-XXXXXX";
        const int descriptor = mkstemp(pattern);
        if (descriptor < 0)
            return;
        close(descriptor);
        SerializedFileWriter writer(SerializedFileWriter::Settings{});
        std::vector<Object*> objects;
        bool ok = true;
        if (large)
        {
            for (int i = 0; i < kArrayCount && ok; ++i)
            {
                LoadBenchArrayObject* object = CreateObjectFromCode<LoadBenchArrayObject>();
                object->m_Values.resize_uninitialized(kArrayFloats);
                for (size_t v = 0; v < kArrayFloats; ++v)
                    object->m_Values[v] = static_cast<float>(v) * 0.5f;
                objects.push_back(object);
                ok = writer.AddObject(*object, i + 1);
            }
        }
        else
        {
            for (int i = 0; i < kSmallCount && ok; ++i)
            {
                LoadBenchSmallObject* object = CreateObjectFromCode<LoadBenchSmallObject>();
                object->SetName("unit");
                object->m_Id = i;
                object->m_Health = 100.0f - static_cast<float>(i % 100);
                object->m_Team = static_cast<uint8_t>(i % 4);
                objects.push_back(object);
                ok = writer.AddObject(*object, i + 1);
            }
        }
        ok = ok && writer.WriteToFile(pattern);
        for (Object* object : objects)
            DestroySingleObject(object);
        if (ok)
            m_Path = pattern;
        else
            unlink(pattern);
    }
    ~BenchmarkSerializedFile()
    {
        if (!m_Path.empty())
            unlink(m_Path.c_str());
    }
    BenchmarkSerializedFile(const BenchmarkSerializedFile&) = delete;
    BenchmarkSerializedFile& operator=(const BenchmarkSerializedFile&) = delete;

    const std::string& Path() const { return m_Path; }
    bool Ok() const { return !m_Path.empty(); }

private:
    std::string m_Path;
};

const BenchmarkSerializedFile& SmallFile()
{
    static BenchmarkSerializedFile s_File(false);
    return s_File;
}

const BenchmarkSerializedFile& LargeFile()
{
    static BenchmarkSerializedFile s_File(true);
    return s_File;
}

// Drops the file's pages from the page cache.
bool DropPageCache(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return false;
    const bool dropped = fdatasync(descriptor) == 0 && posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED) == 0;
    close(descriptor);
    return dropped;
}

// The objects a whole-file load made, by instance ID (taken once, after the first load).
std::vector<int32_t> LoadedInstanceIDs(const core::string& path)
{
    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    GetPersistentManager().GetLoadableLocalIDs(path, localIDs);
    std::vector<int32_t> ids;
    for (int64_t localID : localIDs)
        ids.push_back(GetPersistentManager().PathAndLocalIDToInstanceID(path, localID));
    return ids;
}

// Destroys the loaded objects as unloading unused assets does: their file entries stay, so the
// next load reads them again under the same instance IDs.
void DestroyLoaded(const std::vector<int32_t>& ids)
{
    for (int32_t id : ids)
    {
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObjectKeepFileEntry(object);
    }
}

void LoadWholeFile(benchmark::State& state, const BenchmarkSerializedFile& source, bool cold)
{
    if (!source.Ok())
        return state.SkipWithError("could not write the file");
    const core::string path(source.Path().c_str());
    PersistentManager& manager = GetPersistentManager();
    if (manager.LoadWholeFile(path) != 0)
        return state.SkipWithError("the engine refused the file");
    const std::vector<int32_t> ids = LoadedInstanceIDs(path);
    uint64_t bytes = 0;
    const uint64_t fileSize = static_cast<uint64_t>(std::filesystem::file_size(source.Path()));
    for (auto _ : state)
    {
        state.PauseTiming();
        DestroyLoaded(ids);
        if (cold)
        {
            manager.UnloadFile(path, true);
            AsyncReadCloseCachedFile(path);
            if (!DropPageCache(source.Path()))
                return state.SkipWithError("could not drop the file's pages");
        }
        state.ResumeTiming();
        if (manager.LoadWholeFile(path) != 0)
            return state.SkipWithError("the engine refused the file");
        bytes += fileSize;
    }
    DestroyLoaded(ids);
    manager.UnloadFile(path, true);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["objects"] = static_cast<double>(ids.size());
}

void PreadFile(benchmark::State& state, const BenchmarkSerializedFile& source, bool cold)
{
    if (!source.Ok())
        return state.SkipWithError("could not write the file");
    const int descriptor = open(source.Path().c_str(), O_RDONLY);
    if (descriptor < 0)
        return state.SkipWithError("could not open the file");
    const off_t size = lseek(descriptor, 0, SEEK_END);
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        if (cold)
        {
            state.PauseTiming();
            if (posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED) != 0)
                return state.SkipWithError("could not drop the file's pages");
            state.ResumeTiming();
        }
        if (pread(descriptor, buffer.data(), buffer.size(), 0) != size)
            return state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
        bytes += static_cast<uint64_t>(size);
    }
    close(descriptor);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_LoadSmallObjects(benchmark::State& state)
{
    LoadWholeFile(state, SmallFile(), state.range(0) != 0);
}
BENCHMARK(BM_LoadSmallObjects)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreadSmallObjectsFile(benchmark::State& state)
{
    PreadFile(state, SmallFile(), state.range(0) != 0);
}
BENCHMARK(BM_PreadSmallObjectsFile)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadLargeArrays(benchmark::State& state)
{
    LoadWholeFile(state, LargeFile(), state.range(0) != 0);
}
BENCHMARK(BM_LoadLargeArrays)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreadLargeArraysFile(benchmark::State& state)
{
    PreadFile(state, LargeFile(), state.range(0) != 0);
}
BENCHMARK(BM_PreadLargeArraysFile)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    osk::StartCollector();
    return RunRuntimeBenchmarks(
        argc, argv, [] { return StartBenchmarkObjectModel(); }, [] { StopBenchmarkObjectModel(); });
}
