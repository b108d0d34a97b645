#pragma once
// The build settings: the project-wide manager (context slot 10) that describes the build the
// player runs: its scenes in build order, the plug-ins to preload, the enabled virtual-reality
// devices, build tags and GUID, the rendering features it was made with, whether it is a
// development build, the engine version that made it, the preferred graphics interfaces and
// hashes of its engine classes and scripts. Loaded with the other global managers at start-up
// and read-only afterwards.
//
//   BuildSettings* build = GetBuildSettingsPtr();         // null before the managers load
//   int index = build->GetSceneIndex("Battle");          // -1 when no scene matches
//   core::string file = build->GetLevelName(index);      // "level1"
//
// Stored form (version 2): scenes, preloadedPlugins, enabledVRDevices, buildTags (each a
// vector of strings, aligned), buildGUID, seven flags (aligned), m_Version, runtimeClassHashes,
// scriptHashes, m_GraphicsAPIs (aligned).
//
// Data built by an engine older than 5.0.0a1 (or type-tree data without m_Version) cannot be
// read: loading logs "Incompatible build settings.", reads nothing further and leaves the
// manager empty, as constructed, with WasRefused() true. Loading the global managers then fails
// as for a missing manager (the slot stays empty and the failed-to-load text is returned), so the
// player stops instead of running without a scene list.
#include <cstdint>
#include <utility>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

class BuildSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager)

    static constexpr int16_t kStoredVersion = 2;
    // The oldest engine version whose build settings this player reads.
    static constexpr const char* kOldestSupportedVersion = "5.0.0a1";

    // Sorted vector maps: pairs in ascending key order.
    typedef std::pair<const TypeRecord*, Hash128> ClassHash;
    typedef std::pair<Hash128, Hash128> ScriptHash;

    BuildSettings(MemLabelId label, ObjectCreationMode mode);
    ~BuildSettings() override;

    // Names the levels "level0", "level1", ... one per scene.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // "level" and the index for 0 <= index < number of level names; otherwise empty.
    core::string GetLevelName(int index) const;
    int GetLevelCount() const { return static_cast<int>(levels.size()); }
    // The build index of the scene with that name or path, or -1. A name without '/' is
    // compared, ignoring ASCII case, with the scenes' file names without extension; a name
    // with '/' with the whole scene paths first, then with the paths without extension (and
    // without a leading "Assets/" folder).
    int GetSceneIndex(const core::string& name) const;

    // Whether stored data of that engine version can be read (not below 5.0.0a1).
    static bool IsSupportedVersion(const core::string& version);
    // True when the last load refused the stored data for its engine version.
    bool WasRefused() const { return m_Refused; }
    bool WasLoadRefused() const override { return m_Refused; }

    // --- Stored fields, in memory order ---
    dynamic_array<core::string> scenes; // scene paths; index = build index
    dynamic_array<core::string> levels; // runtime only: "level%d" per scene
    dynamic_array<core::string> preloadedPlugins;
    dynamic_array<core::string> enabledVRDevices;
    dynamic_array<core::string> buildTags;
    GUID buildGUID;
    dynamic_array<ClassHash> runtimeClassHashes; // by type record address, then hash
    dynamic_array<ScriptHash> scriptHashes;      // in stored order
    bool enableDynamicBatching;
    bool hasShadows;
    bool hasSoftShadows;
    bool hasLocalLightShadows;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    bool hasClusterRendering;
    core::string m_Version;
    dynamic_array<int32_t> m_GraphicsAPIs; // in order of preference

private:
    template <class TransferFunction>
    void TransferClassHashes(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferScriptHashes(TransferFunction& transfer);
    // Logs the refusal and drops what was read: the manager is as constructed but for m_Version.
    void Refuse();
    void SetConstructedValues();

    bool m_Refused;
};

// The manager in context slot 10. Only once the global managers are loaded; code that may run
// earlier uses GetBuildSettingsPtr.
BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();
