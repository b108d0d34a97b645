/*
 * Holds the table that ties each fixed message index to a method name, and converts between method
 * array entries and engine messages. The table's order must match ScriptMessageIndex, because
 * lookups use the index directly. Start and Main therefore appear twice, once for the plain
 * entries and once for the coroutine ones.
 */
#include "Runtime/Managed/ScriptBehaviourMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Profiler/ProfilerMarker.h"

namespace
{
ProfilerMarker s_ScriptAssetRenew(kProfilerCategoryScripts, "ScriptAsset.Renew");
ProfilerMarker s_ScriptRebuildFromAwake(kProfilerCategoryScripts, "Script RebuildFromAwake");
ProfilerMarker s_ScriptAssetPopulateMethods(kProfilerCategoryScripts, "ScriptAsset.PopulateMethods");

// As stored: the lengths are part of the table, not computed from the names.
const ScriptMessageName kFixedMessages[kScriptMessageFixedCount] = {
    {"Update", 6},
    {"LateUpdate", 10},
    {"FixedUpdate", 11},
    {"Awake", 5},
    {"__internalAwake", 15},
    {"Start", 5},
    {"Main", 4},
    {"OnRenderObject", 14},
    {"OnEnable", 8},
    {"OnEnableINTERNAL", 16},
    {"OnDisable", 9},
    {"OnDisableINTERNAL", 17},
    {"Start", 5},
    {"Main", 4},
    {"OnRenderImage", 13},
    {"OnDrawGizmos", 12},
    {"OnGUI", 5},
    {"OnValidate", 10},
    {"OnDestroy", 9},
    {"OnAudioFilterRead", 17},
    {"OnDidApplyAnimationProperties", 29},
    {"", 0},
    {"", 0},
    {"", 0},
    {"", 0},
    {"", 0},
    {"", 0},
    {"", 0},
};
// A separate object gives an out-of-range index something valid to refer to.
const ScriptMessageName kUnnamed = {"", 0};
} // namespace

const ScriptMessageName& GetScriptMessageName(int32_t index)
{
    if (index < 0 || index >= kScriptMessageFixedCount)
        return kUnnamed;
    return kFixedMessages[index];
}

int32_t GetScriptMethodArraySize()
{
    // With 100 registered messages the array has 28 + 100 = 128 entries, so the count must be
    // final before arrays are sized from it.
    return kScriptMessageFixedCount + static_cast<int32_t>(GetMessageHandler().GetMessageCount());
}

const MessageIdentifier* GetEngineMessageOfEntry(int32_t entry)
{
    if (entry < kScriptMessageFixedCount)
        return nullptr;
    // Reverses GetEngineMessageEntry: entry 31 is message 31 - 28 = 3.
    return GetMessageHandler().GetMessage(entry - kScriptMessageFixedCount);
}

ProfilerMarker& GetScriptAssetRenewMarker()
{
    return s_ScriptAssetRenew;
}

ProfilerMarker& GetScriptRebuildFromAwakeMarker()
{
    return s_ScriptRebuildFromAwake;
}

ProfilerMarker& GetScriptAssetPopulateMethodsMarker()
{
    return s_ScriptAssetPopulateMethods;
}
