// Loading a scene of 1e4 game objects with transforms (100 roots of 99 children each) through
// the scene manager and the preload manager: from a loose file and from the same file packed in
// an archive mounted through the archive file system, synchronously (LoadSceneSync) and
// asynchronously (a queued load pumped once per frame until it is done).
//
// Between iterations, outside the timing, the loaded scene and its objects are unloaded and the
// scene file's slot is closed, so that every load opens the file again (its bytes stay in the
// page cache).
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include "DataBuilder/ArchiveWriter.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/ClassIDRemapTable.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
// Writes one scene to a temporary folder, then loads it repeatedly in four variants and times the
// loads alone. BenchmarkScene makes the loose file first and builds the archive from its bytes, so
// both variants read the same content. The name level0 ties the parts together: BM_LoadScene
// redirects it to the loose or the packed path, and UnloadEverything closes the file under that
// name. The scene is made on the first call of GetScene, when the object model is running, and
// main releases it after the loaded objects and before the object model stops.
constexpr int kRoots = 100;
// A root and its 99 children make 100 game objects, so 100 roots give 10,000. Each has a transform
// stored beside it, so the file holds 20,000 objects.
constexpr int kChildrenPerRoot = 99;

// The scene written once: loose in a folder, and packed in an archive mounted on another.
class BenchmarkScene
{
public:
    BenchmarkScene()
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array. If
        // it fails, m_Folder stays empty and m_Ok stays false.
        char pattern[] = "/tmp/tevra-scene-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        m_Folder = pattern;
        // PackArchive reads level0 back from the folder, so it runs only after WriteScene has
        // succeeded.
        m_Ok = WriteScene(m_Folder + "/level0") && PackArchive();
    }
    ~BenchmarkScene()
    {
        if (m_Archive != nullptr)
        {
            // The handler leaves the file system before it is deleted, so that no path lookup can
            // reach a freed object. The folder with the archive file goes last.
            GetVirtualFileSystem().UnmountHandler(m_Archive);
            TEVRA_DELETE(m_Archive, kMemFile);
        }
        // With an error code, remove_all reports a failed removal without throwing a filesystem
        // error out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    // An instance owns its folder and its mounted handler; a copy would unmount and delete the
    // same handler a second time.
    BenchmarkScene(const BenchmarkScene&) = delete;
    BenchmarkScene& operator=(const BenchmarkScene&) = delete;

    bool Ok() const { return m_Ok; }
    std::string ScenePath(bool archived) const { return (archived ? m_Folder + "/Packed" : m_Folder) + "/level0"; }

private:
    static bool WriteScene(const std::string& path)
    {
        SerializedFileWriter writer(SerializedFileWriter::Settings{});
        std::vector<GameObject*> roots;
        // Local IDs follow the order of adding: the first root takes 1 and its transform 2, its
        // first child 3 and 4, and the last transform 20,000.
        int64_t localID = 1;
        bool added = true;
        for (int r = 0; r < kRoots; ++r)
        {
            GameObject* root = CreateGameObject("Root", "Transform", nullptr);
            roots.push_back(root);
            // After one failed AddObject the && skips the later ones and the file is not written,
            // but the objects created here are still destroyed below.
            added = added && writer.AddObject(*root, localID++) && writer.AddObject(*root->QueryTransform(), localID++);
            for (int c = 0; c < kChildrenPerRoot; ++c)
            {
                GameObject* child = CreateGameObject("Child", "Transform", nullptr);
                child->QueryTransform()->SetParent(root->QueryTransform());
                added = added && writer.AddObject(*child, localID++) &&
                        writer.AddObject(*child->QueryTransform(), localID++);
            }
        }
        const bool written = added && writer.WriteToFile(path);
        for (GameObject* root : roots)
            DestroyObjectHighLevel(root);
        return written;
    }

    bool PackArchive()
    {
        std::ifstream in(m_Folder + "/level0", std::ios::binary);
        ArchiveInputFile file;
        file.path = "level0";
        file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::string error;
        const std::string archive = m_Folder + "/data.tevra3d";
        if (!WriteArchiveFile(archive, {file}, ArchiveWriteOptions(), error))
            return false;
        // Packed is a mount point, not a folder made on disk. The archive's entry level0 appears
        // below it, which gives the path that ScenePath(true) returns.
        m_Archive = TEVRA_NEW(ArchiveFileSystem, kMemFile)(kMemFile, (m_Folder + "/Packed").c_str());
        return m_Archive->MountArchive(archive.c_str(), nullptr) && GetVirtualFileSystem().MountHandler(m_Archive);
    }

    std::string m_Folder;
    ArchiveFileSystem* m_Archive = nullptr;
    bool m_Ok = false;
};

// Made by the first benchmark and destroyed before the runtime stops (it unmounts its archive).
std::unique_ptr<BenchmarkScene> s_Scene;

BenchmarkScene& GetScene()
{
    // A scene that could not be built is kept too, so later benchmarks see Ok() return false and
    // are skipped without another attempt.
    if (s_Scene == nullptr)
        s_Scene = std::make_unique<BenchmarkScene>();
    return *s_Scene;
}

// Runs between timed loads and once more at shutdown. The file is closed last, after the objects
// that were loaded from it.
void UnloadEverything()
{
    RuntimeSceneManager& manager = GetSceneManager();
    manager.RemoveUnloadedScenes();
    UnloadGameObjectsForSceneLoad();
    GetPersistentManager().UnloadFile(core::string("level0"), true);
}

// Arguments: archived (0 loose, 1 archive), asynchronous (0 LoadSceneSync, 1 pumped).
void BM_LoadScene(benchmark::State& state)
{
    const bool archived = state.range(0) != 0;
    const bool asynchronous = state.range(1) != 0;
    BenchmarkScene& scene = GetScene();
    if (!scene.Ok())
        return state.SkipWithError("could not write the scene");
    PersistentManager& persistent = GetPersistentManager();
    persistent.SetPathRedirect(core::string("level0"), core::string(scene.ScenePath(archived).c_str()));
    RuntimeSceneManager& manager = GetSceneManager();
    LoadSceneParameters parameters;
    parameters.loadMode = kLoadSceneAdditive;
    const core::string path("Assets/Bench.scene");
    const core::string fileName("level0");
    size_t loadedRoots = 0;
    int frames = 0;
    for (auto _ : state)
    {
        TevraScene* loaded = nullptr;
        if (asynchronous)
        {
            LoadSceneOperation* operation =
                manager.CreateSceneAndLoadOperation(path, fileName, core::string(), GUID(), 0, parameters, &loaded);
            // Nothing else happens between two pumps, so the measured time holds no other frame
            // work.
            while (!operation->IsDone())
            {
                GetPreloadManager().UpdatePreloading();
                ++frames;
            }
            // A failure clears loaded, so that the single null test below covers both ways of
            // loading. The operation is questioned before Release gives up this reference to it.
            if (operation->HasFailed())
                loaded = nullptr;
            else
                loadedRoots = loaded->GetRootCount();
            operation->Release();
        }
        else
        {
            loaded = manager.LoadSceneSync(path, fileName, core::string(), GUID(), 0, parameters);
            if (loaded != nullptr)
                loadedRoots = loaded->GetRootCount();
        }
        state.PauseTiming();
        if (loaded == nullptr || loadedRoots != kRoots)
        {
            // Restarts the timer so that the pause above is matched on this way out as well.
            state.ResumeTiming();
            return state.SkipWithError("the scene did not load whole");
        }
        UnloadEverything();
        state.ResumeTiming();
    }
    persistent.SetPathRedirect(core::string("level0"), core::string());
    state.counters["gameObjects"] = kRoots * (kChildrenPerRoot + 1);
    // kAvgIterations divides the total by the number of iterations: 60 pumps over 20 loads are
    // reported as 3.
    if (asynchronous)
        state.counters["pumps"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
// Real time includes waiting and work done on other threads, which the CPU time of the calling
// thread would leave out.
BENCHMARK(BM_LoadScene)
    ->ArgNames({"archived", "async"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    osk::StartCollector();
    return RunRuntimeBenchmarks(
        argc, argv, [] { return StartBenchmarkObjectModel(); },
        []
        {
            // Preloading ends first, so that no load is under way while the scenes and their file
            // are taken down. The reset does nothing if a benchmark filter kept the scene from
            // being made.
            StopPreloadManager();
            ReleasePreloadManager();
            UnloadEverything();
            s_Scene.reset();
            StopBenchmarkObjectModel();
        });
}
