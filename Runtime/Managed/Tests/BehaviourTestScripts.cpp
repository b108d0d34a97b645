/*
 * Defines the script classes that behaviour tests run on, with native functions as their method
 * bodies. The image registration at the end names the function that builds the classes. When a
 * method is invoked, its invoker calls a function here that formats a text and passes it to
 * Record, which appends it to the shared log and then calls the hook if there is one. The engine
 * base classes are looked up in the same image, so they must be defined before these.
 */
#include "Runtime/Managed/Tests/BehaviourTestScripts.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Scripting/Tests/ManagerTestImages.h"

namespace behaviourtests
{
namespace
{
using managertests::EngineObject;

// Log and hook are shared by the whole process, because the method bodies are free functions that
// know no fixture. A test must clear them to avoid seeing another's messages.
std::vector<std::string> s_Log;
MessageHook s_Hook;

// Logs the behaviour's name and the message: a behaviour on "A" that gets Awake gives "A.Awake".
// With no native object left, the entry starts with "(destroyed)" and the hook is not called, as
// there is nothing to hand it.
void Record(EngineObject* self, const std::string& message)
{
    ScriptBehaviour* behaviour = static_cast<ScriptBehaviour*>(self->m_CachedPtr);
    const char* name = behaviour != nullptr ? behaviour->GetName() : "(destroyed)";
    s_Log.push_back(std::string(name) + "." + message);
    // The hook comes last because it may destroy the behaviour. The name is already copied into
    // the log, and the behaviour is not touched afterwards.
    if (behaviour != nullptr && s_Hook)
        s_Hook(*behaviour, message);
}

// The name is a template argument, so each message becomes a function of its own. The invoker is
// bound to a function at compile time and passes no method name along.
template <const char* Name>
void Message(EngineObject* self)
{
    Record(self, Name);
}

// Named arrays are needed here, since a string literal cannot be a template argument.
constexpr char kAwake[] = "Awake";
constexpr char kOnEnable[] = "OnEnable";
constexpr char kStart[] = "Start";
constexpr char kUpdate[] = "Update";
constexpr char kFixedUpdate[] = "FixedUpdate";
constexpr char kLateUpdate[] = "LateUpdate";
constexpr char kOnDisable[] = "OnDisable";
constexpr char kOnDestroy[] = "OnDestroy";
constexpr char kOnRenderObject[] = "OnRenderObject";
constexpr char kOnGUI[] = "OnGUI";
constexpr char kReset[] = "Reset";

// The value goes into the text, so a test can see that the argument arrived intact: 5 on "A" gives
// "A.Take(5)".
void Take(EngineObject* self, int32_t value)
{
    Record(self, "Take(" + std::to_string(value) + ")");
}
void TakeText(EngineObject* self, osk::String* text)
{
    Record(self, "TakeText(" + osk::ToUtf8(text) + ")");
}
void OnApplicationPause(EngineObject* self, bool paused)
{
    Record(self, std::string("OnApplicationPause(") + (paused ? "true" : "false") + ")");
}
void OnAnimatorIK(EngineObject* self, int32_t layer)
{
    Record(self, "OnAnimatorIK(" + std::to_string(layer) + ")");
}
constexpr char kOnPreRender[] = "OnPreRender";
constexpr char kOnPreCull[] = "OnPreCull";
constexpr char kOnPostRender[] = "OnPostRender";
constexpr char kConstructor[] = "ctor";

// TevraEngine.SetupCoroutine.InvokeMember: the script side's call by name with an argument the
// engine could not convert.
osk::Object* InvokeMember(osk::Object* target, osk::String* name, osk::Object* argument)
{
    // Logs the argument's class, not its value. A null argument has no class and appears as
    // "null", as in "InvokeMember(Take, null)".
    const std::string argumentClass = argument != nullptr ? osk::GetFullName(argument->klass) : "null";
    Record(static_cast<EngineObject*>(target), "InvokeMember(" + osk::ToUtf8(name) + ", " + argumentClass + ")");
    return nullptr;
}
// The two values are ignored; the log shows only that the call got through.
void Ask(EngineObject* self, int32_t, int32_t)
{
    Record(self, "Ask");
}
void OnRenderImage(EngineObject* self, osk::Object*, osk::Object*)
{
    Record(self, "OnRenderImage");
}

// Registers a method without parameters under the same string that it logs, so the two cannot
// differ.
template <const char* Name>
osk::ClassBuilder& AddMessage(osk::ClassBuilder& builder)
{
    return builder.Method(Name, &osk::InstanceInvoker<&Message<Name>>::Invoke, osk::ByVal(osk::Corlib().voidClass), {});
}

void DefineBehaviourTestClasses(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* behaviour = managertests::FindTestClass(kImage, "TevraEngine", "ScriptBehaviour");
    // The classes add no fields, so their instances are exactly as large as EngineObject, the type
    // the method bodies receive.
    const uint32_t size = sizeof(EngineObject);

    osk::ClassBuilder recorder(image, kNamespace, "Recorder", size);
    recorder.Parent(behaviour);
    AddMessage<kAwake>(recorder);
    AddMessage<kOnEnable>(recorder);
    AddMessage<kStart>(recorder);
    AddMessage<kUpdate>(recorder);
    AddMessage<kFixedUpdate>(recorder);
    AddMessage<kLateUpdate>(recorder);
    AddMessage<kOnDisable>(recorder);
    AddMessage<kOnDestroy>(recorder);
    // The finished class is kept because the next three derive from it.
    osk::Class* recorderClass = recorder.Done();

    // These add no methods and inherit Recorder's messages. Being separate classes, they can each
    // have a script asset with its own execution order.
    osk::ClassBuilder(image, kNamespace, "Early", size).Parent(recorderClass).Done();
    osk::ClassBuilder(image, kNamespace, "Late", size).Parent(recorderClass).Done();
    osk::ClassBuilder(image, kNamespace, "Machine", size).Parent(recorderClass).Done();

    // Has no OnEnable and no update messages, so a frame can add only its Start to the log.
    osk::ClassBuilder startOnly(image, kNamespace, "StartOnly", size);
    startOnly.Parent(behaviour);
    AddMessage<kAwake>(startOnly);
    AddMessage<kStart>(startOnly);
    AddMessage<kOnDestroy>(startOnly);
    startOnly.Done();

    // Its constructor reports to the hook (which may destroy the behaviour being built).
    osk::ClassBuilder constructed(image, kNamespace, "Constructed", size);
    // Registered directly instead of through AddMessage, because the method is called ".ctor"
    // while the log says "ctor".
    constructed.Parent(behaviour).Method(".ctor", &osk::InstanceInvoker<&Message<kConstructor>>::Invoke,
                                         osk::ByVal(c.voidClass), {});
    AddMessage<kAwake>(constructed);
    AddMessage<kOnEnable>(constructed);
    constructed.Done();

    // Unusable as behaviours: abstract, derived from neither script base; and a scriptable object.
    osk::ClassBuilder abstractRecorder(image, kNamespace, "AbstractRecorder", size);
    abstractRecorder.Parent(behaviour).Abstract();
    // An Awake in the log would show that an instance had been made despite the class being
    // abstract.
    AddMessage<kAwake>(abstractRecorder);
    abstractRecorder.Done();
    osk::ClassBuilder(image, kNamespace, "NotABehaviour", size)
        .Parent(managertests::FindTestClass(kImage, "TevraEngine", "Object"))
        .Done();
    osk::ClassBuilder settings(image, kNamespace, "Settings", size);
    settings.Parent(managertests::FindTestClass(kImage, "TevraEngine", "ScriptableObject"));
    AddMessage<kAwake>(settings);
    AddMessage<kOnEnable>(settings);
    AddMessage<kOnDisable>(settings);
    AddMessage<kOnDestroy>(settings);
    settings.Done();

    osk::ClassBuilder drawn(image, kNamespace, "Drawn", size);
    drawn.Parent(behaviour);
    AddMessage<kStart>(drawn);
    AddMessage<kOnRenderObject>(drawn);
    AddMessage<kOnGUI>(drawn);
    drawn.Done();

    // The declared parameter types must match the native functions, boolean for bool and int32 for
    // int32_t, because the invoker passes the arguments on to them.
    osk::ClassBuilder listener(image, kNamespace, "Listener", size);
    listener.Parent(behaviour)
        .Method("OnApplicationPause", &osk::InstanceInvoker<&OnApplicationPause>::Invoke, osk::ByVal(c.voidClass),
                {{"paused", osk::ByVal(c.boolean)}})
        .Method("OnAnimatorIK", &osk::InstanceInvoker<&OnAnimatorIK>::Invoke, osk::ByVal(c.voidClass),
                {{"layer", osk::ByVal(c.int32)}});
    AddMessage<kOnPreCull>(listener);
    AddMessage<kOnPreRender>(listener);
    AddMessage<kOnPostRender>(listener);
    listener.Done();

    // Both images are declared as plain objects, and the method body ignores them.
    osk::ClassBuilder(image, kNamespace, "Filter", size)
        .Parent(behaviour)
        .Method("OnRenderImage", &osk::InstanceInvoker<&OnRenderImage>::Invoke, osk::ByVal(c.voidClass),
                {{"source", osk::ByVal(c.object)}, {"destination", osk::ByVal(c.object)}})
        .Done();

    // Sits in the engine's namespace, not the test one. The method is static, so the static
    // invoker and the static attribute belong together, and the target comes as an ordinary first
    // argument.
    osk::ClassBuilder(image, "TevraEngine", "SetupCoroutine", sizeof(osk::Object))
        .Method("InvokeMember", &osk::StaticInvoker<&InvokeMember>::Invoke, osk::ByVal(c.object),
                {{"target", osk::ByVal(c.object)}, {"name", osk::ByVal(c.string)}, {"argument", osk::ByVal(c.object)}},
                osk::kMethodAttributePublic | osk::kMethodAttributeStatic)
        .Done();

    // Targets for calls with different arguments: an integer, a string, none, and two integers.
    osk::ClassBuilder(image, kNamespace, "Caller", size)
        .Parent(behaviour)
        .Method("Take", &osk::InstanceInvoker<&Take>::Invoke, osk::ByVal(c.voidClass), {{"value", osk::ByVal(c.int32)}})
        .Method("TakeText", &osk::InstanceInvoker<&TakeText>::Invoke, osk::ByVal(c.voidClass),
                {{"text", osk::ByVal(c.string)}})
        .Method("Reset", &osk::InstanceInvoker<&Message<kReset>>::Invoke, osk::ByVal(c.voidClass), {})
        .Method("Ask", &osk::InstanceInvoker<&Ask>::Invoke, osk::ByVal(c.voidClass),
                {{"a", osk::ByVal(c.int32)}, {"b", osk::ByVal(c.int32)}})
        .Done();
}

// Exists for its constructor, which registers the class definitions during static initialisation.
osk::ImageRegistration s_BehaviourTestClasses(kImage, &DefineBehaviourTestClasses, 520);
} // namespace

// Returned by reference, so that the fixture can swap out or clear the log itself.
std::vector<std::string>& MessageLog()
{
    return s_Log;
}

// Passing null switches the hook off, as the fixture does before and after each test; Record
// checks for that before calling.
void SetMessageHook(MessageHook hook)
{
    s_Hook = std::move(hook);
}
} // namespace behaviourtests
