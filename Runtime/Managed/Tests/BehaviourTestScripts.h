#pragma once
// Script classes for the behaviour tests, added to the test image "TevraEngine.CoreModule.dll"
// (namespace "BehaviourTests"). Each message method appends "<game object name>.<message>" to
// the message log, then runs the test's hook, which may disable, destroy, spawn or throw.
//
//   Recorder    Awake OnEnable Start Update FixedUpdate LateUpdate OnDisable OnDestroy
//   Early, Late Recorder's methods (inherited), for scripts with other execution orders
//   Machine     Recorder's methods, for a class that tests mark as a state-machine script
//   StartOnly   Awake Start OnDestroy
//   Constructed a constructor logging "ctor", Awake OnEnable
//   Listener    engine messages: OnApplicationPause(bool), OnAnimatorIK(int32), OnPreCull,
//               OnPreRender, OnPostRender
//   Caller      Take(int32), TakeText(string), Ask(int32, int32), Reset
//   AbstractRecorder (abstract), NotABehaviour (derives from Object only), Settings (a
//   ScriptableObject with Awake, OnEnable, OnDisable, OnDestroy): scripts components cannot use
//   Drawn       Start OnRenderObject OnGUI
//   Filter      OnRenderImage(object source, object destination)
// and TevraEngine.SetupCoroutine.InvokeMember (target, name, argument), which logs
// "<name>.InvokeMember(<method>, <argument class>)".
#include <functional>
#include <string>
#include <vector>

class ScriptBehaviour;

namespace behaviourtests
{
inline constexpr const char* kImage = "TevraEngine.CoreModule.dll";
inline constexpr const char* kNamespace = "BehaviourTests";

std::vector<std::string>& MessageLog();
// Called after each message is logged, with the behaviour and the message name.
typedef std::function<void(ScriptBehaviour& behaviour, const std::string& message)> MessageHook;
void SetMessageHook(MessageHook hook);
} // namespace behaviourtests
