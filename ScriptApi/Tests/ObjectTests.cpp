// The script side of engine objects without the engine behind them: the classes as the engine
// finds them by name, and the null rules, which read only the native pointer of each object.
#include <gtest/gtest.h>
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
// A script object of an engine class with a native pointer that is never read: alive when not
// zero, destroyed (or never bound) when zero.
template <class T>
T* NewScriptObject(intptr_t cachedPtr)
{
    // No constructor runs here: the object is allocated from its class alone, so the pointer field
    // must be set by hand before any null rule can be tested on it.
    T* object = static_cast<T*>(osk::AllocateObject(T::GetClass()));
    object->m_CachedPtr = cachedPtr;
    return object;
}

// Searches the methods of this class only, not those of its parents, and returns the first match,
// or null if there is none. Parameter types are not compared, so two overloads with the same name
// and count cannot be told apart.
const osk::Method* FindMethod(osk::Class* klass, const char* name, int32_t parameterCount)
{
    for (const osk::Method* method : klass->methods)
    {
        // A generic definition is passed over even when name and count match, because it cannot be
        // invoked without type arguments.
        if (strcmp(method->name, name) == 0 && method->GetParameterCount() == parameterCount &&
            !method->genericDefinition)
            return method;
    }
    return nullptr;
}

bool InvokeBoolean(const osk::Method* method, void* self, void** args)
{
    // The runtime hands back a boxed value, so this helper fits only methods that return bool.
    osk::Object* result = osk::Invoke(method, self, args, nullptr);
    return *static_cast<bool*>(osk::Unbox(result));
}

TEST(ScriptObjectClasses, TheEngineFindsThemByNameWithTheirParentsAndTheNativePointerAt16)
{
    struct Expected
    {
        const char* name;
        osk::Class* klass;
        osk::Class* parent;
    };
    const Expected classes[] = {
        {"Object", TevraEngine::Object::GetClass(), osk::Corlib().object},
        {"GameObject", TevraEngine::GameObject::GetClass(), TevraEngine::Object::GetClass()},
        {"Component", TevraEngine::Component::GetClass(), TevraEngine::Object::GetClass()},
        {"Behaviour", TevraEngine::Behaviour::GetClass(), TevraEngine::Component::GetClass()},
        {"ScriptBehaviour", TevraEngine::ScriptBehaviour::GetClass(), TevraEngine::Behaviour::GetClass()},
        {"Transform", TevraEngine::Transform::GetClass(), TevraEngine::Component::GetClass()},
    };
    for (const Expected& expected : classes)
    {
        SCOPED_TRACE(expected.name);
        // Stops here on a missing class, since the checks below read through the pointer.
        ASSERT_NE(expected.klass, nullptr);
        EXPECT_EQ(TevraEngine::GetCoreModuleClass("TevraEngine", expected.name), expected.klass);
        EXPECT_EQ(expected.klass->parent, expected.parent);
        // No class below Object adds a field for the native object: one pointer after the header.
        EXPECT_EQ(expected.klass->instanceSize, 24u);
    }
    osk::Class* object = TevraEngine::Object::GetClass();
    // The size is asserted because the next lines index the first field.
    ASSERT_EQ(object->fields.size(), 2u);
    EXPECT_STREQ(object->fields[0]->name, "m_CachedPtr");
    // The pointer starts at byte 16 and takes 8, which gives the instance size of 24 checked
    // above. The second field therefore adds nothing to the size of an instance.
    EXPECT_EQ(object->fields[0]->offset, 16);
    EXPECT_EQ(object->fields[0]->type->klass, osk::Corlib().intptr);
}

TEST(ScriptObjectEquality, DestroyedObjectsEqualNullAndDistinctObjectsNeverEqual)
{
    using TevraEngine::Object;
    Object* alive = NewScriptObject<Object>(0x1000);
    Object* otherAlive = NewScriptObject<Object>(0x1000); // the same native object, another wrapper
    Object* destroyed = NewScriptObject<Object>(0);
    Object* otherDestroyed = NewScriptObject<Object>(0);
    // From here on only these locals refer to the four objects, and the comparisons below still
    // read them, so a reference held in a local must be enough to survive a collection.
    osk::Collect();

    // A destroyed object equals null from either side, but two objects are equal only when they
    // are the same wrapper: alive and otherAlive share 0x1000 and still differ, and so do the two
    // destroyed ones.
    const struct
    {
        Object* left;
        Object* right;
        bool equal;
    } cases[] = {
        {nullptr, nullptr, true},     {alive, nullptr, false},    {nullptr, alive, false},
        {destroyed, nullptr, true},   {nullptr, destroyed, true}, {alive, alive, true},
        {destroyed, destroyed, true}, {alive, otherAlive, false}, {destroyed, otherDestroyed, false},
        {alive, destroyed, false},
    };
    const osk::Method* equality = FindMethod(Object::GetClass(), "op_Equality", 2);
    const osk::Method* inequality = FindMethod(Object::GetClass(), "op_Inequality", 2);
    ASSERT_NE(equality, nullptr);
    ASSERT_NE(inequality, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Object::CompareObjects(cases[i].left, cases[i].right), cases[i].equal);
        // Object references go into the argument array as they are, without boxing. The operators
        // are static, so self is null in the calls below.
        void* args[] = {cases[i].left, cases[i].right};
        EXPECT_EQ(InvokeBoolean(equality, nullptr, args), cases[i].equal);
        EXPECT_EQ(InvokeBoolean(inequality, nullptr, args), !cases[i].equal);
    }

    // The conversion to bool: true exactly for a non-null, alive object.
    EXPECT_TRUE(Object::op_Implicit(alive));
    EXPECT_FALSE(Object::op_Implicit(destroyed));
    EXPECT_FALSE(Object::op_Implicit(nullptr));
}

TEST(ScriptObjectEquality, EqualsAcceptsAnyScriptObjectAndTheHashIsTheIdentityHash)
{
    using TevraEngine::Object;
    Object* alive = NewScriptObject<Object>(0x2000);
    Object* destroyed = NewScriptObject<Object>(0);
    Object* otherAlive = NewScriptObject<Object>(0x2000);
    // An instance of the root class has no native pointer field, so Equals has to tell it apart by
    // type before it compares anything.
    osk::Object* plain = osk::AllocateObject(osk::Corlib().object);

    EXPECT_TRUE(Object::Equals(destroyed, nullptr));
    EXPECT_FALSE(Object::Equals(alive, nullptr));
    EXPECT_FALSE(Object::Equals(alive, plain));
    EXPECT_TRUE(Object::Equals(alive, alive));
    EXPECT_FALSE(Object::Equals(alive, otherAlive));

    // Reached through System.Object's virtual methods, as any script code calls them.
    const osk::Method* objectEquals = FindMethod(osk::Corlib().object, "Equals", 1);
    const osk::Method* objectHash = FindMethod(osk::Corlib().object, "GetHashCode", 0);
    ASSERT_NE(objectEquals, nullptr);
    ASSERT_NE(objectHash, nullptr);
    // Looks up which implementation an instance of this class really runs. The class checks below
    // prove that Object overrides both methods, since otherwise the root class would be reported.
    const osk::Method* equals = osk::GetVirtualMethod(alive->klass, objectEquals);
    const osk::Method* hash = osk::GetVirtualMethod(alive->klass, objectHash);
    EXPECT_EQ(equals->klass, Object::GetClass());
    EXPECT_EQ(hash->klass, Object::GetClass());
    // A null argument is an array holding one null, which is not the same as passing no array.
    void* nullArgument[] = {nullptr};
    EXPECT_TRUE(InvokeBoolean(equals, destroyed, nullArgument));

    // The hash is the runtime's identity hash, whatever the native object.
    const int32_t aliveHash = Object::GetHashCode(alive);
    EXPECT_EQ(Object::GetHashCode(alive), aliveHash);
    // Invoked through the root class's method and not the override found above, yet it must give
    // the same number.
    EXPECT_EQ(*static_cast<int32_t*>(osk::Unbox(osk::Invoke(objectHash, alive, nullptr, nullptr))), aliveHash);
    // Clearing the pointer turns the live object into a destroyed one. Its hash must not change,
    // or a hash table keyed by it would lose the entry.
    alive->m_CachedPtr = 0;
    EXPECT_EQ(Object::GetHashCode(alive), aliveHash);
    osk::Collect();
    EXPECT_EQ(plain->klass, osk::Corlib().object);
}

TEST(ScriptObjectEquality, ScriptSideChecksRaiseBeforeAnyEngineCall)
{
    using namespace TevraEngine;
    // No native object: no instance ID, and no call asking the engine for the offset.
    EXPECT_EQ(Object::GetInstanceID(NewScriptObject<Object>(0)), 0);

    // The bodies are lambdas without captures, so they convert to plain function pointers.
    // Instantiate reports a null original as an argument error, while the other three raise the
    // null reference exception.
    const struct
    {
        const char* what;
        void (*body)();
        const char* className;
    } cases[] = {
        {"HasNativeObject of null", [] { Object::HasNativeObject(nullptr); }, "System.NullReferenceException"},
        {"Instantiate of null", [] { Object::Instantiate<GameObject>(nullptr); }, "System.ArgumentException"},
        {"fast path on null", [] { Component::GetComponent<Transform>(nullptr); }, "System.NullReferenceException"},
        {"game object fast path on null", [] { GameObject::GetComponent<Transform>(nullptr); },
         "System.NullReferenceException"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(CatchScriptException(test.body).className, test.className) << test.what;
    // 0x10 is no real address: it works because the check compares the pointer with zero and does
    // not follow it.
    EXPECT_TRUE(Object::HasNativeObject(NewScriptObject<Object>(0x10)));
    EXPECT_FALSE(Object::HasNativeObject(NewScriptObject<Object>(0)));
}
} // namespace
