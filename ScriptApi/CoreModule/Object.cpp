/*
 * Implements the script-side root of engine objects over internal calls into the engine, and
 * declares it to the script runtime. Many methods only forward to an InternalCall, some after a
 * class-constructor check. Whether an object is alive is decided here from its cached native
 * address: CompareObjects holds the rule, and the operators, Equals and the clone check go through
 * it. Instantiate checks the source, has the engine clone it, then checks the clone, in that
 * order. Instance IDs are read straight from native memory at an offset that the engine supplies
 * once.
 */
#include "ScriptApi/CoreModule/Object.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/HideFlags.h"

namespace TevraEngine
{
int32_t Object::OffsetOfInstanceIDInCPlusPlusObject = -1;

namespace
{

// The metadata texts of the clone operations.
constexpr const char* kInstantiateNullMessage = "The Object you want to instantiate is null.";
constexpr const char* kCloneDestroyedMessage =
    "Instantiate failed because the clone was destroyed during creation. This can happen if DestroyImmediate is "
    "called in ScriptBehaviour.Awake.";

constexpr const char* kInstantiateScriptableObjectMessage =
    "Cannot instantiate a ScriptableObject with a position and rotation";

// System.Object's own GetHashCode, called without virtual dispatch as a base call.
const osk::Method* s_BaseGetHashCode = nullptr;

// Each InternalCall pairs a C++ function pointer type with a signature text. The compiler cannot
// check one against the other, so the two must change together. A "&" parameter in the text, such
// as Vector3&, is a pointer on the C++ side.
InternalCall<int32_t (*)()> s_GetOffsetOfInstanceID("TevraEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()");
InternalCall<osk::String* (*)(osk::Object*)> s_GetName("TevraEngine.Object::GetName(TevraEngine.Object)");
InternalCall<void (*)(osk::Object*, osk::String*)>
    s_SetName("TevraEngine.Object::SetName(TevraEngine.Object,System.String)");
InternalCall<void (*)(osk::Object*, int32_t)>
    s_SetHideFlags("TevraEngine.Object::set_hideFlags(TevraEngine.HideFlags)");
InternalCall<osk::String* (*)(osk::Object*)> s_ToString("TevraEngine.Object::ToString(TevraEngine.Object)");
InternalCall<void (*)(osk::Object*, float)> s_Destroy("TevraEngine.Object::Destroy(TevraEngine.Object,System.Single)");
InternalCall<void (*)(osk::Object*, InternalBool)>
    s_DestroyImmediate("TevraEngine.Object::DestroyImmediate(TevraEngine.Object,System.Boolean)");
InternalCall<void (*)(osk::Object*)> s_DontDestroyOnLoad("TevraEngine.Object::DontDestroyOnLoad(TevraEngine.Object)");
InternalCall<osk::Array* (*)(osk::Object*)> s_FindObjectsOfType("TevraEngine.Object::FindObjectsOfType(System.Type)");
InternalCall<osk::Object* (*)(int32_t)>
    s_FindObjectFromInstanceID("TevraEngine.Object::FindObjectFromInstanceID(System.Int32)");
InternalCall<osk::Object* (*)(osk::Object*, const void*, const void*)> s_InstantiateSingle(
    "TevraEngine.Object::Internal_InstantiateSingle_Injected(TevraEngine.Object,TevraEngine.Vector3&,"
    "TevraEngine.Quaternion&)");
InternalCall<osk::Object* (*)(osk::Object*)>
    s_CloneSingle("TevraEngine.Object::Internal_CloneSingle(TevraEngine.Object)");

// Reads through the pointer without a test, so callers rule out null first: HasNativeObject with
// NullChecked, CompareObjects by the order of its branches.
bool IsAlive(const Object* object)
{
    return object->m_CachedPtr != 0;
}
} // namespace

void Object::ClassConstructor()
{
    OffsetOfInstanceIDInCPlusPlusObject = -1;
}

void Object::Ctor(Object*)
{
    // The runtime's base object constructor does nothing.
}

// Takes the ID out of the native object's own memory, so after the first call has fetched the
// offset no engine call is needed.
int32_t Object::GetInstanceID(Object* self)
{
    const intptr_t native = self->m_CachedPtr;
    // A destroyed or unbound object reports 0; without this return the read below would start from
    // address zero.
    if (native == 0)
        return 0;
    RunClassConstructorCheck(GetClass());
    if (OffsetOfInstanceIDInCPlusPlusObject == -1)
    {
        // The offset waits in a local while the class-constructor check runs, because
        // ClassConstructor writes -1 to the static field and would wipe a value stored before it.
        const int32_t offset = GetOffsetOfInstanceIDInCPlusPlusObject();
        RunClassConstructorCheck(GetClass());
        OffsetOfInstanceIDInCPlusPlusObject = offset;
    }
    RunClassConstructorCheck(GetClass());
    int32_t instanceID;
    // Copying bytes makes no demand on alignment. With the native object at 4096 and an offset of
    // 8, the four bytes from 4104 on become the ID.
    memcpy(&instanceID,
           reinterpret_cast<const char*>(native) + static_cast<intptr_t>(OffsetOfInstanceIDInCPlusPlusObject),
           sizeof(instanceID));
    return instanceID;
}

intptr_t Object::GetCachedPtr(Object* self)
{
    return self->m_CachedPtr;
}

// A null reference goes to NullChecked here instead of counting as dead; op_Implicit is the test
// that answers false for null.
bool Object::HasNativeObject(Object* self)
{
    return IsAlive(NullChecked(self));
}

// Null equals null and equals an object without a native address; two non-null references are
// equal only when they are the same reference. Two different destroyed objects therefore each
// equal null but not each other.
bool Object::CompareObjects(Object* left, Object* right)
{
    const bool leftNull = left == nullptr;
    const bool rightNull = right == nullptr;
    if (leftNull && rightNull)
        return true;
    // The both-null case has returned by now, so the other side is not null here or in the next
    // branch and IsAlive may read it.
    if (rightNull)
        return !IsAlive(left);
    if (leftNull)
        return !IsAlive(right);
    return left == right;
}

bool Object::op_Equality(Object* left, Object* right)
{
    RunClassConstructorCheck(GetClass());
    return CompareObjects(left, right);
}

bool Object::op_Inequality(Object* left, Object* right)
{
    return !CompareObjects(left, right);
}

bool Object::op_Implicit(Object* exists)
{
    return !CompareObjects(exists, nullptr);
}

bool Object::Equals(Object* self, osk::Object* other)
{
    // Null has to be handled before the type test: a destroyed object equals null, while the
    // failed cast below would answer false. An object of an unrelated class is unequal even when
    // this one is destroyed.
    if (other == nullptr)
        return CompareObjects(self, nullptr);
    Object* engineObject = static_cast<Object*>(osk::IsInstance(other, GetClass()));
    if (engineObject == nullptr)
        return false;
    return CompareObjects(self, engineObject);
}

int32_t Object::GetHashCode(Object* self)
{
    // The invoker returns the hash as a boxed integer, hence the unboxing. A virtual call would
    // come back to this method and never end. The method pointer is filled in by the class
    // definition at the end of the file, which must have run first.
    osk::Object* hash = s_BaseGetHashCode->invoker(s_BaseGetHashCode, self, nullptr);
    return *static_cast<int32_t*>(osk::Unbox(hash));
}

osk::String* Object::get_name(Object* self)
{
    RunClassConstructorCheck(GetClass());
    return GetName(self);
}

void Object::set_name(Object* self, osk::String* value)
{
    RunClassConstructorCheck(GetClass());
    SetName(self, value);
}

void Object::set_hideFlags(Object* self, int32_t value)
{
    s_SetHideFlags.Resolve()(self, value);
}

osk::String* Object::ToString(Object* self)
{
    RunClassConstructorCheck(GetClass());
    return ToString_Extern(self);
}

void Object::Destroy(Object* object)
{
    Destroy(object, 0.0f);
}

void Object::Destroy(Object* object, float t)
{
    s_Destroy.Resolve()(object, t);
}

void Object::DestroyImmediate(Object* object)
{
    // Assets may not be destroyed from script code.
    DestroyImmediate(object, false);
}

void Object::DestroyImmediate(Object* object, bool allowDestroyingAssets)
{
    // The engine's function takes an InternalBool, so the C++ bool is converted rather than passed
    // as it is.
    s_DestroyImmediate.Resolve()(object, ToInternalBool(allowDestroyingAssets));
}

void Object::DontDestroyOnLoad(Object* target)
{
    s_DontDestroyOnLoad.Resolve()(target);
}

osk::Array* Object::FindObjectsOfType(osk::Object* type)
{
    return s_FindObjectsOfType.Resolve()(type);
}

Object* Object::FindObjectOfType(osk::Object* type)
{
    RunClassConstructorCheck(GetClass());
    osk::Array* objects = NullChecked(FindObjectsOfType(type));
    // No match arrives as an empty array and becomes a null result; otherwise the first element in
    // the engine's order is returned.
    if (objects->length == 0)
        return nullptr;
    return static_cast<Object*>(osk::ArrayElements<osk::Object*>(objects)[0]);
}

Object* Object::FindObjectFromInstanceID(int32_t instanceID)
{
    return static_cast<Object*>(s_FindObjectFromInstanceID.Resolve()(instanceID));
}

Object* Object::Internal_CloneSingle(Object* data)
{
    return static_cast<Object*>(s_CloneSingle.Resolve()(data));
}

Object* Object::Internal_InstantiateSingle(Object* data, Vector3 pos, Quaternion rot)
{
    // The engine takes both values by address. These are the addresses of this call's own
    // parameter copies, valid only until it returns.
    return static_cast<Object*>(s_InstantiateSingle.Resolve()(data, &pos, &rot));
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation)
{
    // This has to come first, since the class test below reads original->klass and needs a source
    // that is not null.
    CheckInstantiateSource(original);
    // A class test, not an interface test.
    osk::Class* refused = GetCoreModuleClass("TevraEngine", "ScriptableObject");
    // When the lookup finds no ScriptableObject class, the test is skipped and the source goes on
    // to the engine.
    if (refused != nullptr && osk::IsSubclassOf(original->klass, refused, false))
        RaiseArgumentException(kInstantiateScriptableObjectMessage);
    Object* clone = Internal_InstantiateSingle(original, position, rotation);
    CheckClone(clone);
    return clone;
}

int32_t Object::GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return s_GetOffsetOfInstanceID.Resolve()();
}

osk::String* Object::GetName(Object* object)
{
    return s_GetName.Resolve()(object);
}

void Object::SetName(Object* object, osk::String* name)
{
    s_SetName.Resolve()(object, name);
}

osk::String* Object::ToString_Extern(Object* object)
{
    return s_ToString.Resolve()(object);
}

void Object::CheckInstantiateSource(Object* original)
{
    RunClassConstructorCheck(GetClass());
    // Only the reference is tested: a destroyed source reaches the engine, which refuses it.
    if (original == nullptr)
        RaiseArgumentException(kInstantiateNullMessage, "original");
}

void Object::CheckClone(Object* clone)
{
    RunClassConstructorCheck(GetClass());
    // op_Equality is used rather than a bare pointer test so that a clone whose native object is
    // already gone raises just like a null one.
    if (op_Equality(clone, nullptr))
        RaiseTevraException(kCloneDestroyedMessage);
}

OSK_DEFINE_CLASS(Object, kCoreModuleImageName, "TevraEngine")
{
    // Looks up the parameterless GetHashCode of System.Object by name, for the base call in
    // Object::GetHashCode.
    for (const osk::Method* method : osk::Corlib().object->methods)
    {
        if (strcmp(method->name, "GetHashCode") == 0 && method->parameters.empty())
            s_BaseGetHashCode = method;
    }
    OSK_FIELD(m_CachedPtr, osk::kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(OffsetOfInstanceIDInCPlusPlusObject, osk::kPrivate);
    d.ClassConstructor(&Object::ClassConstructor);
    // The C++ functions are all static. kReceiverFirst marks those that script code calls on an
    // instance, and their self parameter is left out of the names; the others, such as
    // op_Equality, name every parameter.
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(GetInstanceID, osk::kReceiverFirst);
    OSK_METHOD(GetCachedPtr, osk::kReceiverFirst, osk::kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_METHOD(HasNativeObject, "obj", osk::kPrivate);
    OSK_METHOD(CompareObjects, "lhs", "rhs", osk::kPrivate);
    OSK_METHOD(op_Equality, "x", "y");
    OSK_METHOD(op_Inequality, "x", "y");
    OSK_METHOD(op_Implicit, "exists");
    OSK_METHOD(Equals, "other", osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(GetHashCode, osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(get_name, osk::kReceiverFirst);
    OSK_METHOD(set_name, "value", osk::kReceiverFirst);
    OSK_METHOD(set_hideFlags, osk::Param("value", &GetHideFlagsClass), osk::kReceiverFirst);
    OSK_METHOD(ToString, osk::kReceiverFirst, osk::kVirtual);
    OSK_OVERLOAD(Destroy, void (*)(Object*), "obj");
    OSK_OVERLOAD(Destroy, void (*)(Object*, float), "obj", "t");
    OSK_OVERLOAD(DestroyImmediate, void (*)(Object*, bool), "obj", "allowDestroyingAssets");
    OSK_OVERLOAD(DestroyImmediate, void (*)(Object*), "obj");
    OSK_METHOD(DontDestroyOnLoad, "target");
    // osk::Array does not tell its element type, so the return type is given as the
    // one-dimensional array class of Object.
    OSK_METHOD(FindObjectsOfType, osk::Param("type", osk::TypeClass),
               osk::TypeIs([] { return osk::GetArrayClass(Object::GetClass(), 1); }));
    OSK_OVERLOAD(FindObjectOfType, Object* (*)(osk::Object*), osk::Param("type", osk::TypeClass));
    OSK_GENERIC_METHOD(FindObjectOfType, Object*());
    OSK_METHOD(FindObjectFromInstanceID, "instanceID", osk::kPrivate);
    OSK_METHOD(Internal_CloneSingle, "data", osk::kPrivate);
    OSK_METHOD(Internal_InstantiateSingle, "data", "pos", "rot", osk::kPrivate);
    OSK_OVERLOAD(Instantiate, Object* (*)(Object*, Vector3, Quaternion), "original", "position", "rotation");
    OSK_GENERIC_METHOD(Instantiate, Object*(Object*), "original");
    OSK_METHOD(GetOffsetOfInstanceIDInCPlusPlusObject, osk::kPrivate);
    OSK_METHOD(GetName, "obj", osk::kPrivate);
    OSK_METHOD(SetName, "obj", "name", osk::kPrivate);
    // C++ needs a second name because Object::ToString already takes a single Object*. In script
    // code the two can share the name, as this one is static with a parameter and the other is an
    // instance method without one.
    OSK_METHOD_NAMED("ToString", ToString_Extern, "obj", osk::kPrivate);
}
} // namespace TevraEngine
