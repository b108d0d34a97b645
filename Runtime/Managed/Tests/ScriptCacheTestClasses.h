#pragma once
// Script classes for the tests of script caches, attributes and execution orders, added to the
// test image "TevraEngine.CoreModule.dll" (namespace "CacheTests"; Plain and WrongSignatures, whose
// messages take a Collision, in "TevraEngine.PhysicsModule.dll"), with the attribute classes
// TevraEngine.DisallowMultipleComponent and TevraEngine.DefaultExecutionOrder that the rest of
// the test image leaves out. Their methods are never called: only their signatures matter.
//
//   Plain              Update, Awake, Start (enumerator), Main, OnDestroy, a static FixedUpdate,
//                      OnCollisionEnter(Collision), OnApplicationPause(bool)
//   TakesParameter     Update(int), OnDisable
//   AwakeCoroutine     Awake and OnEnable returning enumerators
//   Base, Derived      Update and LateUpdate on Base; Derived overrides Update
//   FirstWins          Update(), then Update(int)
//   WrongSignatures    OnCollisionEnter(Transform), OnApplicationPause(ref bool),
//                      OnApplicationFocus(bool, bool), OnBecameVisible(int), OnLevelWasLoaded(int)
//   WrongFilters       OnRenderImage with three parameters, OnAudioFilterRead(float[], string)
//   ObjectParameters   OnRenderImage(object, object), OnAudioFilterRead(float[], int),
//                      OnCollisionEnter(object)
//   AbstractBehaviour (abstract), GenericBehaviour (generic), Asset (a ScriptableObject),
//   NotABehaviour (derives from TevraEngine.Object only)
//   Ordered            [DefaultExecutionOrder(-50)]; OrderedChild derives from it
//   Disallowed         [DisallowMultipleComponent]; DisallowedChild, DisallowedGrandChild
//   NeedsBase          [RequireComponent(Rigidbody)]; Needs: [RequireComponent(Transform, -, GameObject)]
//   NeedsOnlyParent    derives from NeedsBase
//   Outer, Outer/Inner a nested behaviour class
//   FreeAttribute      an attribute class without AttributeUsage
//   MethodAttribute    [AttributeUsage(Method, AllowMultiple, not inherited)]; MethodAttributeChild
//   Annotated          Fire() carries MethodAttribute; AnnotatedChild derives from it
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace cachetests
{
inline constexpr const char* kImage = "TevraEngine.CoreModule.dll";
inline constexpr const char* kNamespace = "CacheTests";

osk::Class* TestClass(const char* name);
// TevraEngine.<name> of the core module test image.
osk::Class* EngineClass(const char* name);
} // namespace cachetests
