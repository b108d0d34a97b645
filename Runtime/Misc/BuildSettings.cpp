#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/TevraVersion.h"
#include "Runtime/Utilities/Word.h"

using namespace settings_transfer;

namespace
{
// What data without a stored engine version is taken to be: older than anything readable.
const char* const kVersionOfUnversionedData = "1.6.0";

// Stored element of runtimeClassHashes: the class's persistent class ID ("Type*", -1 for
// none) and the hash.
struct StoredClassHash
{
    int32_t classID = -1;
    Hash128 hash;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (kIsTypeTreeGenerate<TransferFunction>)
        {
            transfer.BeginTransfer("first", "Type*", kMetaNone);
            transfer.SetCurrentByteSize(4);
            transfer.EndTransfer();
        }
        else
            transfer.Transfer(classID, "first");
        TransferWrapped<StoredHash128>(transfer, hash, "second");
    }
};

struct StoredScriptHash
{
    Hash128 first;
    Hash128 second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferWrapped<StoredHash128>(transfer, first, "first");
        TransferWrapped<StoredHash128>(transfer, second, "second");
    }
};

} // namespace

// Stored sizes bound the element counts that readers accept.
template <>
struct SerializeTraits<StoredClassHash>
{
    static constexpr size_t kMinStoredSize = 4 + 16;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    static void Transfer(StoredClassHash& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template <>
struct SerializeTraits<StoredScriptHash>
{
    static constexpr size_t kMinStoredSize = 16 + 16;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    static void Transfer(StoredScriptHash& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

namespace
{
bool ClassHashLess(const BuildSettings::ClassHash& a, const BuildSettings::ClassHash& b)
{
    if (a.first != b.first)
        return std::less<const TypeRecord*>()(a.first, b.first);
    // The halves are compared as little-endian 64-bit numbers: the host's own order here.
    if (a.second.hashData.u64[0] != b.second.hashData.u64[0])
        return a.second.hashData.u64[0] < b.second.hashData.u64[0];
    return a.second.hashData.u64[1] < b.second.hashData.u64[1];
}

const TypeRecord* TypeForStoredClassID(int32_t classID)
{
    if (classID == -1 || !TypeManager::IsCreated())
        return nullptr;
    TypeManager& types = TypeManager::Get();
    const TypeRecord* type = types.FindTypeByClassID(classID);
    return type != nullptr ? type : types.GetPlaceholderType(classID);
}

bool EqualIgnoringCase(const core::string& a, const core::string& b)
{
    return a.size() == b.size() && StrICmp(a.c_str(), b.c_str()) == 0;
}

// Whether the path's first component is the folder name (ASCII case ignored), with the path
// ending after it or going on with '/'.
bool BeginsWithFolder(const core::string& path, const char* folder)
{
    const size_t length = strlen(folder);
    if (path.size() < length || StrNICmp(path.c_str(), folder, length) != 0)
        return false;
    return path.size() == length || path[length] == '/';
}
} // namespace

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      scenes(kMemDynamicArray),
      levels(kMemDynamicArray),
      preloadedPlugins(kMemDynamicArray),
      enabledVRDevices(kMemDynamicArray),
      buildTags(kMemDynamicArray),
      runtimeClassHashes(kMemDynamicArray),
      scriptHashes(kMemDynamicArray),
      m_Version(kMemString),
      m_GraphicsAPIs(kMemDynamicArray),
      m_Refused(false)
{
    SetConstructedValues();
}

BuildSettings::~BuildSettings() = default;

void BuildSettings::SetConstructedValues()
{
    scenes.clear_dealloc();
    levels.clear_dealloc();
    preloadedPlugins.clear_dealloc();
    enabledVRDevices.clear_dealloc();
    buildTags.clear_dealloc();
    buildGUID = GUID();
    runtimeClassHashes.clear_dealloc();
    scriptHashes.clear_dealloc();
    enableDynamicBatching = true;
    hasShadows = true;
    hasSoftShadows = true;
    hasLocalLightShadows = true;
    isDebugBuild = true;
    usesOnMouseEvents = true;
    hasClusterRendering = false;
    m_Version.assign(kVersionOfUnversionedData);
    m_GraphicsAPIs.clear_dealloc();
}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    levels.resize_initialized(scenes.size());
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = FormatString("level%d", static_cast<int>(i));
}

core::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= levels.size())
        return core::string(kMemString);
    return core::string(levels[static_cast<size_t>(index)], kMemString);
}

int BuildSettings::GetSceneIndex(const core::string& name) const
{
    if (name.find('/') == core::string::npos)
    {
        for (size_t i = 0; i < scenes.size(); ++i)
        {
            if (EqualIgnoringCase(DeletePathNameExtension(GetLastPathNameComponent(scenes[i])), name))
                return static_cast<int>(i);
        }
        return -1;
    }
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        if (EqualIgnoringCase(scenes[i], name))
            return static_cast<int>(i);
    }
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        core::string path = DeletePathNameExtension(scenes[i]);
        if (BeginsWithFolder(path, "Assets"))
            path = RemoveFirstPathComponent(path);
        if (EqualIgnoringCase(path, name))
            return static_cast<int>(i);
    }
    return -1;
}

bool BuildSettings::IsSupportedVersion(const core::string& version)
{
    const TevraVersion stored(version.c_str());
    const TevraVersion oldest(kOldestSupportedVersion);
    return !(stored < oldest);
}

void BuildSettings::Refuse()
{
    TEVRA_LOG_ERROR("Incompatible build settings.");
    const core::string version(m_Version);
    SetConstructedValues();
    m_Version = version;
    m_Refused = true;
}

template <class TransferFunction>
void BuildSettings::TransferClassHashes(TransferFunction& transfer)
{
    dynamic_array<StoredClassHash> stored(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        stored.resize_initialized(runtimeClassHashes.size());
        for (size_t i = 0; i < runtimeClassHashes.size(); ++i)
        {
            const TypeRecord* type = runtimeClassHashes[i].first;
            stored[i].classID = type != nullptr ? type->persistentTypeID : -1;
            stored[i].hash = runtimeClassHashes[i].second;
        }
    }
    TransferMap(transfer, stored, "runtimeClassHashes");
    if constexpr (TransferFunction::IsReading())
    {
        runtimeClassHashes.clear();
        runtimeClassHashes.reserve(stored.size());
        for (const StoredClassHash& entry : stored)
            runtimeClassHashes.push_back(ClassHash(TypeForStoredClassID(entry.classID), entry.hash));
        std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end(), &ClassHashLess);
    }
}

template <class TransferFunction>
void BuildSettings::TransferScriptHashes(TransferFunction& transfer)
{
    dynamic_array<StoredScriptHash> stored(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        stored.resize_initialized(scriptHashes.size());
        for (size_t i = 0; i < scriptHashes.size(); ++i)
        {
            stored[i].first = scriptHashes[i].first;
            stored[i].second = scriptHashes[i].second;
        }
    }
    TransferMap(transfer, stored, "scriptHashes");
    if constexpr (TransferFunction::IsReading())
    {
        scriptHashes.clear();
        scriptHashes.reserve(stored.size());
        for (const StoredScriptHash& entry : stored)
            scriptHashes.push_back(ScriptHash(entry.first, entry.second));
    }
}

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    SetStoredVersion(transfer, kStoredVersion);
    // No references to visit.
    if constexpr (TransferFunction::IsRemapping())
        return;
    else
    {
        transfer.Transfer(scenes, "scenes");
        transfer.Align();
        transfer.Transfer(preloadedPlugins, "preloadedPlugins");
        transfer.Align();
        transfer.Transfer(enabledVRDevices, "enabledVRDevices");
        transfer.Align();
        transfer.Transfer(buildTags, "buildTags");
        transfer.Align();
        TransferWrapped<StoredGUID>(transfer, buildGUID, "buildGUID");
        transfer.Transfer(hasShadows, "hasShadows");
        transfer.Transfer(hasSoftShadows, "hasSoftShadows");
        transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
        transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
        transfer.Transfer(isDebugBuild, "isDebugBuild");
        transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
        transfer.Transfer(hasClusterRendering, "hasClusterRendering");
        transfer.Align();

        if constexpr (TransferFunction::IsReading())
        {
            // Type-tree data without a version is as old as unversioned data.
            m_Refused = false;
            m_Version.assign(kVersionOfUnversionedData);
        }
        transfer.Transfer(m_Version, "m_Version");
        if constexpr (TransferFunction::IsReading())
        {
            if (!IsSupportedVersion(m_Version))
            {
                Refuse();
                return;
            }
        }

        TransferClassHashes(transfer);
        TransferScriptHashes(transfer);
        transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_CLASS(BuildSettings, kClassIDBuildSettings, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

BuildSettings& GetBuildSettings()
{
    return *GetBuildSettingsPtr();
}

BuildSettings* GetBuildSettingsPtr()
{
    return DynamicObjectCast<BuildSettings>(GetManagerFromContext(ManagerContext::kBuildSettings));
}
