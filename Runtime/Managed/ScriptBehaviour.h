#pragma once
// ScriptBehaviour: the component that hosts one script instance (an object of a script class
// derived from TevraEngine.ScriptBehaviour, or from TevraEngine.ScriptableObject for a scriptable
// asset without a game object) and decides when its messages run: Awake once, OnEnable on every
// enable, Start once before the first update, Update, FixedUpdate and LateUpdate once per pass
// of their managers, OnDisable on every disable, OnDestroy once. It also delivers the engine's
// registered messages and one-argument calls by name.
//
//   ScriptBehaviour* behaviour = static_cast<ScriptBehaviour*>(AddComponent(go, TypeOf<ScriptBehaviour>()));
//   behaviour->GetManagedReference().SetScript(*behaviour, script->GetInstanceID());
//   behaviour->AwakeFromLoad(kAwakeFromLoadFromCode);   // Awake, OnEnable; Start at the next pass
//
// Script code may destroy the behaviour or its game object from any message: every step checks
// after each call that the instance is still alive (its native pointer is set) before going on.
// Main thread only.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/IntrusiveList.h"
#include "Runtime/Managed/ManagedScriptBehaviourRef.h"

class Coroutine;
class MessageData;
class MessageIdentifier;

class ScriptBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(ScriptBehaviour, Behaviour)

    ScriptBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~ScriptBehaviour() override;

    // --- Object operations ---
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool SuppliesOwnScriptingObject() const override { return true; }
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool NeedsPerObjectTypeTree() const override { return true; }

    // --- Component and Behaviour operations ---
    uint32_t GetSupportedMessages() override;
    void WillDestroyComponent() override;
    void Deactivate(DeactivateOperation operation) override;
    void Update() override { CallUpdateMethod(kUpdateIndex); }
    void FixedUpdate() override { CallUpdateMethod(kFixedUpdateIndex); }
    void LateUpdate() override { CallUpdateMethod(kLateUpdateIndex); }
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Script ---
    ManagedScriptBehaviourRef& GetManagedReference() { return m_ScriptRef; }
    const ManagedScriptBehaviourRef& GetManagedReference() const { return m_ScriptRef; }
    ScriptingObjectPtr GetInstance() const { return m_ScriptRef.GetInstance(*this); }
    bool IsInstanceAlive() const { return ManagedScriptBehaviourRef::IsInstanceAlive(*this); }
    // Detaches the instance and releases the cache.
    void ReleaseScriptInstance() { m_ScriptRef.Release(*this); }

    // The update, fixed-update and late-update bodies (message index 0, 2 or 1).
    void CallUpdateMethod(int32_t messageIndex);
    // Runs Main and Start once (they may be coroutines).
    void CallStart();
    void CallAwake();
    // After a camera renders: the start step, then OnRenderObject.
    void RenderObject();
    // Invokes a method found by name with no argument or one (converted to the parameter's
    // kind); a method returning an enumerator starts a coroutine, whose record is returned.
    Coroutine* InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument = SCRIPTING_NULL);
    // When the method returns System.Collections.IEnumerator, the coroutine started on the result
    // while it waits; null otherwise, or when it ended on its first step.
    Coroutine* StartCoroutineIfEnumerator(ScriptingMethodPtr method, ScriptingObjectPtr result);
    // After a reset outside play: the script's own "Reset", found by name in its class and bases.
    void PostReset();
    // Coroutines started by scripts; each answers the TevraEngine.Coroutine object, or null when
    // nothing is left running (the coroutine ended at once, or could not start: logged). The
    // game object must be active.
    ScriptingObjectPtr StartCoroutineByName(const char* methodName, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    // Every coroutine of that method waiting for a frame, time or a fixed step, and the oldest
    // one of that method otherwise; a null name stops nothing.
    void StopCoroutineByName(const char* methodName);
    // The oldest coroutine stepping this enumerator, and every one waiting for a frame or time
    // (also those nested in it); nothing for null.
    void StopCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    // That coroutine (nothing for null).
    void StopCoroutineRecord(Coroutine* record);
    // Stops every coroutine of the list (deactivation, deletion).
    void StopAllCoroutines();

    // The message handler pair registered for the class.
    static void HandleMessage(Object* receiver, int messageID, MessageData& data);
    static bool CanHandleMessage(Object* receiver, int messageID, MessageData& data, const MessageIdentifier& message);
    // Mask of the engine messages the script implements (mask messages only).
    uint32_t GetSupportedMessagesMask() const;

    // The kit unit of the audio filter that runs OnAudioFilterRead, the filter created when the
    // class has that method and the game object is active; null without the audio module.
    void* GetOrCreateAudioFilterDSP();
    // The unit of an existing filter only.
    void* GetAudioFilterDSP() const;
    // The audio module's filter object (an AudioCustomFilter), or null before its first use.
    void* GetAudioFilter() const { return m_AudioFilter; }
    void SetAudioFilterBypass(bool bypass);

    // The delayed start: runs the start step (nothing once started) and reports 1.
    static int DelayedStartCall(Object* object, void* userData);

    // The state flags.
    bool IsAwakeCalled() const { return m_AwakeCalled != 0; }
    bool IsStarted() const { return m_DidStart != 0; }
    bool IsDestroying() const { return m_IsDestroying != 0; }
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    // What an immediate-mode GUI module answers for the script class when the behaviour joins its
    // list; 1 until one does (none is part of this build).
    int32_t GetGUIClassValue() const { return m_GUIClassValue; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }

    BehaviourListNode& GetUpdateNode() { return m_UpdateNode; }
    BehaviourListNode& GetFixedUpdateNode() { return m_FixedUpdateNode; }
    BehaviourListNode& GetLateUpdateNode() { return m_LateUpdateNode; }
    ListNode<ScriptBehaviour>& GetRenderObjectNode() { return m_RenderObjectNode; }
    List<Coroutine>& GetCoroutineList() { return m_Coroutines; }

    static constexpr int32_t kUpdateIndex = 0;
    static constexpr int32_t kLateUpdateIndex = 1;
    static constexpr int32_t kFixedUpdateIndex = 2;

    // The script's method of a fixed message (ScriptBehaviourMessages.h); null without one.
    ScriptingMethodPtr GetMessageMethod(int32_t index) const { return Method(index); }

private:
    void AddToUpdateLists();
    void RemoveFromUpdateLists();
    // Entry of the cached method array; null without one.
    ScriptingMethodPtr Method(int32_t index) const { return m_ScriptRef.GetMethod(index); }
    bool HasMethods() const { return m_ScriptRef.GetMethods() != nullptr; }
    // Invokes a method on the instance with this behaviour as log context; the result, or null
    // when an exception escaped (*failed set).
    ScriptingObjectPtr InvokeDirect(ScriptingMethodPtr method, bool* failed = nullptr);
    void RemoveDelayedStart();
    // The oldest coroutine of the list that matches; null when none does.
    Coroutine* FindOldestCoroutine(bool (*matches)(void* record, void* data), void* data);

    core::string m_Name;
    List<Coroutine> m_Coroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    ManagedScriptBehaviourRef m_ScriptRef;
    ListNode<ScriptBehaviour> m_RenderObjectNode;
    void* m_GUIState;
    int32_t m_GUIClassValue;
    uint8_t m_AwakeCalled;
    uint8_t m_DidStart;
    uint8_t m_UseGUILayout;
    uint8_t m_IsDestroying;
    void* m_AudioFilter;
};

// The behaviours with OnRenderObject that are enabled, newest first; the render loop walks it
// after a camera renders (ScriptBehaviour::RenderObject).
List<ScriptBehaviour>& GetRenderObjectList();
// Whether the object is a script behaviour (false for instance ID 0).
bool IsScriptBehaviourObject(const Object* object);
// Reset, the post-reset script call and, when asked, the awake with mode 4 (scripts creating
// scriptable objects).
void ResetObjectAndAwake(Object& object, bool awake);
