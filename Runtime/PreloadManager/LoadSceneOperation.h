#pragma once
// The preload-manager operation that brings one scene into memory. On the loading thread it reads
// the scene's shared assets and the objects of its scene file and sorts them for waking up; on
// the main thread it wakes the shared assets up over several frames, then, in one final step,
// replaces (single, first scene) or extends (additive) the loaded scenes, wakes the scene's
// objects up in awake order, installs its settings managers and tells the engine and the scripts
// that the scene is loaded. The scene manager creates it with its scene record and queues it.
//
//   LoadSceneOperation* op = GetSceneManager().LoadSceneAsyncNameIndex("Arena", -1, {1, 0}, false);
//   op->SetAllowSceneActivation(false);   // held at progress 0.9 after its time-sliced part
//   ...
//   op->SetAllowSceneActivation(true);    // the next pump finishes it
//
// A scene file that cannot be read ends the operation with an error: the scene record leaves the
// scene list and the loaded scenes stay as they were.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/CallbackArray.h"

class TevraScene;

class IEnlighten;

class LoadSceneOperation : public LoadOperation
{
public:
    // Run first when a loaded scene starts its integration on the main thread: the player drops
    // the on-screen keyboard's focus and starts touch input afresh. Null runs nothing.
    static void SetIntegrationStartedHook(void (*hook)());
    // What the scene-load timing callbacks receive, with the scene's name.
    struct Timings
    {
        int32_t buildIndex;
        float loadingMs;
        float integrationMs;
        float timeSlicedMs;
        float totalMs;
    };
    typedef CallbackArrayN<const Timings&, const char*> TimingCallbacks;

    explicit LoadSceneOperation(MemLabelId label);
    // Releases its reference on the scene.
    ~LoadSceneOperation() override;

    // Set by the scene manager before queueing; the operation takes over one reference.
    void SetScene(TevraScene* scene) { m_Scene = scene; }
    TevraScene* GetScene() const { return m_Scene; }
    void SetSceneFileName(const core::string& fileName) { m_SceneFileName.assign(fileName.c_str()); }
    const core::string& GetSceneFileName() const { return m_SceneFileName; }
    void SetLoadMode(int32_t mode) { m_LoadMode = mode; }
    int32_t GetLoadMode() const { return m_LoadMode; }
    void SetMustCompleteNextFrame(bool value) { m_MustCompleteNextFrame = value; }
    // True when the scene file could not be read: the final step then only reports it.
    bool HasFailed() const { return m_Failed; }

    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    void ReportTimings(float loadingMs, float integrationMs, float timeSlicedMs, float totalMs) override;
    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() const override { return m_MustCompleteNextFrame; }
    bool AllowsLoadingDuringIntegration() const override { return true; }
    core::string GetDebugName() const override;

    // Heard at the completion of every scene load; nothing in the engine registers here.
    static TimingCallbacks& GetTimingCallbacks();

private:
    // The GI steps after the scene's objects are read: its GI data loaded and staged (when it
    // has lightmap settings), then every GI system queued and the environment re-sent.
    void LoadSceneGIData(IEnlighten& gi);
    void SortSceneObjects(dynamic_array<int64_t>& load, dynamic_array<size_t>& sceneOwned,
                          dynamic_array<size_t>& toAwake);
    void IntegrateSingle();
    void AwakeScene();
    void EndFailedLoad();

    TevraScene* m_Scene = nullptr;
    core::string m_SceneFileName;
    AwakeFromLoadQueue m_AwakeQueue;
    int32_t m_LoadMode = 0;
    bool m_AllowSceneActivation = true;
    bool m_TimeSliceFinished = false;
    bool m_MustCompleteNextFrame = false;
    bool m_Failed = false;
};
