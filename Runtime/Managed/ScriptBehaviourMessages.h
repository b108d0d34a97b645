#pragma once
// The methods a script behaviour's class may have that the engine calls by name: the fixed
// messages (Update, Awake, OnEnable, ...) and, after them, one entry per registered engine
// message (MessageIdentifier). A class's script cache holds one method pointer per entry, in
// this order, null where the class has no acceptable method:
//
//   ScriptingMethodPtr update = methods[kScriptMessageUpdate];
//   ScriptingMethodPtr onCollision = methods[GetEngineMessageEntry(kOnCollisionEnter.GetMessageID())];
//
// Entries kScriptMessageStart and kScriptMessageMain hold Start and Main only when they are plain
// methods; kScriptMessageCoroutineStart and kScriptMessageCoroutineMain hold them whether or not
// they return an enumerator (every start call uses the latter two).
#include <cstdint>

class MessageIdentifier;
class ProfilerMarker;

enum ScriptMessageIndex : int32_t
{
    kScriptMessageUpdate = 0,
    kScriptMessageLateUpdate = 1,
    kScriptMessageFixedUpdate = 2,
    kScriptMessageAwake = 3,
    kScriptMessageInternalAwake = 4,
    kScriptMessageStart = 5,
    kScriptMessageMain = 6,
    kScriptMessageOnRenderObject = 7,
    kScriptMessageOnEnable = 8,
    kScriptMessageOnEnableInternal = 9,
    kScriptMessageOnDisable = 10,
    kScriptMessageOnDisableInternal = 11,
    kScriptMessageCoroutineStart = 12,
    kScriptMessageCoroutineMain = 13,
    kScriptMessageOnRenderImage = 14,
    kScriptMessageOnDrawGizmos = 15,
    kScriptMessageOnGUI = 16,
    kScriptMessageOnValidate = 17,
    kScriptMessageOnDestroy = 18,
    kScriptMessageOnAudioFilterRead = 19,
    kScriptMessageOnDidApplyAnimationProperties = 20,
    // Entries 21 to 27 are unnamed.
    kScriptMessageFixedCount = 28,
};

// A fixed entry's method name and its length; the unnamed entries are "" with length 0.
struct ScriptMessageName
{
    const char* name;
    int32_t length;
};

// The fixed entry of that index (0 .. kScriptMessageFixedCount - 1); an index outside that range
// gives the unnamed entry.
const ScriptMessageName& GetScriptMessageName(int32_t index);

// The entry of an engine message, by its message ID.
inline int32_t GetEngineMessageEntry(int32_t messageID)
{
    return kScriptMessageFixedCount + messageID;
}

// The number of entries of a method array: the fixed entries and one per registered engine
// message (the messages of GetMessageHandler(), numbered when the engine initialised).
int32_t GetScriptMethodArraySize();

// The engine message behind an entry at or after the fixed ones, or null.
const MessageIdentifier* GetEngineMessageOfEntry(int32_t entry);

// The markers registered beside the table (scripts category): a script asset renewing its class's
// cache, a behaviour rebuilding its instance when it wakes, and a cache filling its method array.
ProfilerMarker& GetScriptAssetRenewMarker();
ProfilerMarker& GetScriptRebuildFromAwakeMarker();
ProfilerMarker& GetScriptAssetPopulateMethodsMarker();
