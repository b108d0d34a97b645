/*
 * Finds or builds the one record that all users of a script class share. GetOrCreate asks the
 * scripting manager's registry first; on a miss, Build decides the kind and, for a usable class,
 * gathers its instance methods by name, checks their signatures and stores the accepted ones in an
 * array indexed by message. A class that cannot be used still gets a record, with a negative kind
 * and an empty array. Lifetime runs on an atomic count in which the registry holds one reference,
 * so a caller follows GetOrCreate with Retain and ends with Release.
 */
#include "Runtime/Managed/ScriptAssetCache.h"
#include <cstring>
#include <string_view>
#include <unordered_map>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviourMessages.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Word.h"

namespace
{
static_assert(ScriptAssetCache::kFixedMessageCount == kScriptMessageFixedCount, "one fixed message table");

// Script errors of a class's messages: errors the log classifies by bit 0x800.
constexpr int32_t kScriptErrorMode = 0x804;

// The manager's class-library classes; all null without a manager.
const CommonScriptingClasses& Common()
{
    // Returned when there is no manager, so callers can read a member without testing the set
    // first. Its members are null, so a comparison with one of them also needs a test that the
    // other side is not null.
    static const CommonScriptingClasses s_None;
    const CommonScriptingClasses* common = GetCommonScriptingClasses();
    return common != nullptr ? *common : s_None;
}

// The methods of a class by name, as its messages see them: a derived class's method hides a
// base method of the same name, and of one class's methods of one name the first wins.
using MethodMap =
    std::unordered_map<std::string_view, ScriptingMethodPtr, std::hash<std::string_view>,
                       std::equal_to<std::string_view>,
                       stl_allocator<std::pair<const std::string_view, ScriptingMethodPtr>, kMemTempAllocId>>;

// Walks from the class towards its bases. try_emplace leaves an existing key alone, so the first
// method met under a name stays: with Update in both a class and its base, the class's own is
// kept. The keys are views of the method names, not copies, so the map must not outlive those
// names.
void CollectMethods(ScriptingClassPtr klass, ScriptingClassPtr stopAfter, MethodMap& methods)
{
    Scripting::TempAllocVector<ScriptingMethodPtr> own;
    for (ScriptingClassPtr current = klass; current != nullptr; current = Scripting::GetParentClass(current))
    {
        own.clear();
        Scripting::GetMethods(current, own);
        for (ScriptingMethodPtr method : own)
        {
            // Static methods are passed over entirely: a static Update neither serves as the
            // message nor hides an instance Update of a base class.
            if (Scripting::IsInstanceMethod(method))
                methods.try_emplace(std::string_view(Scripting::GetMethodName(method)), method);
        }
        // Tested after the methods were taken, so stopAfter's own methods are still included. A
        // null stopAfter lets the walk run to the root.
        if (current == stopAfter)
            break;
    }
}

ScriptingMethodPtr FindByName(const MethodMap& methods, const char* name)
{
    auto it = methods.find(std::string_view(name));
    return it != methods.end() ? it->second : nullptr;
}

// One cache build's context for its log entries.
struct BuildLog
{
    const char* className;
    int32_t scriptInstanceID;
    int64_t managerInstanceID;

    void Write(const core::string& message, int32_t mode) const
    {
        // The entry borrows the message's characters, so the string must live until the dispatch
        // returns. File and line are those of this method for every entry; the script concerned is
        // identified by the instance ID.
        LogEntryData entry;
        entry.message = message.c_str();
        entry.file = __FILE__;
        entry.line = __LINE__;
        entry.mode = mode;
        entry.instanceID = scriptInstanceID;
        entry.identifier = managerInstanceID;
        DispatchLogEntry(entry);
    }
    void ScriptError(const core::string& message) const { Write(message, kScriptErrorMode); }
};

ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int32_t index)
{
    return Scripting::GetClassFromType(Scripting::GetMethodParameterType(method, index));
}

// The two-parameter messages: each parameter receives its expected class (or is System.Object).
bool CheckTwoParameters(ScriptingMethodPtr method, const char* messageName, const ScriptingClassPtr expected[2],
                        const char* const expectedNames[2], const BuildLog& log)
{
    if (Scripting::GetMethodParameterCount(method) != 2)
    {
        log.ScriptError(
            FormatString("Script error (%s): %s.\nThe function must have exactly %i parameters.\nThe function "
                         "will be ignored.",
                         log.className, messageName, 2));
        return false;
    }
    const ScriptingClassPtr systemObject = Common().systemObject;
    for (int32_t i = 0; i < 2; ++i)
    {
        ScriptingClassPtr parameter = ParameterClass(method, i);
        // The question is asked from the expected class, with the parameter as the base: a method
        // may declare the expected class or one of its bases, but not a class derived from it. If
        // the expected class could not be resolved it is null, and then only System.Object passes.
        const bool passes =
            parameter != nullptr &&
            (parameter == systemObject || (expected[i] != nullptr && Scripting::IsSubclassOf(expected[i], parameter)));
        if (!passes)
        {
            log.ScriptError(
                FormatString("Script error(%s): %s.\nThe function parameters have to be of type: %s and %s.\nThe "
                             "function will be ignored.",
                             log.className, messageName, expectedNames[0], expectedNames[1]));
            return false;
        }
    }
    return true;
}

ScriptingClassPtr RenderTextureClass()
{
    // The result is null before the type manager exists or when the type is not registered.
    // OnRenderImage then accepts only two System.Object parameters.
    if (!TypeManager::IsCreated())
        return nullptr;
    const TypeRecord* type = TypeManager::Get().FindTypeByName("RenderTexture");
    return type != nullptr ? Scripting::GetScriptingClassForType(type) : nullptr;
}

// Whether a fixed message's method has a signature the message accepts; logs why not.
bool AcceptFixedMessage(int index, const char* name, ScriptingMethodPtr method, const BuildLog& log)
{
    if (index == kScriptMessageOnRenderImage)
    {
        const ScriptingClassPtr renderTexture = RenderTextureClass();
        const ScriptingClassPtr expected[2] = {renderTexture, renderTexture};
        const char* const names[2] = {"RenderTexture", "RenderTexture"};
        return CheckTwoParameters(method, name, expected, names, log);
    }
    if (index == kScriptMessageOnAudioFilterRead)
    {
        const CommonScriptingClasses& common = Common();
        const ScriptingClassPtr expected[2] = {common.floatSingleArray, common.int32};
        const char* const names[2] = {"float[]", "int"};
        return CheckTwoParameters(method, name, expected, names, log);
    }
    // The messages that are handed arguments have returned above, so from here on a single
    // parameter is enough to refuse the method.
    if (Scripting::GetMethodParameterCount(method) != 0)
    {
        log.ScriptError(FormatString("Script error (%s): %s() can not take parameters.", log.className, name));
        return false;
    }
    const ScriptingClassPtr returned = Scripting::GetClassFromType(Scripting::GetMethodReturnType(method));
    // The declared return class must be IEnumerator itself. A method declared to return some other
    // class that implements it counts as a plain method.
    if (returned != nullptr && returned == Common().iEnumerator)
    {
        // Refused without a log entry, because the same method is taken at the two coroutine
        // indexes just below. Any other message with an enumerator method is an error that the
        // script's writer has to see.
        if (index == kScriptMessageStart || index == kScriptMessageMain)
            return false; // the coroutine entries hold it
        if (index == kScriptMessageCoroutineStart || index == kScriptMessageCoroutineMain)
            return true;
        log.ScriptError(FormatString("Script error (%s): %s() can not be a coroutine.", log.className, name));
        return false;
    }
    // Plain methods pass at the coroutine indexes too. ScriptBehaviour::CallStart calls only those
    // entries, so a Start that returns nothing reaches it through here.
    return true;
}

// The engine type a script class stands for: its own pairing or its nearest base's.
const TypeRecord* EngineTypeOf(const ScriptingManager& manager, ScriptingClassPtr klass)
{
    // The walk begins with the class itself, so its own pairing wins over a base's. Null comes
    // back only when no class up to the root is paired.
    for (ScriptingClassPtr current = klass; current != nullptr; current = Scripting::GetParentClass(current))
    {
        if (const TypeRecord* type = manager.GetNativeTypeForClass(current))
            return type;
    }
    return nullptr;
}

// Checks a method against the one value an engine message may carry. No parameter passes, two or
// more never do, and a single one is compared with the message's type. The order counts: the
// message's own script class and System.Object return before the ref/out test and the native type
// comparison.
bool AcceptEngineMessage(const MessageIdentifier& message, ScriptingMethodPtr method, const BuildLog& log)
{
    const core::string header = FormatString("Script error: %s\n", message.name);
    const int32_t parameterCount = Scripting::GetMethodParameterCount(method);
    if (parameterCount > 1)
    {
        log.ScriptError(header + "The message must have 0 or 1 parameters.\nThe message will be ignored.");
        return false;
    }
    if (parameterCount == 0)
        return true;
    const TypeRecord* argumentType = message.parameterType;
    if (argumentType == nullptr)
    {
        log.ScriptError(header + "The message may not have any parameters.\nThe message will be ignored.");
        return false;
    }
    ScriptingTypePtr parameterType = Scripting::GetMethodParameterType(method, 0);
    ScriptingClassPtr parameter = Scripting::GetClassFromType(parameterType);
    if (message.scriptParameterClassName != nullptr &&
        parameter == Scripting::GetClassFromName("TevraEngine.dll", "TevraEngine", message.scriptParameterClassName))
        return true;
    if (parameter != nullptr && parameter == Common().systemObject)
        return true;
    const char* argumentName = argumentType->className;
    if (Scripting::IsTypeByRef(parameterType))
    {
        log.ScriptError(header + (Scripting::IsTypeOut(parameterType) ? "out" : "ref") + " keyword is not allowed in " +
                        argumentName + " parameter.\nThe message will be ignored.");
        return false;
    }
    const ScriptingManager* manager = GetScriptingManagerPtr();
    bool matches = false;
    if (manager != nullptr && parameter != nullptr)
    {
        // With a size, the parameter may stand for a base of the argument's type: if the message
        // carries a D derived from B, a parameter for B passes, and one for a type derived from D
        // does not. Without a size, the parameter class's own pairing has to be exactly the
        // argument's type and its bases are not searched.
        if (argumentType->size != 0)
        {
            const TypeRecord* engineType = EngineTypeOf(*manager, parameter);
            matches = engineType != nullptr && argumentType->IsDerivedFrom(engineType);
        }
        else
            matches = manager->GetNativeTypeForClass(parameter) == argumentType;
    }
    if (!matches)
    {
        log.ScriptError(header + "This message parameter has to be of type: " + argumentName +
                        "\nThe message will be ignored.");
        return false;
    }
    return true;
}

// Every slot starts as null, so a message with no method and one whose method was refused look the
// same to a reader of the array. The method map is gathered once and serves both loops, which
// saves a walk up the hierarchy for each message.
void FillMethods(ScriptAssetCache& cache, const BuildLog& log)
{
    ProfilerMarkerScope marker(GetScriptAssetPopulateMethodsMarker());
    const int32_t size = GetScriptMethodArraySize();
    cache.methods.resize_initialized(static_cast<size_t>(size), nullptr);

    MethodMap methods;
    CollectMethods(cache.klass, GetCoreScriptingClasses().object, methods);

    for (int index = 0; index < kScriptMessageFixedCount; ++index)
    {
        const char* name = GetScriptMessageName(index).name;
        if (name[0] == '\0')
            continue;
        ScriptingMethodPtr method = FindByName(methods, name);
        if (method != nullptr && AcceptFixedMessage(index, name, method, log))
            cache.methods[static_cast<size_t>(index)] = method;
    }

    for (int32_t entry = kScriptMessageFixedCount; entry < size; ++entry)
    {
        const MessageIdentifier* message = GetEngineMessageOfEntry(entry);
        // A skipped entry keeps its slot, with null in it. Closing the gap would shift the later
        // entries and break the fixed relation between message ID and slot.
        if (message == nullptr || !message->HasOption(MessageIdentifier::kSendToScripts))
            continue;
        ScriptingMethodPtr method = FindByName(methods, message->name);
        if (method == nullptr)
            continue;
        // Logged as soon as the method is found, before its signature is checked. A deprecated
        // method with an acceptable signature is still stored and called.
        if (std::strcmp(message->name, "OnLevelWasLoaded") == 0)
            log.Write(FormatString("%s was found on %s\n%s", message->name, log.className,
                                   "This message has been deprecated and will be removed in a later version of "
                                   "Tevra.\nAdd a delegate to SceneManager.sceneLoaded instead to get notifications "
                                   "after scene loading has completed"),
                      kLogModeWarning);
        if (AcceptEngineMessage(*message, method, log))
            cache.methods[static_cast<size_t>(entry)] = method;
    }
}
} // namespace

ScriptAssetCache::ScriptAssetCache() : methods(MemLabelId{kMemDynamicArrayId}) {}

ScriptAssetCache* ScriptAssetCache::Create(ScriptingClassPtr klass)
{
    ScriptAssetCache* cache = TEVRA_NEW(ScriptAssetCache, kMemScriptingNativeRuntime)();
    cache->klass = klass;
    // The key depends on the class pointer alone. A null class gives the complement of 0, all bits
    // set, so every script whose class is missing maps to the same key.
    cache->key = KeyOf(klass);
    return cache;
}

ScriptAssetCache* ScriptAssetCache::Build(ScriptingClassPtr klass, const ScriptAsset* script, int32_t executionOrder)
{
    ScriptAssetCache* cache = Create(klass);
    cache->executionOrder = executionOrder;
    cache->kind = DecideKind(klass);
    // Unusable classes leave here: no method array, no signature errors, no attribute lookup and
    // no callbacks. A null class has kind -7 and so never reaches the calls below that read the
    // class.
    if (cache->kind < 0)
        return cache;

    const ScriptingManager* manager = GetScriptingManagerPtr();
    const BuildLog log{Scripting::GetClassName(klass), script != nullptr ? script->GetInstanceID() : 0,
                       manager != nullptr ? manager->GetInstanceID() : 0};
    FillMethods(*cache, log);

    // An order of 0 counts as not given, and only then is the class's attribute asked. Without an
    // attribute manager it stays 0.
    if (cache->executionOrder == 0)
    {
        if (ManagedAttributeManager* attributes = GetManagedAttributeManager())
            cache->executionOrder = attributes->GetDefaultExecutionOrderFor(klass);
    }
    // Comes last, so the callbacks get a record whose kind, methods and order are set. GetOrCreate
    // registers the record after this, so a callback does not yet find it in the registry.
    GlobalCallbacks::Get().scriptCacheCreated.Invoke(cache);
    return cache;
}

ScriptAssetCache* ScriptAssetCache::GetOrCreate(ScriptingClassPtr klass, const ScriptAsset* script,
                                                int32_t executionOrder)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager != nullptr)
    {
        if (ScriptAssetCache* registered = manager->FindScriptCache(KeyOf(klass)))
        {
            // The record is shared, so this changes the order for all its holders. A record with
            // order 100 keeps it when asked for with 0, and becomes -50 when asked for with -50.
            if (executionOrder != 0)
                registered->executionOrder = executionOrder;
            return registered;
        }
    }
    ScriptAssetCache* cache = Build(klass, script, executionOrder);
    // The registry takes a reference of its own; the build's goes, so that the caller's Retain
    // gives the only other one.
    if (manager != nullptr)
        manager->RegisterScriptCache(cache);
    // The count goes from 1 to 2 with the registry's reference and back to 1 here; the caller's
    // Retain makes it 2. Release would not do: it would see 1 left and unregister the new record
    // at once, or see 0 without a manager and free it. In that last case the record waits at 0 for
    // Retain.
    cache->references.fetch_sub(1, std::memory_order_acq_rel);
    return cache;
}

void ScriptAssetCache::Retain(ScriptAssetCache* cache)
{
    if (cache == nullptr)
        return;
    // Relaxed order is enough for an increment, since the caller already has the record. The
    // ordering matters on the way down, where the thread that frees the record must see what the
    // others wrote.
    cache->references.fetch_add(1, std::memory_order_relaxed);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterScriptCache(cache);
}

void ScriptAssetCache::Release(ScriptAssetCache* cache)
{
    if (cache == nullptr)
        return;
    // With two holders and the registry the count is 3. The first Release leaves 2 and does
    // nothing more; the second leaves 1, and the registry is asked to let go.
    const int32_t remaining = cache->references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
    {
        TEVRA_DELETE(cache, kMemScriptingNativeRuntime);
        return;
    }
    // The last reference may be the registry's own: let it go, which frees the record.
    if (remaining == 1)
    {
        // The record may be gone when this returns, so nothing may read it afterwards.
        if (ScriptingManager* manager = GetScriptingManagerPtr())
            manager->UnregisterScriptCache(cache->key);
    }
}

ScriptingMethodPtr ScriptAssetCache::GetMethod(int messageIndex) const
{
    // The test against the array's size answers for unusable records, whose array is empty.
    if (messageIndex < 0 || messageIndex >= kFixedMessageCount || static_cast<size_t>(messageIndex) >= methods.size())
        return nullptr;
    return methods[static_cast<size_t>(messageIndex)];
}

ScriptingMethodPtr ScriptAssetCache::GetEngineMessageMethod(int messageID) const
{
    // Must come before the cast. For -1 the sum below would wrap round to 27, the slot of the last
    // fixed message. A valid ID of 3 gives slot 28 + 3 = 31.
    if (messageID < 0)
        return nullptr;
    const size_t slot = kFixedMessageCount + static_cast<size_t>(messageID);
    return slot < methods.size() ? methods[slot] : nullptr;
}

int32_t ScriptAssetCache::DecideKind(ScriptingClassPtr klass)
{
    // The first test that applies decides, so the order is part of the result: an abstract generic
    // class is reported as abstract, and an abstract behaviour never counts as usable. The null
    // test has to lead because the later ones read the class.
    if (klass == nullptr)
        return kScriptKindNoClass;
    if (Scripting::IsAbstract(klass))
        return kScriptKindAbstract;
    if (Scripting::IsGenericTypeDefinition(klass) || Scripting::IsGenericInstance(klass))
        return kScriptKindGeneric;
    // A core class that is not available is null and its test is skipped, so a class may then end
    // up as not derived.
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.scriptBehaviour != nullptr && Scripting::IsSubclassOf(klass, core.scriptBehaviour))
        return kScriptKindBehaviour;
    if (core.scriptableObject != nullptr && Scripting::IsSubclassOf(klass, core.scriptableObject))
        return kScriptKindScriptableObject;
    return kScriptKindNotDerived;
}
