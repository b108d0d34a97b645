#pragma once
// How the Game Center back end hands its results to script code: static methods of the script
// class GameCenterPlatform, found by name, called now on the calling thread (attached to the
// scripting domain) or queued and called on the main thread by the player-loop system
// "PostLateUpdate/ExecuteGameCenterCallbacks", one queued result per frame, oldest first.
//
// A queued result keeps its script callback object alive through a strong handle until it has
// been delivered. Its other arguments are kept as plain values (numbers, texts) and become script
// values only when it is delivered: the collector does not see the queue's memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "Runtime/Scripting/ScriptingGCHandle.h"

class ScriptingArguments;

// A script callback object held for a request until its result is delivered. Shared by the
// request's completion handlers; the handle is released when the last of them lets go.
typedef std::shared_ptr<ScriptingGCHandle> GcCallbackHold;
GcCallbackHold HoldGameCenterCallback(ScriptingObjectPtr callback);

// One argument of a queued result.
struct GcArgument
{
    enum Kind
    {
        kInt,
        kBool,
        kString, // a null text stays a null script string
    } kind = kInt;
    int32_t intValue = 0;
    std::optional<std::string> text;

    static GcArgument Int(int32_t value) { return {kInt, value, std::nullopt}; }
    static GcArgument Bool(bool value) { return {kBool, value ? 1 : 0, std::nullopt}; }
    static GcArgument String(std::optional<std::string> value) { return {kString, 0, std::move(value)}; }
};

// Calls GameCenterPlatform.<methodName> now with the arguments.
void InvokeGameCenterCallback(const char* methodName, ScriptingArguments& arguments);
// Queues a call of GameCenterPlatform.<methodName>; with a callback hold, its object comes first.
void QueueGameCenterCallback(const char* methodName, GcCallbackHold callback, std::vector<GcArgument> arguments);
// The player-loop system: delivers the oldest queued result, if any.
void ExecuteGameCenterCallbacks();
size_t GetQueuedGameCenterCallbackCount();
// Drops every queued result (the process is ending, or a test starts afresh).
void ClearGameCenterCallbacks();
