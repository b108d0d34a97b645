/*
 * Runs a script instance as an engine component: awake, enable, start, per-frame calls, engine
 * messages, coroutines and the audio filter. Methods are read from the script class's shared
 * record by message index, and null means there is nothing to call. Awake runs once behind a flag,
 * joining the manager enters the update lists, and the first update or delayed call runs the start
 * methods. Script code may destroy the behaviour, so code that continues after such a call first
 * tests IsAlive on an instance kept in a local. The registration functions near the end hook all
 * this into the engine.
 */
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/EngineInitialization.h"
#include <algorithm>
#include <cmath>
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IAudio.h"
#include "Runtime/BaseClasses/IManagedObjectHost.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/Coroutine.h"
#include "Runtime/Managed/LazyScriptCache.h"
#include "Runtime/Managed/ScriptBehaviourAnimationBinding.h"
#include "Runtime/Managed/ScriptBehaviourObjectHost.h"
#include "Runtime/Managed/ScriptBehaviourImageFilters.h"
#include "Runtime/Managed/ScriptBehaviourMessages.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingSendMessage.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Managed/ExecutionOrderManager.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/Scripting/ScriptClassHash.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Utilities/StaticCallbackNode.h"
#include <cstring>
#include <vector>

namespace
{
// A behaviour stores the fields of its instance's class: the type-tree cache keeps one tree per
// engine class, options and that class.
bool ScriptBehaviourLayoutHash(const Object& object, uint64_t& hash)
{
    // On false the hash is left unset: the object is no behaviour, has no instance yet, or its
    // instance's class cannot be read.
    const ScriptBehaviour* behaviour = dynamic_cast<const ScriptBehaviour*>(&object);
    if (behaviour == nullptr || !behaviour->GetManagedReference().HasInstance(*behaviour))
        return false;
    ScriptingObjectPtr instance = behaviour->GetInstance();
    ScriptingClassPtr klass = instance != SCRIPTING_NULL ? Scripting::GetObjectClass(instance) : nullptr;
    if (klass == nullptr)
        return false;
    hash = GetScriptClassHash(klass);
    return true;
}

void InstallScriptBehaviourLayoutHash(void*)
{
    SetScriptLayoutHashFunction(&ScriptBehaviourLayoutHash);
}

void RemoveScriptBehaviourLayoutHash(void*)
{
    SetScriptLayoutHashFunction(nullptr);
}

// Pairs the two functions above, so that the hook set by the first is taken back by the second.
StaticCallbackNode s_ScriptBehaviourLayoutHash(&InstallScriptBehaviourLayoutHash, &RemoveScriptBehaviourLayoutHash,
                                               kStaticCallbackOrderDefault);
} // namespace

namespace
{
// Delayed calls of mode 7 run in the fixed, dynamic and start-up passes; a negative delay makes
// the call due at once.
constexpr int32_t kDelayedStartMode = DelayedCallManager::kRunFixedFrameRate |
                                      DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kRunStartupFrame;
constexpr float kDelayedStartDelay = -10.0f;
constexpr const char* kCoreModuleImage = "TevraEngine.CoreModule.dll";

// Filled from the front by AddToUpdateLists, so the behaviour added last comes first. Unlike the
// three update managers, this list takes no account of execution order.
List<ScriptBehaviour> s_RenderObjectList;

// Whether a script instance is still bound to its engine object: destroying the object (or
// rebuilding its script) clears the instance's native pointer. After a call into script code
// only this test, on an instance kept in a local, may decide whether the object still exists.
bool IsAlive(ScriptingObjectPtr instance)
{
    return instance != SCRIPTING_NULL && Scripting::GetCachedPtrFromScriptingWrapper(instance) != nullptr;
}

// The cast is unchecked. It holds because the message callbacks that use it are registered for the
// ScriptBehaviour type only.
ScriptBehaviour* AsScriptBehaviour(Object* object)
{
    return static_cast<ScriptBehaviour*>(object);
}

// Neither this nor ClassNameOf returns null, so their results can go straight to a %s in a log
// message.
const char* MethodName(ScriptingMethodPtr method)
{
    const char* name = Scripting::GetMethodName(method);
    return name != nullptr ? name : "";
}

const char* ClassNameOf(ScriptingClassPtr klass)
{
    const char* name = klass != nullptr ? Scripting::GetClassName(klass) : nullptr;
    return name != nullptr ? name : "";
}

// The converted forms of a one-argument call live here until the call returns.
struct ConvertedArgument
{
    int32_t int32;
    float single;
    double real;
};

// Adds `argument` for a method whose one parameter has the given type, converting numbers as
// the parameter's kind asks. False when the argument does not fit the parameter.
bool AddConvertedArgument(ScriptingInvocation& invocation, ScriptingTypePtr parameterType, ScriptingObjectPtr argument,
                          ConvertedArgument& storage)
{
    // A null argument has no class to compare and is refused. InvokeMethodOrCoroutine has already
    // reported that case before it comes here.
    if (argument == SCRIPTING_NULL || parameterType == nullptr)
        return false;
    const CommonScriptingClasses* common = GetCommonScriptingClasses();
    ScriptingClassPtr parameterClass = Scripting::GetTypeClassOrElementClass(parameterType);
    ScriptingClassPtr argumentClass = Scripting::GetObjectClass(argument);
    const int32_t code = Scripting::GetTypeCode(parameterType);
    // All three flags are false when the common classes are missing. Number conversion is then off
    // and only an exact class match passes.
    const bool boxedInt32 = common != nullptr && argumentClass == common->int32;
    const bool boxedSingle = common != nullptr && argumentClass == common->floatSingle;
    const bool boxedDouble = common != nullptr && argumentClass == common->floatDouble;
    switch (code)
    {
        case osk::kTypeBoolean:
        case osk::kTypeChar:
        case osk::kTypeI1:
        case osk::kTypeU1:
        case osk::kTypeI2:
        case osk::kTypeU2:
        case osk::kTypeI4:
        case osk::kTypeU4:
        case osk::kTypeI8:
        case osk::kTypeU8:
        case osk::kTypeR4:
        case osk::kTypeR8:
            // An exact match is tried first and needs no conversion. For kinds such as bool, char
            // or the 64-bit integers it is the only way to pass.
            if (argumentClass == parameterClass)
            {
                invocation.AddStruct(Scripting::UnboxObject(argument));
                return true;
            }
            // Three targets convert: double from float or int, float from double or int, and int
            // from double or float. A boxed int for a 64-bit parameter returns false here, and the
            // caller then hands the call to the script side.
            if (code == osk::kTypeR8 && (boxedSingle || boxedInt32))
            {
                storage.real = boxedSingle
                                   ? static_cast<double>(*static_cast<float*>(Scripting::UnboxObject(argument)))
                                   : static_cast<double>(*static_cast<int32_t*>(Scripting::UnboxObject(argument)));
                // An address is handed over, so the converted number sits in the caller's storage,
                // which lasts until the call has returned.
                invocation.AddStruct(&storage.real);
                return true;
            }
            if (code == osk::kTypeR4 && (boxedDouble || boxedInt32))
            {
                storage.single = boxedDouble
                                     ? static_cast<float>(*static_cast<double*>(Scripting::UnboxObject(argument)))
                                     : static_cast<float>(*static_cast<int32_t*>(Scripting::UnboxObject(argument)));
                invocation.AddFloat(storage.single);
                return true;
            }
            if (code == osk::kTypeI4 && (boxedDouble || boxedSingle))
            {
                const double value = boxedDouble
                                         ? *static_cast<double*>(Scripting::UnboxObject(argument))
                                         : static_cast<double>(*static_cast<float*>(Scripting::UnboxObject(argument)));
                // Out-of-range and not-a-number values have no integer: refuse them rather than let
                // the conversion be undefined.
                if (!(value > -2147483649.0 && value < 2147483648.0))
                    return false;
                // Truncation goes towards zero, which is why the limits lie just outside the
                // integer range: -2147483648.5 becomes -2147483648 and 2147483647.9 becomes
                // 2147483647, while 2147483648.0 was refused. Not-a-number fails both comparisons,
                // so the negated test refuses it as well. An ordinary -2.7 becomes -2.
                storage.int32 = static_cast<int32_t>(std::trunc(value));
                invocation.AddInt(storage.int32);
                return true;
            }
            return false;
        case osk::kTypeString:
            if (common == nullptr || argumentClass != common->string)
                return false;
            invocation.AddObject(argument);
            return true;
        // A System.Object parameter takes the argument as it is, and boxed numbers stay boxed.
        case osk::kTypeObject: invocation.AddObject(argument); return true;
        // Structs are never converted: the classes must be identical, and the unboxed value is
        // passed.
        case osk::kTypeValueType:
            if (argumentClass != parameterClass)
                return false;
            invocation.AddStruct(Scripting::UnboxObject(argument));
            return true;
        default:
            // The remaining kinds are passed by reference, so an argument of the parameter's class
            // or of a derived one fits. A parameter whose class cannot be found is refused.
            if (parameterClass == nullptr || !Scripting::IsSubclassOf(argumentClass, parameterClass))
                return false;
            invocation.AddObject(argument);
            return true;
    }
}
bool IsCoroutineOnEnumerator(void* record, void* enumerator)
{
    // Compares identity, not content: two enumerators made by the same method are different
    // coroutines.
    return static_cast<Coroutine*>(record)->GetEnumerator().Get() == enumerator;
}

// Adds what the message carries, by its argument type; no argument for a message without one.
// False (logged) when a script object argument does not fit the method's parameter.
bool AddMessageArgument(ScriptingInvocation& invocation, const MessageIdentifier& message, MessageData& data,
                        ScriptingMethodPtr method, int32_t instanceID)
{
    const TypeRecord* type = message.parameterType;
    if (type == nullptr)
        return true;
    // The type is told by its name. A name that is not listed below is taken to be an engine
    // object, which is handed over as its script wrapper.
    const char* typeName = type->className != nullptr ? type->className : "";
    if (strcmp(typeName, "int") == 0)
        invocation.AddInt(data.GetData<int32_t>());
    else if (strcmp(typeName, "float") == 0)
        invocation.AddFloat(data.GetData<float>());
    else if (strcmp(typeName, "bool") == 0)
        invocation.AddBoolean(data.GetData<bool>());
    else if (strcmp(typeName, "Collision") == 0)
    {
        // The physics module turns the contact pair it sends into the script object.
        IPhysics* physics = GetPhysicsInterface();
        // Without a physics interface the message is still delivered, with null for the collision.
        invocation.AddObject(physics != nullptr ? ScriptingObjectPtr(physics->CreateCollisionObject(
                                                      data.GetData<const void*>()))
                                                : SCRIPTING_NULL);
    }
    else if (strcmp(typeName, "Collision2D") == 0)
        // No 2D physics module is part of this build.
        invocation.AddObject(SCRIPTING_NULL);
    else if (strcmp(typeName, "ManagedObject") == 0)
    {
        ScriptingObjectPtr argument = data.GetData<ScriptingObject*>();
        // A null argument has no class to test and is passed on. A method without parameters skips
        // the test too, since it never sees the value.
        if (Scripting::GetMethodParameterCount(method) > 0 && argument != SCRIPTING_NULL)
        {
            ScriptingClassPtr parameterClass =
                Scripting::GetTypeClassOrElementClass(Scripting::GetMethodParameterType(method, 0));
            ScriptingClassPtr argumentClass = Scripting::GetObjectClass(argument);
            if (parameterClass != nullptr && !Scripting::IsSubclassOf(argumentClass, parameterClass))
            {
                TEVRA_LOG_ERROR_OBJECT(instanceID,
                                       "%s couldn't be called because the expected parameter %s doesn't match %s.",
                                       MethodName(method), ClassNameOf(parameterClass), ClassNameOf(argumentClass));
                return false;
            }
        }
        invocation.AddObject(argument);
    }
    else
        invocation.AddObject(Scripting::GetOrCreateScriptingWrapper(data.GetObject()));
    return true;
}
} // namespace

// Both run-once flags start at zero. CallAwake and CallStart set them before they call into the
// script.
ScriptBehaviour::ScriptBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode),
      m_Name(label),
      m_UpdateNode(this),
      m_FixedUpdateNode(this),
      m_LateUpdateNode(this),
      m_GUINode(this),
      m_RenderObjectNode(this),
      m_GUIState(nullptr),
      m_GUIClassValue(1),
      m_AwakeCalled(0),
      m_DidStart(0),
      m_UseGUILayout(1),
      m_IsDestroying(0),
      m_AudioFilter(nullptr)
{
}

ScriptBehaviour::~ScriptBehaviour()
{
    // The GUI module owns the state record's layout; no module is installed to have made one.
    m_GUIState = nullptr;
    // CleanupBeforeDestroy releases the reference as well; this call covers an object that goes
    // without that step.
    m_ScriptRef.Release(*this);
}

void ScriptBehaviour::CleanupBeforeDestroy()
{
    // The order matters. Leaving the lists stops the per-frame calls, the coroutines end while
    // their script instance is still held, and the audio filter, which was created with a pointer
    // to this behaviour, goes before the instance is released.
    RemoveFromUpdateLists();
    StopAllCoroutines();
    if (m_AudioFilter != nullptr)
    {
        if (IAudio* audio = GetIAudio())
            audio->DestroyCustomFilter(static_cast<AudioCustomFilter*>(m_AudioFilter));
    }
    m_AudioFilter = nullptr;
    m_ScriptRef.Release(*this);
    Super::CleanupBeforeDestroy();
}

const char* ScriptBehaviour::GetName() const
{
    // A behaviour on a game object has no name of its own: reading and setting both go to the game
    // object. The stored name serves only one without a game object.
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    return m_Name.c_str();
}

void ScriptBehaviour::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

// --- Awake and enable ---

void ScriptBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A behaviour read off the main thread has its instance (holding the stored fields) but not
    // its class's cache yet, and one whose script was set without a rebuild has neither: the
    // rebuild keeps the instance there is.
    if (m_ScriptRef.GetScriptInstanceID() != 0 && m_ScriptRef.GetCache() == nullptr)
    {
        ProfilerMarkerScope marker(GetScriptRebuildFromAwakeMarker());
        if (!m_ScriptRef.Rebuild(*this, GetInstance()))
            return; // the script's constructor destroyed this behaviour
    }
    // Which messages a behaviour supports depends on the methods of its cache, and the rebuild
    // above may just have bound one. The game object has to work out its mask again.
    if (m_GameObject != nullptr)
        m_GameObject->SetSupportedMessagesDirty();
    ScriptingObjectPtr instance = GetInstance();
    if (instance == SCRIPTING_NULL)
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    const bool stateMachine = m_ScriptRef.IsStateMachineScript();
    // The mode is a set of bits, so this message can come along with the rest of the awake. It is
    // sent before anything else and may already destroy the behaviour.
    if ((mode & kAwakeFromLoadAnimationApplied) != 0 && IsActive() && !stateMachine)
    {
        if (ScriptingMethodPtr applied = Method(kScriptMessageOnDidApplyAnimationProperties))
        {
            InvokeDirect(applied);
            if (!IsAlive(instance))
                return;
        }
    }
    // An active, enabled behaviour does not get its Awake from this method. AddToManager calls it,
    // in step with joining the update lists and the enable messages.
    if (!stateMachine && GetEnabled() && IsActive())
    {
        Super::AwakeFromLoad(mode);
        return;
    }

    bool active = false, scriptable = false, machine = false;
    // Three cases get Awake here: an active behaviour that is disabled, a scriptable object, and
    // an enabled state machine script that is shared between animators or not persistent. Once
    // Awake has been called all three stay false, so a repeated load awake sends neither Awake nor
    // the enable messages again.
    if (!m_AwakeCalled)
    {
        active = !stateMachine && IsActive();
        scriptable = !stateMachine && m_ScriptRef.IsScriptableObjectKind();
        machine = stateMachine && (m_ScriptRef.IsSharedBetweenAnimators() || !IsPersistent()) && GetEnabled();
    }
    if (active || scriptable || machine)
    {
        CallAwake();
        if (!IsAlive(instance))
            return;
    }
    // These two kinds get their enable messages straight after Awake; AddToManager, for one, turns
    // state machine scripts away. A behaviour that is merely disabled gets Awake alone, and its
    // enable messages wait until it joins the manager.
    if (scriptable || machine)
    {
        if (ScriptingMethodPtr internalEnable = Method(kScriptMessageOnEnableInternal))
        {
            ManagedScriptBehaviourRef::CallMethod(*this, internalEnable);
            if (!IsAlive(instance))
                return;
        }
        if (ScriptingMethodPtr enable = Method(kScriptMessageOnEnable))
        {
            ManagedScriptBehaviourRef::CallMethod(*this, enable);
            if (!IsAlive(instance))
                return;
        }
    }
    // Reached only while the instance is alive. After a script call that destroyed the behaviour,
    // even this base call would touch a dead object.
    Super::AwakeFromLoad(mode);
}

void ScriptBehaviour::CallAwake()
{
    // Set before any script code runs. Awake may itself lead back to AddToManager, for example by
    // enabling the behaviour, and must not be called a second time from there.
    m_AwakeCalled = 1;
    if (!HasMethods())
        return;
    // The instance called: script code may destroy this behaviour (then the instance's native
    // pointer is cleared and nothing of this object may be touched) or rebuild it with a new one.
    ScriptingObjectPtr instance = GetInstance();
    if (ScriptingMethodPtr internalAwake = Method(kScriptMessageInternalAwake))
    {
        ManagedScriptBehaviourRef::CallMethod(*this, internalAwake);
        if (!IsAlive(instance))
            return;
    }
    ScriptingMethodPtr awake = Method(kScriptMessageAwake);
    if (awake == nullptr)
        return;
    const bool succeeded = ManagedScriptBehaviourRef::CallMethod(*this, awake);
    // An Awake that fails switches the behaviour off. AddToManager tests GetEnabled after this
    // call and then sends no enable messages. The result of the internal awake is not looked at.
    if (!succeeded && IsAlive(instance))
        SetEnabled(false);
}

void ScriptBehaviour::AddToManager()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == SCRIPTING_NULL || m_ScriptRef.IsStateMachineScript())
        return;
    // The start methods are also booked as a delayed call, for behaviours with no per-frame
    // message to trigger them. If an update comes first, CallStart's flag turns the delayed call
    // into a no-op.
    if (Method(kScriptMessageCoroutineStart) != nullptr || Method(kScriptMessageCoroutineMain) != nullptr)
    {
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CallDelayed(&ScriptBehaviour::DelayedStartCall, GetInstanceID(), kDelayedStartDelay, nullptr, 0.0f,
                                 nullptr, kDelayedStartMode);
    }
    // The lists are joined before any script code runs, so none of the early returns below can
    // skip this step. A behaviour that its own Awake disables has to be taken out again through
    // RemoveFromManager.
    AddToUpdateLists();
    if (!m_AwakeCalled)
    {
        CallAwake();
        // Two things can have happened in Awake: the behaviour was destroyed, or it was disabled
        // by the script or by a failure. In both cases OnEnable must not follow.
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    if (HasMethods())
    {
        // The internal enable precedes the script's OnEnable. Activity is tested again for each,
        // because the first call may have deactivated the game object.
        if (ScriptingMethodPtr internalEnable = Method(kScriptMessageOnEnableInternal); internalEnable && IsActive())
        {
            InvokeDirect(internalEnable);
            if (!IsAlive(instance) || !GetEnabled())
                return;
        }
        if (ScriptingMethodPtr enable = Method(kScriptMessageOnEnable))
        {
            if (IsActive())
                InvokeDirect(enable);
            if (!IsAlive(instance) || !GetEnabled())
                return;
        }
    }
    // Filters are attached only after all enable messages have run and left the behaviour alive
    // and enabled. Lifting the bypass also creates the audio filter if the class reads audio and
    // has none yet.
    AddScriptImageFilter(*this);
    SetAudioFilterBypass(false);
}

void ScriptBehaviour::AddToUpdateLists()
{
    // One order serves all three update managers. A behaviour enters a list only when its class
    // has the matching method, so scripts without Update add nothing to the per-frame walk.
    const int32_t order = m_ScriptRef.GetExecutionOrder();
    if (!HasMethods())
        return;
    if (Method(kScriptMessageUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (Method(kScriptMessageFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (Method(kScriptMessageLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (Method(kScriptMessageOnRenderObject) != nullptr)
        s_RenderObjectList.push_front(m_RenderObjectNode);
    // No immediate-mode GUI module is installed in this build: OnGUI is never called.
    if (Method(kScriptMessageOnGUI) != nullptr)
        ConsolePrintf(
            "OnGUI function detected on ScriptBehaviour, but not called, because IMGUI module is stripped.\n");
}

void ScriptBehaviour::RemoveFromUpdateLists()
{
    // Takes out all five nodes, whichever messages the class has. Both RemoveFromManager and
    // CleanupBeforeDestroy call this, so the nodes may be in no list by then.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

void ScriptBehaviour::RemoveFromManager()
{
    RemoveFromUpdateLists();
    // First: the camera must not call a behaviour that its disable message destroys.
    RemoveScriptImageFilter(*this);
    ScriptingObjectPtr instance = GetInstance();
    if (instance == SCRIPTING_NULL || m_ScriptRef.IsStateMachineScript())
        return;
    // A behaviour that never had its Awake gets no disable messages either. The order mirrors
    // enabling: internal first on the way in, the script's own first on the way out.
    if (IsAlive(instance) && m_AwakeCalled)
    {
        if (ScriptingMethodPtr disable = Method(kScriptMessageOnDisable))
        {
            ManagedScriptBehaviourRef::CallMethod(*this, disable);
            if (!IsAlive(instance))
                return;
        }
        if (ScriptingMethodPtr internalDisable = Method(kScriptMessageOnDisableInternal))
        {
            ManagedScriptBehaviourRef::CallMethod(*this, internalDisable);
            if (!IsAlive(instance))
                return;
        }
    }
    // Needed besides the tests above: when that block was skipped, nothing has yet shown that the
    // instance is still bound.
    if (!IsAlive(instance))
        return;
    // Takes back the call booked by AddToManager. Otherwise the start methods could run on a
    // behaviour that has since been disabled.
    if (Method(kScriptMessageCoroutineStart) != nullptr || Method(kScriptMessageCoroutineMain) != nullptr)
        RemoveDelayedStart();
    SetAudioFilterBypass(true);
}

void ScriptBehaviour::RemoveDelayedStart()
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(GetInstanceID(), &ScriptBehaviour::DelayedStartCall);
}

void ScriptBehaviour::Deactivate(DeactivateOperation operation)
{
    // Coroutines end when the object is deactivated, not when the behaviour is merely disabled:
    // RemoveFromManager leaves them running.
    StopAllCoroutines();
    Super::Deactivate(operation);
}

void ScriptBehaviour::WillDestroyComponent()
{
    // Catches a script that destroys its own object again from within OnDisable or OnDestroy. The
    // second request is reported and dropped, so the messages below go out once.
    if (m_IsDestroying)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "DestroyImmediate should not be called on the same game object when destroying a "
                               "ScriptBehaviour");
        return;
    }
    m_IsDestroying = 1;
    Super::WillDestroyComponent();
    ScriptingObjectPtr instance = GetInstance();
    // OnDestroy is owed only to a script that has seen Awake.
    if (instance == SCRIPTING_NULL || !m_AwakeCalled)
        return;
    // Scriptable objects get their disable messages here, just before OnDestroy. Ordinary
    // behaviours get theirs from RemoveFromManager.
    if (m_ScriptRef.IsScriptableObjectKind())
    {
        if (ScriptingMethodPtr disable = Method(kScriptMessageOnDisable))
        {
            ManagedScriptBehaviourRef::CallMethod(*this, disable);
            if (!IsAlive(instance))
                return;
        }
        if (ScriptingMethodPtr internalDisable = Method(kScriptMessageOnDisableInternal))
        {
            ManagedScriptBehaviourRef::CallMethod(*this, internalDisable);
            if (!IsAlive(instance))
                return;
        }
    }
    // Runs last, and nothing of this object is touched after it, so no further test of the
    // instance is needed.
    if (ScriptingMethodPtr destroy = Method(kScriptMessageOnDestroy); destroy && IsAlive(instance))
        ManagedScriptBehaviourRef::CallMethod(*this, destroy);
}

// --- Start and the per-frame calls ---

void ScriptBehaviour::CallStart()
{
    if (m_DidStart)
        return;
    // Set before the calls, so a start method that leads back here does not run twice. A start
    // method that throws is not tried again.
    m_DidStart = 1;
    ScriptingObjectPtr instance = GetInstance();
    // Only the coroutine entries are read. AcceptFixedMessage stores plain methods there too, so
    // both forms of Main and Start run from here, Main first.
    if (ScriptingMethodPtr main = Method(kScriptMessageCoroutineMain))
    {
        InvokeMethodOrCoroutine(main);
        if (!IsAlive(instance))
            return;
    }
    if (ScriptingMethodPtr start = Method(kScriptMessageCoroutineStart))
        InvokeMethodOrCoroutine(start);
}

int ScriptBehaviour::DelayedStartCall(Object* object, void*)
{
    // The booked call may come after an update has already run the start methods, and CallStart
    // then returns at once. A behaviour without an instance is passed over.
    ScriptBehaviour* behaviour = DynamicObjectCast<ScriptBehaviour>(object);
    if (behaviour != nullptr && behaviour->m_ScriptRef.HasInstance(*behaviour))
        behaviour->CallStart();
    return 1;
}

void ScriptBehaviour::CallUpdateMethod(int32_t messageIndex)
{
    ScriptingObjectPtr instance = GetInstance();
    if (m_ScriptRef.IsStateMachineScript() || instance == SCRIPTING_NULL)
        return;
    // Whichever per-frame message comes first runs the start methods before it. Activity is tested
    // only afterwards, since a start method may deactivate the game object, and the frame's
    // message must then be left out.
    CallStart();
    if (!IsAlive(instance))
        return;
    ScriptingMethodPtr method = Method(messageIndex);
    if (method != nullptr && IsActive())
        InvokeDirect(method);
}

void ScriptBehaviour::RenderObject()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == SCRIPTING_NULL)
        return;
    // A render call can come before the first update, so the start methods are ensured here as
    // well.
    CallStart();
    if (!IsAlive(instance))
        return;
    if (ScriptingMethodPtr render = Method(kScriptMessageOnRenderObject); render && IsActive())
        InvokeDirect(render);
}

ScriptingObjectPtr ScriptBehaviour::InvokeDirect(ScriptingMethodPtr method, bool* failed)
{
    // Calls a method that takes no arguments. Null comes back both for an exception and for a
    // method that returns nothing; the failed flag tells them apart. A returned enumerator is not
    // started as a coroutine. After the call only locals and the caller's flag are used, because
    // the behaviour may be gone, and callers that go on have to test the instance themselves.
    ScriptingInvocation invocation(GetInstance(), method);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (failed != nullptr)
        *failed = exception != SCRIPTING_NULL;
    return exception != SCRIPTING_NULL ? SCRIPTING_NULL : result;
}

Coroutine* ScriptBehaviour::InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    // Calls a method with at most one argument and starts what it returns when it is declared as
    // an enumerator. A null result therefore does not mean failure: a plain method that ran well
    // gives null too.
    ScriptingObjectPtr instance = GetInstance();
    if (method == nullptr || instance == SCRIPTING_NULL)
        return nullptr;
    const int32_t instanceID = GetInstanceID();
    ScriptingInvocation invocation(instance, method);
    invocation.objectInstanceIDContextForException = instanceID;
    ConvertedArgument storage = {};
    const int32_t parameterCount = Scripting::GetMethodParameterCount(method);
    // A method without parameters is called even when an argument was given, and the argument is
    // dropped. With parameters there must be exactly one, and an argument for it: a method with
    // two parameters is logged as called with 1 parameter where 2 are required.
    if (parameterCount > 0)
    {
        const char* name = MethodName(method);
        if (argument == SCRIPTING_NULL || parameterCount > 1)
        {
            const core::string className = m_ScriptRef.GetScriptClassName();
            TEVRA_LOG_ERROR_OBJECT(instanceID,
                                   "Failed to call function %s of class %s\nCalling function %s with %s but the "
                                   "function requires %d.",
                                   name, className.c_str(), name,
                                   argument == SCRIPTING_NULL ? "no parameters" : "1 parameter", parameterCount);
            return nullptr;
        }
        // A mismatch is not yet an error. The call is repeated through a static script method that
        // gets the instance, the method's name and the argument, and its result is treated like
        // that of a direct call.
        if (!AddConvertedArgument(invocation, Scripting::GetMethodParameterType(method, 0), argument, storage))
        {
            // The script side converts what it can, or reports the mismatch.
            ScriptingMethodPtr invokeMember =
                Scripting::GetMethodFromName(kCoreModuleImage, "TevraEngine", "SetupCoroutine", "InvokeMember");
            if (invokeMember == nullptr)
            {
                TEVRA_LOG_ERROR_OBJECT(instanceID, "Failed to call function %s of class %s\n", name,
                                       m_ScriptRef.GetScriptClassName().c_str());
                return nullptr;
            }
            ScriptingInvocation redirect(invokeMember);
            redirect.objectInstanceIDContextForException = instanceID;
            redirect.AddObject(instance);
            redirect.AddString(name);
            redirect.AddObject(argument);
            ScriptingExceptionPtr exception = SCRIPTING_NULL;
            ScriptingObjectPtr result = redirect.Invoke(&exception);
            if (exception != SCRIPTING_NULL || result == SCRIPTING_NULL || !IsAlive(instance))
                return nullptr;
            return StartCoroutineIfEnumerator(method, result);
        }
    }
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // The instance is tested before the coroutine is made, since the coroutine is created on this
    // behaviour, which the method may have destroyed.
    if (exception != SCRIPTING_NULL || result == SCRIPTING_NULL || !IsAlive(instance))
        return nullptr;
    return StartCoroutineIfEnumerator(method, result);
}

Coroutine* ScriptBehaviour::StartCoroutineIfEnumerator(ScriptingMethodPtr method, ScriptingObjectPtr result)
{
    const CommonScriptingClasses* common = GetCommonScriptingClasses();
    if (method == nullptr || result == SCRIPTING_NULL || common == nullptr || common->iEnumerator == nullptr)
        return nullptr;
    ScriptingTypePtr returnType = Scripting::GetMethodReturnType(method);
    // The declared return type decides, not the object returned: a method declared to return
    // object is not started as a coroutine even if it hands back an enumerator.
    if (returnType == nullptr || Scripting::GetTypeClassOrElementClass(returnType) != common->iEnumerator)
        return nullptr;
    // Starts as null, which is what the caller gets if Create puts nothing in it.
    Coroutine* record = nullptr;
    Coroutine::Create(*this, result, method, &record);
    return record;
}

// --- Coroutines ---

ScriptingObjectPtr ScriptBehaviour::StartCoroutineByName(const char* methodName, ScriptingObjectPtr argument)
{
    const char* name = methodName != nullptr ? methodName : "";
    // Only activity is asked for. A disabled behaviour on an active game object can still start
    // coroutines.
    if (!IsActive())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
                               GetName());
        return SCRIPTING_NULL;
    }
    ScriptingMethodPtr method = GetLazyScriptCache().FindMethod(m_ScriptRef.GetClass(), name);
    if (method == nullptr)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Coroutine '%s' couldn't be started!", name);
        return SCRIPTING_NULL;
    }
    // The method is called even if it returns no enumerator. It then runs as a plain call and the
    // wrapper is made from null.
    return Coroutine::WrapForScripts(InvokeMethodOrCoroutine(method, argument));
}

ScriptingObjectPtr ScriptBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    if (!IsActive())
    {
        TEVRA_LOG_ERROR_OBJECT(
            GetInstanceID(), "Coroutine couldn't be started because the the game object '%s' is inactive!", GetName());
        return SCRIPTING_NULL;
    }
    Coroutine* record = nullptr;
    // An enumerator does not tell which method made it, so the coroutine is created without one.
    Coroutine::Create(*this, enumerator, nullptr, &record);
    return Coroutine::WrapForScripts(record);
}

Coroutine* ScriptBehaviour::FindOldestCoroutine(bool (*matches)(void* record, void* data), void* data)
{
    // The list holds the newest first: walk it from its end.
    Coroutine* oldest = nullptr;
    // There is no early exit because the last match of a newest-first walk is the oldest. With C3,
    // C2, C1 in the list and C3 and C1 matching, the result is C1.
    for (List<Coroutine>::iterator it = m_Coroutines.begin(); it != m_Coroutines.end(); ++it)
    {
        if (matches(it->GetData(), data))
            oldest = it->GetData();
    }
    return oldest;
}

void ScriptBehaviour::StopCoroutineByName(const char* methodName)
{
    if (methodName == nullptr)
        return;
    void* name = const_cast<char*>(methodName);
    // The pending continuation is cancelled before the record is stopped, so that no delayed call
    // comes back for a stopped coroutine. The other stop methods keep the same order.
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(GetInstanceID(), &Coroutine::ContinueCoroutine, &Coroutine::HasMethodNamed, name);
    if (Coroutine* record = FindOldestCoroutine(&Coroutine::HasMethodNamed, name))
        Coroutine::Stop(record);
}

void ScriptBehaviour::StopCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == SCRIPTING_NULL)
        return;
    // The enumerator object itself is the key, so the script has to pass the same object it
    // started with.
    void* target = enumerator.Get();
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(GetInstanceID(), &Coroutine::ContinueCoroutine, &Coroutine::IsOnEnumerator, target);
    if (Coroutine* record = FindOldestCoroutine(&IsCoroutineOnEnumerator, target))
        Coroutine::Stop(record);
}

void ScriptBehaviour::StopCoroutineRecord(Coroutine* record)
{
    if (record == nullptr)
        return;
    // Here the predicate also covers coroutines nested in the record, whose continuations would
    // otherwise still be due after their outer coroutine has stopped.
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(GetInstanceID(), &Coroutine::ContinueCoroutine, &Coroutine::IsRecordOrNestedIn,
                                   record);
    Coroutine::Stop(record);
}

void ScriptBehaviour::PostReset()
{
    // The script's Reset serves editing: it does not run while the world plays.
    if (IsPlaying() || !m_ScriptRef.HasInstance(*this))
        return;
    if (ScriptingClassPtr klass = m_ScriptRef.GetClass())
    {
        // Reset is looked up by name through the class and its bases rather than read from the
        // message array. Static methods are left out.
        if (ScriptingMethodPtr reset =
                Scripting::FindMethodInHierarchy(klass, "Reset", Scripting::kFindMethodInstanceOnly))
            ManagedScriptBehaviourRef::CallMethod(*this, reset);
    }
}

void ScriptBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.empty())
        return;
    // Given no predicate, this cancels every continuation booked for this behaviour in one go. A
    // booked start call uses another function and stays.
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(GetInstanceID(), &Coroutine::ContinueCoroutine);
    // Oldest first; each stop takes its record out of the list.
    while (!m_Coroutines.empty())
        Coroutine::Stop(m_Coroutines.back().GetData());
}

// --- Engine messages ---

void ScriptBehaviour::HandleMessage(Object* receiver, int messageID, MessageData& data)
{
    // Delivers one engine message to a script. The message ID is turned into a slot of the class's
    // method array, the carried value is added as the argument, and an enumerator that comes back
    // is started as a coroutine.
    ScriptBehaviour* behaviour = AsScriptBehaviour(receiver);
    if (behaviour->m_ScriptRef.IsStateMachineScript() || !behaviour->m_ScriptRef.HasInstance(*behaviour))
        return;
    ScriptingMethodPtr method = behaviour->Method(GetEngineMessageEntry(messageID));
    const MessageIdentifier* message = GetMessageHandler().GetMessage(messageID);
    if (method == nullptr || message == nullptr)
        return;
    // Some messages must not reach a disabled behaviour; the others are delivered whatever its
    // enabled state.
    if (!behaviour->GetEnabled() && message->HasOption(MessageIdentifier::kDontSendToDisabled))
        return;
    ScriptingInvocation invocation(behaviour->GetInstance(), method);
    invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
    if (!AddMessageArgument(invocation, *message, data, method, behaviour->GetInstanceID()))
        return;
    // A method without parameters may serve a message that carries a value, so the invocation can
    // hold an argument that the method does not take. It has to be fitted to the method before the
    // call.
    invocation.AdjustToMethod(method);
    // Kept in a local for the test after the call, when the behaviour itself may no longer be
    // read.
    ScriptingObjectPtr instance = invocation.object;
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception == SCRIPTING_NULL && result != SCRIPTING_NULL && IsAlive(instance))
        behaviour->StartCoroutineIfEnumerator(method, result);
}

bool ScriptBehaviour::CanHandleMessage(Object* receiver, int messageID, MessageData&, const MessageIdentifier&)
{
    const ScriptBehaviour* behaviour = AsScriptBehaviour(receiver);
    // The enabled state is not considered here; HandleMessage checks it on delivery. A true answer
    // therefore does not promise that the script is called.
    return behaviour->m_ScriptRef.HasInstance(*behaviour) && behaviour->HasMethods() &&
           behaviour->Method(GetEngineMessageEntry(messageID)) != nullptr;
}

uint32_t ScriptBehaviour::GetSupportedMessagesMask() const
{
    if (!m_ScriptRef.HasInstance(*this) || !HasMethods())
        return 0;
    const MessageHandler& handler = GetMessageHandler();
    // The mask has 32 bits, and shifting by 32 or more would be undefined, so messages with higher
    // IDs are not reported.
    const uint32_t count = handler.GetMaskMessageCount() < 32 ? handler.GetMaskMessageCount() : 32;
    uint32_t mask = 0;
    for (uint32_t id = 0; id < count; ++id)
    {
        const MessageIdentifier* message = handler.GetMessage(static_cast<int>(id));
        if (message == nullptr || !message->HasOption(MessageIdentifier::kSendToScripts) ||
            !message->HasOption(MessageIdentifier::kSupportedInMask))
            continue;
        // Bit n stands for message n: a script with methods for messages 0 and 5 gives 1 + 32 =
        // 33.
        if (Method(GetEngineMessageEntry(static_cast<int32_t>(id))) != nullptr)
            mask |= 1u << id;
    }
    return mask;
}

uint32_t ScriptBehaviour::GetSupportedMessages()
{
    return GetSupportedMessagesMask();
}

// --- Audio filter ---

void* ScriptBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    // The filter is made on first need, and only for an active game object whose script has
    // OnAudioFilterRead. Once made it is used again without these tests.
    if (m_AudioFilter == nullptr)
    {
        const GameObject* gameObject = GetGameObjectPtr();
        if (Method(kScriptMessageOnAudioFilterRead) == nullptr || gameObject == nullptr || !gameObject->IsActive())
            return nullptr;
        m_AudioFilter = audio->CreateCustomFilter(this);
        if (m_AudioFilter == nullptr)
            return nullptr;
    }
    return audio->GetOrCreateCustomFilterDSP(static_cast<AudioCustomFilter*>(m_AudioFilter));
}

void* ScriptBehaviour::GetAudioFilterDSP() const
{
    IAudio* audio = GetIAudio();
    // Unlike GetOrCreateAudioFilterDSP this creates nothing, so it gives null until the filter has
    // been made.
    if (audio == nullptr || m_AudioFilter == nullptr)
        return nullptr;
    return audio->GetCustomFilterDSP(static_cast<AudioCustomFilter*>(m_AudioFilter));
}

void ScriptBehaviour::SetAudioFilterBypass(bool bypass)
{
    // The audio interface needs no second null test: without one, the call in the condition gives
    // null.
    if (FMOD::DSP* dsp = static_cast<FMOD::DSP*>(GetOrCreateAudioFilterDSP()))
        GetIAudio()->SetDSPBypass(dsp, bypass);
}

// --- Class registration ---

namespace
{
// A script behaviour runs in the execution order of its script's class. One read from a file
// binds its cache only when it awakes, while the awake queue sorts before that: its script's
// cache (or the script's own order) answers then.
int32_t ScriptBehaviourExecutionOrder(Object& host)
{
    const ScriptBehaviour* behaviour = DynamicObjectCast<ScriptBehaviour>(&host);
    if (behaviour == nullptr)
        return 0;
    const ManagedScriptBehaviourRef& reference = behaviour->GetManagedReference();
    // The bound cache answers first, then the script's shared cache, then the asset's own number.
    // The last two can differ: an asset with order 0 whose class has a default order of 100
    // answers 0 until its cache is built, and 100 from then on.
    if (reference.GetCache() != nullptr)
        return reference.GetExecutionOrder();
    const ScriptAsset* script = reference.GetScript();
    if (script == nullptr)
        return 0;
    return script->GetScriptCache() != nullptr ? script->GetScriptCache()->GetExecutionOrder()
                                               : script->GetExecutionOrder();
}

// A message sent by name to a game object: the method found through the lazy cache, called with
// the value and started as a coroutine when it returns an enumerator.
bool CallScriptBehaviourMessage(Component& component, ScriptingObjectPtr instance, const char* methodName,
                                ScriptingObjectPtr value)
{
    ScriptBehaviour* behaviour = DynamicObjectCast<ScriptBehaviour>(&component);
    // Components of other types take the general route by name.
    if (behaviour == nullptr)
        return CallScriptMessageByName(component, instance, methodName, value);
    if (!IsAlive(instance))
        return false;
    ScriptingMethodPtr method = GetLazyScriptCache().FindMethod(Scripting::GetObjectClass(instance), methodName);
    if (method == nullptr)
        return false;
    // The result is not passed on: true means that a method was found and tried, even if its
    // arguments did not fit or it threw.
    behaviour->InvokeMethodOrCoroutine(method, value);
    return true;
}

// Shutdown of the behaviours that are not running (not active and enabled) when every object is
// destroyed: in their classes' execution order, each script-instance holder gets its shutdown
// step, which delivers the disable messages its kind asks for.
void ShutdownBehavioursNotRunning()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<ScriptBehaviour>(), objects, false);
    // IDs are kept rather than pointers, because the disable messages of one behaviour may destroy
    // another that is still in the list. Its ID then finds no object and it is skipped.
    std::vector<std::pair<int32_t, int32_t>> ordered; // execution order, instance ID
    ordered.reserve(objects.size());
    for (Object* object : objects)
        ordered.emplace_back(ScriptBehaviourExecutionOrder(*object), object->GetInstanceID());
    // The sort is stable, so behaviours of equal order keep the order in which they were found.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, id] : ordered)
    {
        ScriptBehaviour* behaviour = dynamic_cast<ScriptBehaviour*>(Object::IDToPointer(id));
        if (behaviour != nullptr && !behaviour->IsAddedToManager())
            behaviour->GetManagedReference().DisableInstance(*behaviour);
    }
}

void InitializeScriptBehaviourClass()
{
    // The function pointers set here are cleared again in CleanupScriptBehaviourClass. A new hook
    // of this kind needs its line in both.
    SetDestroyAllObjectsScriptPass(&ShutdownBehavioursNotRunning);
    GetExecutionOrderManager().SetHostExecutionOrderFunction(&ScriptBehaviourExecutionOrder);
    SetScriptMessageCall(&CallScriptBehaviourMessage);
    MessageHandler& handler = GetMessageHandler();
    handler.SetScriptCallbacks(TypeOf<ScriptBehaviour>(), &ScriptBehaviour::HandleMessage,
                               &ScriptBehaviour::CanHandleMessage);
    // Registered after the support bits were filled: fill them again so that scripts are reached.
    if (handler.IsSupportTableBuilt())
        handler.BuildSupportTable();
    RegisterRenamedField("ScriptBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    RegisterRenamedField("GUISkin", "customStyles", "m_CustomStyles");
    CreateScriptBehaviourAnimationBinding();
    SetManagedObjectHostInterface(&GetScriptBehaviourObjectHost());
}

void CleanupScriptBehaviourClass()
{
    // After this the other systems hold no pointers to the functions set at initialisation and
    // cannot call them once the class is gone.
    SetDestroyAllObjectsScriptPass(nullptr);
    GetExecutionOrderManager().SetHostExecutionOrderFunction(nullptr);
    SetScriptMessageCall(nullptr);
    DestroyScriptBehaviourAnimationBinding();
    SetManagedObjectHostInterface(nullptr);
}
} // namespace

template <class TransferFunction>
void ScriptBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The script reference goes first because it names the class whose fields TransferFields
    // handles. The sequence of these steps is also the layout of the stored data.
    m_ScriptRef.TransferScript(transfer, *this);
    transfer.Transfer(m_Name, "m_Name", 0x80001);
    m_ScriptRef.TransferFields(transfer, *this);
}

IMPLEMENT_OBJECT_CLASS_FULL(ScriptBehaviour, kClassIDScriptBehaviour, kTypeIsSealed, "",
                            &InitializeScriptBehaviourClass, nullptr, &CleanupScriptBehaviourClass,
                            kManagedObjectHostAttributes, 1)
IMPLEMENT_OBJECT_SERIALIZE(ScriptBehaviour)

// --- Free functions ---

List<ScriptBehaviour>& GetRenderObjectList()
{
    return s_RenderObjectList;
}

bool IsScriptBehaviourObject(const Object* object)
{
    return object != nullptr && object->GetInstanceID() != 0 && object->Is<ScriptBehaviour>();
}

void ResetObjectAndAwake(Object& object, bool awake)
{
    // Taken before any script code runs. Afterwards the reference may point to a destroyed object,
    // so the ID is looked up instead of reading the object.
    const int32_t instanceID = object.GetInstanceID();
    object.Reset();
    if (ScriptBehaviour* behaviour = DynamicObjectCast<ScriptBehaviour>(&object))
        behaviour->PostReset();
    // The script's Reset may have destroyed the object.
    if (awake && Object::IDToPointer(instanceID) != nullptr)
        object.AwakeFromLoad(kAwakeFromLoadFromCode);
}
