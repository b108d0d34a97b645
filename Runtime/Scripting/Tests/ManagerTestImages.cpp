/*
 * Defines the five images that the manager tests load and the native bodies behind their script
 * methods. Each body counts its call, stores what it received or follows the switches in
 * CoreLogHooks, and tests read the outcome through the accessors at the end. The physics and
 * scripts images take their parent classes from the core module by name, so that module's classes
 * must be resolvable when those two are defined. The state lasts for the whole process unless a
 * test resets it.
 */
#include "Runtime/Scripting/Tests/ManagerTestImages.h"
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace managertests
{
namespace
{
constexpr uint16_t kStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
int s_StartupProbeCalls = 0;
int s_SynchronizationContextCalls = 0;
int s_CatcherCalls = 0;
std::string s_ProjectFolder;

void StartupProbe_Boot()
{
    ++s_StartupProbeCalls;
}

std::vector<CullingGroupSendCall> s_CullingGroupSendCalls;

// Decodes count records of 8 bytes each: the index in bytes 0 to 3, the previous state in byte 4,
// the current state in byte 5; bytes 6 and 7 are ignored. For i = 2 the index is read at offset 16
// and the states at 20 and 21. The events are copied so that they outlive the caller's buffer. A
// count of 0 still records a call, with no events.
void CullingGroup_SendEvents(osk::Object* group, intptr_t events, int32_t count)
{
    CullingGroupSendCall call;
    call.group = group;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(events);
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t index;
        // memcpy reads the index without assuming that the address is aligned for an int32_t.
        std::memcpy(&index, bytes + 8 * i, sizeof(index));
        call.events.push_back({index, bytes[8 * i + 4], bytes[8 * i + 5]});
    }
    s_CullingGroupSendCalls.push_back(call);
}
CoreLogHooks s_CoreLogHooks;

// The count and the context are stored before the possible raise, so a test sees the call even
// when the handler fails. The exception argument is ignored.
bool Debug_CallOverridenDebugHandler(osk::Object*, osk::Object* context)
{
    ++s_CoreLogHooks.handlerCalls;
    s_CoreLogHooks.lastContext = context;
    if (s_CoreLogHooks.handlerRaises)
        osk::RaiseInvalidOperationException("handler failed");
    return s_CoreLogHooks.handled;
}
osk::String* StackTraceUtility_ExtractStackTrace()
{
    if (s_CoreLogHooks.extractStackTraceRaises)
        osk::RaiseInvalidOperationException("no stack trace");
    return osk::NewString(s_CoreLogHooks.stackTrace);
}
// The raise comes before either out parameter is written, so on failure the caller's slots keep
// what they held. They receive references to script strings, hence StoreReference instead of a
// plain assignment.
void StackTraceUtility_ExtractStringFromExceptionInternal(osk::Object* exception, osk::String*& message,
                                                          osk::String*& stackTrace)
{
    if (s_CoreLogHooks.extractStringRaises)
        osk::RaiseArgumentException("no exception text");
    osk::StoreReference(&message, osk::NewString(osk::GetExceptionMessage(exception).c_str()));
    osk::StoreReference(&stackTrace, osk::NewString(osk::GetExceptionStackTrace(exception).c_str()));
}
void InitializeSynchronizationContext()
{
    ++s_SynchronizationContextCalls;
}
void RegisterUECatcher()
{
    ++s_CatcherCalls;
}
// Keeps a UTF-8 copy, not the script string; a later call replaces the earlier folder.
void SetProjectFolder(osk::String* folder)
{
    s_ProjectFolder = osk::ToUtf8(folder);
}

// For classes that add no fields to EngineObject: they have its size and inherit m_CachedPtr from
// the parent chain. The parent must already be built.
osk::Class* EngineClass(osk::Image& image, const char* namespaze, const char* name, osk::Class* parent)
{
    return osk::ClassBuilder(image, namespaze, name, sizeof(EngineObject)).Parent(parent).Done();
}

void DefineEngine(osk::Image& image)
{
    osk::ClassBuilder(image, "TevraEngine", "EngineOnly", sizeof(osk::Object)).Done();
    osk::ClassBuilder(image, "TevraEngine", "StartupProbe", sizeof(osk::Object))
        .Method("Boot", &osk::StaticInvoker<&StartupProbe_Boot>::Invoke, osk::ByVal(osk::Corlib().voidClass), {},
                kStatic)
        .Done();
}

// Built from the root down: Object first, as the one class that declares m_CachedPtr, then
// Component, then the classes that derive from it. Debug also needs Object, as the type of its
// context parameter.
void DefineCoreModule(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* object = osk::ClassBuilder(image, "TevraEngine", "Object", sizeof(EngineObject))
                             .Field("m_CachedPtr", osk::ByVal(c.intptr), osk::OffsetOf(&EngineObject::m_CachedPtr))
                             .Done();
    osk::Class* component = EngineClass(image, "TevraEngine", "Component", object);
    // No "Behaviour": its engine type takes Component's class.
    osk::Class* scriptBehaviour = EngineClass(image, "TevraEngine", "ScriptBehaviour", component);
    (void)scriptBehaviour;
    EngineClass(image, "TevraEngine", "ScriptableObject", object);
    EngineClass(image, "TevraEngine", "GameObject", object);
    EngineClass(image, "TevraEngine", "Transform", component);
    // The three fields are declared at the offsets of the native struct, so native code and the
    // runtime see the same slots. A change to RequireComponentObject has to be matched here.
    osk::ClassBuilder(image, "TevraEngine", "RequireComponent", sizeof(RequireComponentObject))
        .Parent(c.attribute)
        .Field("m_Type0", osk::ByVal(c.type), osk::OffsetOf(&RequireComponentObject::m_Type0))
        .Field("m_Type1", osk::ByVal(c.type), osk::OffsetOf(&RequireComponentObject::m_Type1))
        .Field("m_Type2", osk::ByVal(c.type), osk::OffsetOf(&RequireComponentObject::m_Type2))
        .Done();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    osk::ClassBuilder(image, "TevraEngine", "Debug", sizeof(osk::Object))
        .Method("CallOverridenDebugHandler", &osk::StaticInvoker<&Debug_CallOverridenDebugHandler>::Invoke,
                osk::ByVal(c.boolean), {{"exception", osk::ByVal(c.exception)}, {"context", osk::ByVal(object)}},
                kStatic)
        .Done();
    // The parameter lists must agree with the native signatures: each osk::Out(c.string) pairs
    // with an osk::String*& in the bound function.
    osk::ClassBuilder(image, "TevraEngine", "StackTraceUtility", sizeof(osk::Object))
        .Method("ExtractStackTrace", &osk::StaticInvoker<&StackTraceUtility_ExtractStackTrace>::Invoke,
                osk::ByVal(c.string), {}, kStatic)
        .Method(
            "ExtractStringFromExceptionInternal",
            &osk::StaticInvoker<&StackTraceUtility_ExtractStringFromExceptionInternal>::Invoke, voidType,
            {{"exception", osk::ByVal(c.object)}, {"message", osk::Out(c.string)}, {"stackTrace", osk::Out(c.string)}},
            kStatic)
        .Method("SetProjectFolder", &osk::StaticInvoker<&SetProjectFolder>::Invoke, voidType,
                {{"folder", osk::ByVal(c.string)}}, kStatic)
        .Done();
    osk::ClassBuilder(image, "TevraEngine", "UnhandledExceptionHandler", sizeof(osk::Object))
        .Method("RegisterUECatcher", &osk::StaticInvoker<&RegisterUECatcher>::Invoke, voidType, {}, kStatic)
        .Done();
    // Sized as osk::Exception, because a class derived from the exception class needs room for the
    // inherited fields.
    osk::ClassBuilder(image, "TevraEngine", "TevraException", sizeof(osk::Exception)).Parent(c.exception).Done();
    osk::ClassBuilder(image, "TevraEngine", "TevraSynchronizationContext", sizeof(osk::Object))
        .Method("InitializeSynchronizationContext", &osk::StaticInvoker<&InitializeSynchronizationContext>::Invoke,
                voidType, {}, kStatic)
        .Done();
    // The events travel as a bare integer address, so the runtime knows nothing of their layout;
    // CullingGroup_SendEvents has to decode them itself.
    osk::ClassBuilder(image, "TevraEngine", "CullingGroup", sizeof(osk::Object))
        .Method("SendEvents", &osk::StaticInvoker<&CullingGroup_SendEvents>::Invoke, voidType,
                {{"cullingGroup", osk::ByVal(c.object)}, {"eventsPtr", osk::ByVal(c.intptr)},
                 {"count", osk::ByVal(c.int32)}},
                kStatic)
        .Done();
    osk::Class* marker = osk::ClassBuilder(image, "Tevra.Profiling", "ProfilerMarker", sizeof(osk::Object)).Done();
    osk::ClassBuilder(image, "Tevra.Profiling", "AutoScope", sizeof(osk::Object)).NestedIn(marker).Done();
}

void DefinePhysicsModule(osk::Image& image)
{
    osk::Class* component = FindTestClass(kCoreModuleImage, "TevraEngine", "Component");
    EngineClass(image, "TevraEngine", "Rigidbody", component);
    // Not an engine object: a message argument.
    osk::ClassBuilder(image, "TevraEngine", "Collision", sizeof(osk::Object)).Done();
    // The same name in two namespaces: the lookup's namespace order decides.
    osk::ClassBuilder(image, "TevraEngine.Rendering", "Probe", sizeof(osk::Object)).Done();
    osk::ClassBuilder(image, "TevraEngine.AI", "Probe", sizeof(osk::Object)).Done();
}

void DefineHiddenModule(osk::Image& image)
{
    osk::ClassBuilder(image, "TevraEngine", "Hidden", sizeof(osk::Object)).Done();
}

// Three classes share the short name Walker, in Mechs, in the global namespace and in Mechs.Heavy,
// so a lookup that ignores the namespace can return the wrong one.
void DefineScripts(osk::Image& image)
{
    osk::Class* behaviour = FindTestClass(kCoreModuleImage, "TevraEngine", "ScriptBehaviour");
    EngineClass(image, "Mechs", "Walker", behaviour);
    EngineClass(image, "", "Walker", behaviour);
    EngineClass(image, "Mechs.Heavy", "Walker", behaviour);
    osk::Class* outer = EngineClass(image, "Mechs", "Hangar", behaviour);
    // Uses the builder directly because EngineClass completes the class with Done, leaving no
    // place to add NestedIn.
    osk::ClassBuilder(image, "Mechs", "Bay", sizeof(EngineObject)).Parent(behaviour).NestedIn(outer).Done();
}

osk::ImageRegistration s_Engine(kEngineImage, &DefineEngine);
osk::ImageRegistration s_CoreModule(kCoreModuleImage, &DefineCoreModule);
osk::ImageRegistration s_PhysicsModule(kPhysicsModuleImage, &DefinePhysicsModule);
osk::ImageRegistration s_HiddenModule(kHiddenModuleImage, &DefineHiddenModule);
osk::ImageRegistration s_Scripts(kScriptsImage, &DefineScripts);
} // namespace

// Returns the live hooks, not a copy: what a test sets here steers the next call of the bound
// methods and stays set until Reset.
CoreLogHooks& GetCoreLogHooks()
{
    return s_CoreLogHooks;
}

std::vector<CullingGroupSendCall>& GetCullingGroupSendCalls()
{
    return s_CullingGroupSendCalls;
}

int GetStartupProbeCalls()
{
    return s_StartupProbeCalls;
}

int GetSynchronizationContextCalls()
{
    return s_SynchronizationContextCalls;
}

int GetUnhandledExceptionCatcherCalls()
{
    return s_CatcherCalls;
}

const std::string& GetProjectFolder()
{
    return s_ProjectFolder;
}

// Looks the image up by name alone, without a manager, so the image definitions above can use it
// as well as the tests.
osk::Class* FindTestClass(const char* image, const char* namespaze, const char* name)
{
    return osk::FindClass(osk::FindImage(image), namespaze, name);
}

// Fills two parallel arrays, where types[i] belongs to names[i]: entry 2 is the physics module
// with type 4. Both are cleared first, so earlier content does not shift the pairs. In the type
// words, 2 sets bit 1, 4 sets bit 2 and 1 sets only bit 0.
void GetTestAssemblies(dynamic_array<core::string>& names, dynamic_array<int32_t>& types)
{
    names.clear();
    types.clear();
    // The hidden module's type word has neither bit 1 nor bit 2: the first assembly does not
    // search it.
    const std::pair<const char*, int32_t> assemblies[] = {
        {kEngineImage, 2}, {kCoreModuleImage, 2}, {kPhysicsModuleImage, 4}, {kHiddenModuleImage, 1}, {kScriptsImage, 0},
    };
    for (const auto& [name, type] : assemblies)
    {
        names.push_back(core::string(name));
        types.push_back(type);
    }
}
} // namespace managertests
