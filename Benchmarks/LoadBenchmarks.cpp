// Loading serialized files through the persistent manager (LoadWholeFile: every object read,
// registered and awakened): files of 5e3, 5e4 and 5e5 small objects and a file of a few large
// float arrays, against peers that do the same work without the engine.
//
// The small-object peer reads the same file with pread (one descriptor, warm pages) and makes the
// same objects with plain containers: each object is allocated with new, decoded from its stored
// bytes (name, id, health, position, team) and registered by instance ID in an unordered_map
// sized for the file, as the engine registers each object in its object table. The stored
// offsets come from the engine's open file, outside the timing, as the engine's warm load has
// its object table from the file's metadata already. For the float arrays pread with warm pages
// is the peer: the load's work is the copy.
//
// The small file is loaded once more after the largest (AfterLarger), each side right after its
// own peer run: what a large load leaves behind (the system heap's free blocks scattered over
// what it freed) slows both the engine and the peer.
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
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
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
#include "Runtime/Serialize/SerializedFile.h"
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
const int kArrayCount = 4;
const size_t kArrayFloats = 4 * 1024 * 1024; // 16 MB per object

// A serialized file in /tmp (an ext4 folder here, so the page-cache drop takes effect),
// written once and removed when the program ends.
class BenchmarkSerializedFile
{
public:
    // smallCount 0: the file of large arrays.
    explicit BenchmarkSerializedFile(int smallCount)
    {
        const bool large = smallCount == 0;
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
            for (int i = 0; i < smallCount && ok; ++i)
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

// Written on first use, one file per object count.
const BenchmarkSerializedFile& SmallFile(int count)
{
    static std::map<int, std::unique_ptr<BenchmarkSerializedFile>> s_Files;
    std::unique_ptr<BenchmarkSerializedFile>& file = s_Files[count];
    if (file == nullptr)
        file = std::make_unique<BenchmarkSerializedFile>(count);
    return *file;
}

const BenchmarkSerializedFile& LargeFile()
{
    static BenchmarkSerializedFile s_File(0);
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

// The peer allocates from the system heap (malloc), not through the engine's global operator
// new, which would put the engine's allocator under the peer.
template <class T>
struct SystemAllocator
{
    using value_type = T;
    SystemAllocator() = default;
    template <class U>
    SystemAllocator(const SystemAllocator<U>&)
    {
    }
    T* allocate(size_t count)
    {
        if (void* memory = malloc(count * sizeof(T)))
            return static_cast<T*>(memory);
        abort();
    }
    void deallocate(T* pointer, size_t) { free(pointer); }
    friend bool operator==(const SystemAllocator&, const SystemAllocator&) { return true; }
    friend bool operator!=(const SystemAllocator&, const SystemAllocator&) { return false; }
};

using PeerString = std::basic_string<char, std::char_traits<char>, SystemAllocator<char>>;

// The peer's object: what LoadBenchSmallObject holds, in plain members.
struct PeerSmallObject
{
    PeerString name;
    int32_t id = 0;
    float health = 0;
    float position[3] = {0, 0, 0};
    uint8_t team = 0;
};

// Reads the stored form of LoadBenchSmallObject (the name's length and bytes padded to 4, the
// scalars, the team byte padded to 4); false when it does not take exactly size bytes.
bool DecodeSmallObject(const uint8_t* bytes, size_t size, PeerSmallObject& object)
{
    size_t at = 0;
    auto read = [&](void* target, size_t count)
    {
        if (size - at < count)
            return false;
        memcpy(target, bytes + at, count);
        at += count;
        return true;
    };
    auto align = [&] { at = (at + 3) & ~size_t(3); };
    int32_t length = 0;
    if (!read(&length, 4) || length < 0 || size - at < static_cast<size_t>(length))
        return false;
    object.name.assign(reinterpret_cast<const char*>(bytes + at), static_cast<size_t>(length));
    at += static_cast<size_t>(length);
    align();
    bool ok = read(&object.id, 4) && read(&object.health, 4) && read(object.position, 12) && read(&object.team, 1);
    align();
    return ok && at == size;
}

struct PeerEntry
{
    int32_t instanceID;
    uint32_t start;
    uint32_t size;
};

void PeerMakeSmallObjects(benchmark::State& state, const BenchmarkSerializedFile& source)
{
    if (!source.Ok())
        return state.SkipWithError("could not write the file");
    // The stored object table, from the engine's open file (outside the timing).
    const core::string path(source.Path().c_str());
    PersistentManager& manager = GetPersistentManager();
    SerializedFile* file = manager.GetFileByPath(path, 0);
    if (file == nullptr)
        return state.SkipWithError("the engine refused the file");
    std::vector<PeerEntry> entries;
    for (const SerializedFile::ObjectEntry& entry : file->GetObjects())
        entries.push_back(
            PeerEntry{manager.PathAndLocalIDToInstanceID(path, entry.localID), entry.start, entry.byteSize});
    manager.UnloadFile(path, true);

    const int descriptor = open(source.Path().c_str(), O_RDONLY);
    if (descriptor < 0)
        return state.SkipWithError("could not open the file");
    const off_t size = lseek(descriptor, 0, SEEK_END);
    std::vector<uint8_t, SystemAllocator<uint8_t>> buffer(static_cast<size_t>(size));
    std::unordered_map<int32_t, PeerSmallObject*, std::hash<int32_t>, std::equal_to<int32_t>,
                       SystemAllocator<std::pair<const int32_t, PeerSmallObject*>>>
        table;
    SystemAllocator<PeerSmallObject> objects;
    auto destroyAll = [&]
    {
        for (auto& [id, object] : table)
        {
            object->~PeerSmallObject();
            objects.deallocate(object, 1);
        }
        table.clear();
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        destroyAll();
        state.ResumeTiming();
        if (pread(descriptor, buffer.data(), buffer.size(), 0) != size)
            return state.SkipWithError("short read");
        table.reserve(entries.size());
        for (const PeerEntry& entry : entries)
        {
            if (uint64_t(entry.start) + entry.size > buffer.size())
                return state.SkipWithError("object outside the file");
            PeerSmallObject* object = new (objects.allocate(1)) PeerSmallObject;
            table.emplace(entry.instanceID, object);
            if (!DecodeSmallObject(buffer.data() + entry.start, entry.size, *object))
            {
                destroyAll();
                return state.SkipWithError("the peer does not read the stored form");
            }
        }
        benchmark::DoNotOptimize(table);
    }
    destroyAll();
    close(descriptor);
    state.counters["objects"] = static_cast<double>(entries.size());
}

// Arguments: object count, cold (the cold load is measured at 5e4 only).
void BM_LoadSmallObjects(benchmark::State& state)
{
    LoadWholeFile(state, SmallFile(static_cast<int>(state.range(0))), state.range(1) != 0);
}

void BM_PeerMakeSmallObjects(benchmark::State& state)
{
    PeerMakeSmallObjects(state, SmallFile(static_cast<int>(state.range(0))));
}

void BM_PreadSmallObjectsFile(benchmark::State& state)
{
    PreadFile(state, SmallFile(static_cast<int>(state.range(0))), state.range(1) != 0);
}

// Each size's peer runs right before the engine's load of that size: both allocate from the
// same system heap, which a larger run before them would leave in a different state.
BENCHMARK(BM_PeerMakeSmallObjects)->ArgName("objects")->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSmallObjects)
    ->ArgNames({"objects", "cold"})
    ->Args({5000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PeerMakeSmallObjects)->ArgName("objects")->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSmallObjects)
    ->ArgNames({"objects", "cold"})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PreadSmallObjectsFile)
    ->ArgNames({"objects", "cold"})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PeerMakeSmallObjects)->ArgName("objects")->Arg(500000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSmallObjects)
    ->ArgNames({"objects", "cold"})
    ->Args({500000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The small file again after the largest: a load leaves nothing behind that slows the next.
void BM_LoadSmallObjectsAfterLarger(benchmark::State& state)
{
    LoadWholeFile(state, SmallFile(static_cast<int>(state.range(0))), false);
}
BENCHMARK(BM_PeerMakeSmallObjects)->ArgName("objects")->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSmallObjectsAfterLarger)->ArgName("objects")->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
