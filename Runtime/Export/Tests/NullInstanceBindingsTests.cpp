/*
 * Drives a table of internal-call signatures through one parameterised test, then compares the
 * same table with the registration list. Each row names a body, the kind of receiver it expects
 * and a small lambda that calls it with the right function type. The test looks the body up by
 * signature, builds and destroys a real object to get a stale wrapper, and makes the call once
 * with null and once with that wrapper. Results go to shared statics holding known values, so a
 * write made before the receiver check shows up afterwards.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/BindingTestFixture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

using namespace bindingtests;

// Every instance body of an engine-object class, called with a null instance and with the
// wrapper of a destroyed object: System.NullReferenceException with an empty message, and the
// engine is not touched (values passed to setters are never read, results are never written).
namespace
{
// Tells the test which object to wrap as the destroyed receiver, so that a body meets a wrapper of
// the class it is declared on.
enum Receiver
{
    // Treated like kGameObject: the test wraps the game object for both.
    kAnyObject,
    kGameObject,
    kComponent,
    kTransform,
};

// One row of the table. It holds only plain pointers and an enum, so gtest can copy it freely as a
// parameter.
struct NullCase
{
    // Used in full to find the body. Cut at the opening parenthesis it also gives the test's name
    // and the key for the registration list.
    const char* signature;
    Receiver receiver;
    // A plain function pointer, so the lambdas in the table cannot capture anything. What they
    // need beyond the two arguments has to come from the statics below.
    void (*call)(const void* function, osk::Object* self);
};

// A readable input for bodies that take a vector by address, so that in those rows only the
// receiver is at fault.
Vector3f s_Vector(1, 2, 3);
Quaternionf s_Quaternion(0, 0, 0, 1);
// Where the vector getters and transform bodies would write. Seven is an arbitrary mark that no
// row passes in, so a changed value means that the body wrote its result.
Vector3f s_Result(7, 7, 7);
Quaternionf s_QuaternionResult(7, 7, 7, 7);
Matrix4x4f s_MatrixResult;
// Gives the fast-path component lookups a valid address to write to, so that the receiver is the
// only thing wrong with the call.
osk::Object* s_Slots[2];

// Turns the looked-up address into a callable function of type F. Nothing checks F against the
// body, so each row must spell out the parameter and return types exactly; a wrong one is
// undefined behaviour and not a test failure.
template <class F>
F As(const void* function)
{
    return reinterpret_cast<F>(const_cast<void*>(function));
}

// Fetched at call time from within the lambdas. The table is built during static initialisation,
// when the script runtime cannot yet be relied on for type objects; the strings made with
// NewString inside the lambdas follow the same rule.
osk::Object* ProbeType()
{
    return TypeOf(CoreClass("Transform")).Get();
}

// Add a row here for each new instance body. Most setters get a null value pointer on purpose: a
// body that read the value before checking its receiver would fault on it and not raise the
// expected exception. Arguments are otherwise valid or null, and null must not be what gets
// reported.
const NullCase kCases[] = {
    // Object
    {"TevraEngine.Object::DontDestroyOnLoad(TevraEngine.Object)", kAnyObject,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.Object::set_hideFlags(TevraEngine.HideFlags)", kAnyObject,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, int32_t)>(f)(self, 1); }},
    {"TevraEngine.Object::Internal_CloneSingle(TevraEngine.Object)", kAnyObject,
     [](const void* f, osk::Object* self) { As<osk::Object* (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.Object::Internal_InstantiateSingle_Injected(TevraEngine.Object,TevraEngine.Vector3&,"
     "TevraEngine.Quaternion&)",
     kAnyObject,
     [](const void* f, osk::Object* self)
     { As<osk::Object* (*)(osk::Object*, const void*, const void*)>(f)(self, &s_Vector, &s_Quaternion); }},
    {"TevraEngine.Object::GetName(TevraEngine.Object)", kAnyObject,
     [](const void* f, osk::Object* self) { As<osk::String* (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.Object::SetName(TevraEngine.Object,System.String)", kAnyObject,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, osk::String*)>(f)(self, osk::NewString("x")); }},
    // GameObject
    {"TevraEngine.GameObject::GetComponent(System.Type)", kGameObject,
     [](const void* f, osk::Object* self) { As<osk::Object* (*)(osk::Object*, osk::Object*)>(f)(self, ProbeType()); }},
    {"TevraEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)", kGameObject,
     [](const void* f, osk::Object* self)
     { As<void (*)(osk::Object*, osk::Object*, void*)>(f)(self, ProbeType(), &s_Slots[1]); }},
    {"TevraEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)", kGameObject,
     [](const void* f, osk::Object* self)
     { As<osk::Object* (*)(osk::Object*, osk::Object*, ScriptingBool)>(f)(self, ProbeType(), 1); }},
    {"TevraEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
     "System.Boolean,System.Object)",
     kGameObject,
     [](const void* f, osk::Object* self)
     {
         // Each System.Boolean in the signature is a ScriptingBool here, and the trailing object
         // is passed as null. The argument list has to keep the order of the signature, since the
         // cast hides any mismatch.
         As<osk::Array* (*)(osk::Object*, osk::Object*, ScriptingBool, ScriptingBool, ScriptingBool, ScriptingBool,
                            osk::Object*)>(f)(self, ProbeType(), 1, 1, 1, 0, nullptr);
     }},
    {"TevraEngine.GameObject::Internal_AddComponentWithType(System.Type)", kGameObject,
     [](const void* f, osk::Object* self) { As<osk::Object* (*)(osk::Object*, osk::Object*)>(f)(self, ProbeType()); }},
    {"TevraEngine.GameObject::get_transform()", kGameObject,
     [](const void* f, osk::Object* self) { As<osk::Object* (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.GameObject::get_layer()", kGameObject,
     [](const void* f, osk::Object* self) { As<int32_t (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.GameObject::set_layer(System.Int32)", kGameObject,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, int32_t)>(f)(self, 3); }},
    {"TevraEngine.GameObject::SetActive(System.Boolean)", kGameObject,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, ScriptingBool)>(f)(self, 0); }},
    {"TevraEngine.GameObject::get_activeSelf()", kGameObject,
     [](const void* f, osk::Object* self) { As<ScriptingBool (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.GameObject::get_tag()", kGameObject,
     [](const void* f, osk::Object* self) { As<osk::String* (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.GameObject::set_tag(System.String)", kGameObject,
     [](const void* f, osk::Object* self)
     { As<void (*)(osk::Object*, osk::String*)>(f)(self, osk::NewString("Player")); }},
    {"TevraEngine.GameObject::SendMessage(System.String,System.Object,TevraEngine.SendMessageOptions)", kGameObject,
     [](const void* f, osk::Object* self)
     { As<void (*)(osk::Object*, osk::String*, osk::Object*, int32_t)>(f)(self, osk::NewString("Poke"), nullptr, 0); }},
    // Component and Behaviour
    {"TevraEngine.Component::get_transform()", kComponent,
     [](const void* f, osk::Object* self) { As<osk::Object* (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.Component::get_gameObject()", kComponent,
     [](const void* f, osk::Object* self) { As<osk::Object* (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)", kComponent,
     [](const void* f, osk::Object* self)
     { As<void (*)(osk::Object*, osk::Object*, void*)>(f)(self, ProbeType(), &s_Slots[1]); }},
    {"TevraEngine.Behaviour::set_enabled(System.Boolean)", kComponent,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, ScriptingBool)>(f)(self, 0); }},
    // ScriptBehaviour: instance bodies, and the static ones taking the behaviour first
    {"TevraEngine.ScriptBehaviour::StopCoroutine(System.String)", kComponent,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, osk::String*)>(f)(self, nullptr); }},
    {"TevraEngine.ScriptBehaviour::StopAllCoroutines()", kComponent,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.ScriptBehaviour::get_useGUILayout()", kComponent,
     [](const void* f, osk::Object* self) { As<ScriptingBool (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.ScriptBehaviour::set_useGUILayout(System.Boolean)", kComponent,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, ScriptingBool)>(f)(self, 1); }},
    {"TevraEngine.ScriptBehaviour::Internal_CancelInvokeAll(TevraEngine.ScriptBehaviour)", kComponent,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.ScriptBehaviour::Internal_IsInvokingAll(TevraEngine.ScriptBehaviour)", kComponent,
     [](const void* f, osk::Object* self) { As<ScriptingBool (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.ScriptBehaviour::InvokeDelayed(TevraEngine.ScriptBehaviour,System.String,System.Single,System."
     "Single)",
     kComponent,
     [](const void* f, osk::Object* self)
     { As<void (*)(osk::Object*, osk::String*, float, float)>(f)(self, osk::NewString("Fire"), 0.0f, 0.0f); }},
    {"TevraEngine.ScriptBehaviour::CancelInvoke(TevraEngine.ScriptBehaviour,System.String)", kComponent,
     [](const void* f, osk::Object* self)
     { As<void (*)(osk::Object*, osk::String*)>(f)(self, osk::NewString("Fire")); }},
    {"TevraEngine.ScriptBehaviour::IsInvoking(TevraEngine.ScriptBehaviour,System.String)", kComponent,
     [](const void* f, osk::Object* self)
     { As<ScriptingBool (*)(osk::Object*, osk::String*)>(f)(self, osk::NewString("Fire")); }},
    {"TevraEngine.ScriptBehaviour::IsObjectScriptBehaviour(TevraEngine.Object)", kComponent,
     [](const void* f, osk::Object* self) { As<ScriptingBool (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.ScriptBehaviour::StartCoroutineManaged(System.String,System.Object)", kComponent,
     [](const void* f, osk::Object* self)
     { As<osk::Object* (*)(osk::Object*, osk::String*, osk::Object*)>(f)(self, osk::NewString("Walk"), nullptr); }},
    {"TevraEngine.ScriptBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)", kComponent,
     [](const void* f, osk::Object* self) { As<osk::Object* (*)(osk::Object*, osk::Object*)>(f)(self, nullptr); }},
    {"TevraEngine.ScriptBehaviour::StopCoroutineManaged(TevraEngine.Coroutine)", kComponent,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, osk::Object*)>(f)(self, nullptr); }},
    {"TevraEngine.ScriptBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)", kComponent,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, osk::Object*)>(f)(self, nullptr); }},
    {"TevraEngine.ScriptBehaviour::GetScriptClassName()", kComponent,
     [](const void* f, osk::Object* self) { As<osk::String* (*)(osk::Object*)>(f)(self); }},
    // Transform
    {"TevraEngine.Transform::get_position_Injected(TevraEngine.Vector3&)", kTransform,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, void*)>(f)(self, &s_Result); }},
    {"TevraEngine.Transform::set_position_Injected(TevraEngine.Vector3&)", kTransform,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, const void*)>(f)(self, nullptr); }},
    {"TevraEngine.Transform::get_localPosition_Injected(TevraEngine.Vector3&)", kTransform,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, void*)>(f)(self, &s_Result); }},
    {"TevraEngine.Transform::set_localPosition_Injected(TevraEngine.Vector3&)", kTransform,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, const void*)>(f)(self, nullptr); }},
    {"TevraEngine.Transform::get_rotation_Injected(TevraEngine.Quaternion&)", kTransform,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, void*)>(f)(self, &s_QuaternionResult); }},
    {"TevraEngine.Transform::set_rotation_Injected(TevraEngine.Quaternion&)", kTransform,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, const void*)>(f)(self, nullptr); }},
    {"TevraEngine.Transform::get_localRotation_Injected(TevraEngine.Quaternion&)", kTransform,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, void*)>(f)(self, &s_QuaternionResult); }},
    {"TevraEngine.Transform::set_localRotation_Injected(TevraEngine.Quaternion&)", kTransform,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, const void*)>(f)(self, nullptr); }},
    {"TevraEngine.Transform::get_localScale_Injected(TevraEngine.Vector3&)", kTransform,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, void*)>(f)(self, &s_Result); }},
    {"TevraEngine.Transform::set_localScale_Injected(TevraEngine.Vector3&)", kTransform,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, const void*)>(f)(self, nullptr); }},
    {"TevraEngine.Transform::GetParent()", kTransform,
     [](const void* f, osk::Object* self) { As<osk::Object* (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.Transform::SetParent(TevraEngine.Transform,System.Boolean)", kTransform,
     [](const void* f, osk::Object* self)
     { As<void (*)(osk::Object*, osk::Object*, ScriptingBool)>(f)(self, nullptr, 1); }},
    {"TevraEngine.Transform::get_worldToLocalMatrix_Injected(TevraEngine.Matrix4x4&)", kTransform,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, void*)>(f)(self, &s_MatrixResult); }},
    {"TevraEngine.Transform::get_localToWorldMatrix_Injected(TevraEngine.Matrix4x4&)", kTransform,
     [](const void* f, osk::Object* self) { As<void (*)(osk::Object*, void*)>(f)(self, &s_MatrixResult); }},
    {"TevraEngine.Transform::Internal_LookAt_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)", kTransform,
     [](const void* f, osk::Object* self)
     { As<void (*)(osk::Object*, const void*, const void*)>(f)(self, nullptr, nullptr); }},
    {"TevraEngine.Transform::InverseTransformDirection_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)", kTransform,
     [](const void* f, osk::Object* self)
     { As<void (*)(osk::Object*, const void*, void*)>(f)(self, &s_Vector, &s_Result); }},
    {"TevraEngine.Transform::TransformPoint_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)", kTransform,
     [](const void* f, osk::Object* self)
     { As<void (*)(osk::Object*, const void*, void*)>(f)(self, &s_Vector, &s_Result); }},
    {"TevraEngine.Transform::InverseTransformPoint_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)", kTransform,
     [](const void* f, osk::Object* self)
     { As<void (*)(osk::Object*, const void*, void*)>(f)(self, &s_Vector, &s_Result); }},
    {"TevraEngine.Transform::get_childCount()", kTransform,
     [](const void* f, osk::Object* self) { As<int32_t (*)(osk::Object*)>(f)(self); }},
    {"TevraEngine.Transform::GetChild(System.Int32)", kTransform,
     [](const void* f, osk::Object* self) { As<osk::Object* (*)(osk::Object*, int32_t)>(f)(self, 0); }},
};

// Joins the script-runtime fixture with gtest's parameter interface, so each row runs as a
// separate test with its own set-up.
class NullInstanceTest : public BindingTest, public testing::WithParamInterface<NullCase>
{
};

TEST_P(NullInstanceTest, RaisesNullReferenceBeforeTouchingTheEngine)
{
    const NullCase& c = GetParam();
    const void* function = osk::FindInternalCall(c.signature);
    // Asserted, because the lambdas call through the pointer without testing it. A misspelt
    // signature ends its own test here and leaves the other rows running.
    ASSERT_NE(function, nullptr) << c.signature;

    // Made anew for each row, since the test destroys it.
    GameObject* gone = MakeGameObject("Gone");
    // A component of the test's own, so that the rows for component bodies have something other
    // than the transform to wrap.
    Component* probe = AddComponent(*gone, BindingProbe::GetTypeStatic());
    // Serves both kAnyObject and kGameObject; the two branches below replace it for the other
    // kinds. All three candidates belong to the same game object, so a single destruction makes
    // any of them stale.
    Object* receiver = gone;
    if (c.receiver == kComponent)
        receiver = probe;
    else if (c.receiver == kTransform)
        receiver = gone->QueryTransform();
    // Has to be wrapped while the object still lives: the case under test is a script object that
    // outlasts its native one.
    ScriptingObjectPtr stale = Wrap(receiver);
    DestroyObjectHighLevel(gone);
    // Proves that the wrapper has lost its native pointer. If it still had one, the bodies would
    // run on a live object and the second half of the test would mean nothing.
    ASSERT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(stale), nullptr);

    // The statics are shared by all rows, so the mark is set again here; otherwise a write in one
    // row could be blamed on the next.
    s_Result = Vector3f(7, 7, 7);
    s_Slots[0] = s_Slots[1] = nullptr;
    // The cast gives both list elements the type osk::Object*, since a bare nullptr beside it
    // would leave the list's type undeducible. Null comes first, then the stale wrapper, and both
    // must raise the same exception.
    for (osk::Object* self : {static_cast<osk::Object*>(nullptr), stale.Get()})
    {
        EXPECT_TRUE(RaisesScriptException([&] { c.call(function, self); }, "System", "NullReferenceException", ""))
            << c.signature << (self == nullptr ? " (null)" : " (destroyed)");
    }
    // Still 7, so neither call wrote a vector result. For example, TransformPoint gets 1, 2, 3 as
    // input and would have left some other position here.
    EXPECT_EQ(s_Result.x, 7.0f);
    EXPECT_EQ(s_QuaternionResult.w, 7.0f);
}

// Makes one test for each row, so a failing body shows up by name and the others still run.
INSTANTIATE_TEST_SUITE_P(EveryInstanceBody, NullInstanceTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<NullCase>& info)
                         {
                             // gtest accepts only letters, digits and underscores in a test name,
                             // so anything else becomes an underscore:
                             // "TevraEngine.Transform::GetChild(System.Int32)" gives
                             // "TevraEngine_Transform__GetChild".
                             std::string name;
                             // Stops at the parameter list, so two overloads of one method would
                             // get the same name, which gtest rejects. The cast to unsigned char
                             // is needed because isalnum is undefined for negative values.
                             for (const char* p = info.param.signature; *p != 0 && *p != '('; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The registration list holds each body once, under names sorted by class (case-insensitive).
TEST(InternalCallListTest, TheObjectFamiliesAreRegisteredOnceInClassOrder)
{
    // Gathers the names from the list; the loop over the table then looks its rows up in it.
    std::set<std::string> names;
    // Starts empty, which sorts before any class name, so the first entry passes.
    std::string previousClass;
    for (const InternalCallEntry& entry : GetInternalCallList())
    {
        // insert reports false in `second` when the name is already there, so the message names
        // the repeated entry.
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        EXPECT_NE(entry.function, nullptr) << entry.name;
        const std::string name(entry.name);
        // Takes the part before the double colon: "TevraEngine.Object::GetName" gives
        // "TevraEngine.Object", which the loop below lowers to "tevraengine.object". Without a
        // double colon the whole name would be taken as the class.
        std::string klass = name.substr(0, name.find("::"));
        for (char& ch : klass)
            ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        // Equal is allowed, because the bodies of one class follow each other. The order of
        // methods within a class is not checked.
        EXPECT_LE(previousClass, klass) << entry.name;
        previousClass = klass;
    }
    // Ties the two halves together: a body tested above must also be in the list, under its class
    // and method name.
    for (const NullCase& c : kCases)
    {
        const std::string signature(c.signature);
        // The list's names carry no parameters, so the signature is cut first:
        // "TevraEngine.Transform::GetChild(System.Int32)" is looked up as
        // "TevraEngine.Transform::GetChild". A set's count is 0 or 1, so this only asks whether
        // the name is present; repeats were caught by the insert above.
        EXPECT_EQ(names.count(signature.substr(0, signature.find('('))), 1u) << c.signature;
    }
}
} // namespace
