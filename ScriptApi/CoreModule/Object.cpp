#include "ScriptApi/CoreModule/Object.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/HideFlags.h"
#include "ScriptApi/CoreModule/CoreObjectClasses.h"

namespace TevraEngine
{
int32_t Object::OffsetOfInstanceIDInCPlusPlusObject = -1;

namespace
{
constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;

// The metadata texts of the clone operations.
constexpr const char* kInstantiateNullMessage = "The Object you want to instantiate is null.";
constexpr const char* kCloneDestroyedMessage =
    "Instantiate failed because the clone was destroyed during creation. This can happen if DestroyImmediate is "
    "called in ScriptBehaviour.Awake.";

constexpr const char* kInstantiateScriptableObjectMessage =
    "Cannot instantiate a ScriptableObject with a position and rotation";

// System.Object's own GetHashCode, called without virtual dispatch as a base call.
const osk::Method* s_BaseGetHashCode = nullptr;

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

bool IsAlive(const Object* object)
{
    return object->m_CachedPtr != 0;
}
} // namespace

osk::Class* Object::GetClass()
{
    return GetCoreObjectClasses().object;
}

void Object::ClassConstructor()
{
    OffsetOfInstanceIDInCPlusPlusObject = -1;
}

void Object::Ctor(Object*)
{
    // The runtime's base object constructor does nothing.
}

int32_t Object::GetInstanceID(Object* self)
{
    const intptr_t native = self->m_CachedPtr;
    if (native == 0)
        return 0;
    RunClassConstructorCheck(GetClass());
    if (OffsetOfInstanceIDInCPlusPlusObject == -1)
    {
        const int32_t offset = GetOffsetOfInstanceIDInCPlusPlusObject();
        RunClassConstructorCheck(GetClass());
        OffsetOfInstanceIDInCPlusPlusObject = offset;
    }
    RunClassConstructorCheck(GetClass());
    int32_t instanceID;
    memcpy(&instanceID,
           reinterpret_cast<const char*>(native) + static_cast<intptr_t>(OffsetOfInstanceIDInCPlusPlusObject),
           sizeof(instanceID));
    return instanceID;
}

intptr_t Object::GetCachedPtr(Object* self)
{
    return self->m_CachedPtr;
}

bool Object::HasNativeObject(Object* self)
{
    return IsAlive(NullChecked(self));
}

bool Object::CompareObjects(Object* left, Object* right)
{
    const bool leftNull = left == nullptr;
    const bool rightNull = right == nullptr;
    if (leftNull && rightNull)
        return true;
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
    if (other == nullptr)
        return CompareObjects(self, nullptr);
    Object* engineObject = static_cast<Object*>(osk::IsInstance(other, GetClass()));
    if (engineObject == nullptr)
        return false;
    return CompareObjects(self, engineObject);
}

int32_t Object::GetHashCode(Object* self)
{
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
    return static_cast<Object*>(s_InstantiateSingle.Resolve()(data, &pos, &rot));
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation)
{
    CheckInstantiateSource(original);
    // A class test, not an interface test.
    osk::Class* refused = GetCoreModuleClass("TevraEngine", "ScriptableObject");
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
    if (op_Equality(clone, nullptr))
        RaiseTevraException(kCloneDestroyedMessage);
}

void DefineObjectMembers(osk::ClassBuilder& builder, const CoreObjectClasses& classes)
{
    const osk::CorlibClasses& c = osk::Corlib();
    for (const osk::Method* method : c.object->methods)
    {
        if (strcmp(method->name, "GetHashCode") == 0 && method->parameters.empty())
            s_BaseGetHashCode = method;
    }
    const osk::Type* self = osk::ByVal(classes.object);
    const osk::Type* boolean = osk::ByVal(c.boolean);
    const osk::Type* string = osk::ByVal(c.string);
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* type = osk::ByVal(c.type);
    const osk::Type* int32 = osk::ByVal(c.int32);
    builder.Field("m_CachedPtr", osk::ByVal(c.intptr), osk::OffsetOf(&Object::m_CachedPtr), osk::kFieldAttributePrivate)
        .StaticField("OffsetOfInstanceIDInCPlusPlusObject", int32, &Object::OffsetOfInstanceIDInCPlusPlusObject,
                     osk::kFieldAttributePrivate | osk::kFieldAttributeStatic)
        .ClassConstructor(&Object::ClassConstructor)
        .Method(".ctor", &osk::InstanceInvoker<&Object::Ctor>::Invoke, voidType, {})
        .Method("GetInstanceID", &osk::InstanceInvoker<&Object::GetInstanceID>::Invoke, int32, {})
        .Method("GetCachedPtr", &osk::InstanceInvoker<&Object::GetCachedPtr>::Invoke, osk::ByVal(c.intptr), {},
                osk::kMethodAttributePrivate)
        .Method("HasNativeObject", &osk::StaticInvoker<&Object::HasNativeObject>::Invoke, boolean, {{"obj", self}},
                kPrivateStatic)
        .Method("CompareObjects", &osk::StaticInvoker<&Object::CompareObjects>::Invoke, boolean,
                {{"lhs", self}, {"rhs", self}}, kPrivateStatic)
        .Method("op_Equality", &osk::StaticInvoker<&Object::op_Equality>::Invoke, boolean, {{"x", self}, {"y", self}},
                kPublicStatic)
        .Method("op_Inequality", &osk::StaticInvoker<&Object::op_Inequality>::Invoke, boolean,
                {{"x", self}, {"y", self}}, kPublicStatic)
        .Method("op_Implicit", &osk::StaticInvoker<&Object::op_Implicit>::Invoke, boolean, {{"exists", self}},
                kPublicStatic)
        .Method("Equals", &osk::InstanceInvoker<&Object::Equals>::Invoke, boolean, {{"other", osk::ByVal(c.object)}},
                kPublicVirtual)
        .Method("GetHashCode", &osk::InstanceInvoker<&Object::GetHashCode>::Invoke, int32, {}, kPublicVirtual)
        .Method("get_name", &osk::InstanceInvoker<&Object::get_name>::Invoke, string, {})
        .Method("set_name", &osk::InstanceInvoker<&Object::set_name>::Invoke, voidType, {{"value", string}})
        .Method("set_hideFlags", &osk::InstanceInvoker<&Object::set_hideFlags>::Invoke, voidType,
                {{"value", osk::ByVal(GetHideFlagsClass())}})
        .Method("ToString", &osk::InstanceInvoker<&Object::ToString>::Invoke, string, {}, kPublicVirtual)
        .Method("Destroy", &osk::StaticInvoker<static_cast<void (*)(Object*)>(&Object::Destroy)>::Invoke, voidType,
                {{"obj", self}}, kPublicStatic)
        .Method("Destroy", &osk::StaticInvoker<static_cast<void (*)(Object*, float)>(&Object::Destroy)>::Invoke,
                voidType, {{"obj", self}, {"t", osk::ByVal(c.single)}}, kPublicStatic)
        .Method("DestroyImmediate",
                &osk::StaticInvoker<static_cast<void (*)(Object*, bool)>(&Object::DestroyImmediate)>::Invoke, voidType,
                {{"obj", self}, {"allowDestroyingAssets", boolean}}, kPublicStatic)
        .Method("DestroyImmediate",
                &osk::StaticInvoker<static_cast<void (*)(Object*)>(&Object::DestroyImmediate)>::Invoke, voidType,
                {{"obj", self}}, kPublicStatic)
        .Method("DontDestroyOnLoad", &osk::StaticInvoker<&Object::DontDestroyOnLoad>::Invoke, voidType,
                {{"target", self}}, kPublicStatic)
        .Method("FindObjectsOfType", &osk::StaticInvoker<&Object::FindObjectsOfType>::Invoke,
                osk::ByVal(osk::GetArrayClass(classes.object, 1)), {{"type", type}}, kPublicStatic)
        .Method("FindObjectOfType",
                &osk::StaticInvoker<static_cast<Object* (*)(osk::Object*)>(&Object::FindObjectOfType)>::Invoke, self,
                {{"type", type}}, kPublicStatic)
        .Method("FindObjectOfType", nullptr, self, {}, kPublicStatic)
        .GenericMethod()
        .Method("FindObjectFromInstanceID", &osk::StaticInvoker<&Object::FindObjectFromInstanceID>::Invoke, self,
                {{"instanceID", int32}}, kPrivateStatic)
        .Method("Internal_CloneSingle", &osk::StaticInvoker<&Object::Internal_CloneSingle>::Invoke, self,
                {{"data", self}}, kPrivateStatic)
        .Method("Internal_InstantiateSingle", &osk::StaticInvoker<&Object::Internal_InstantiateSingle>::Invoke, self,
                {{"data", self}, {"pos", osk::ByVal(Vector3::GetClass())}, {"rot", osk::ByVal(Quaternion::GetClass())}},
                kPrivateStatic)
        .Method(
            "Instantiate",
            &osk::StaticInvoker<static_cast<Object* (*)(Object*, Vector3, Quaternion)>(&Object::Instantiate)>::Invoke,
            self,
            {{"original", self},
             {"position", osk::ByVal(Vector3::GetClass())},
             {"rotation", osk::ByVal(Quaternion::GetClass())}},
            kPublicStatic)
        .Method("Instantiate", nullptr, self, {{"original", self}}, kPublicStatic)
        .GenericMethod()
        .Method("GetOffsetOfInstanceIDInCPlusPlusObject",
                &osk::StaticInvoker<&Object::GetOffsetOfInstanceIDInCPlusPlusObject>::Invoke, int32, {}, kPrivateStatic)
        .Method("GetName", &osk::StaticInvoker<&Object::GetName>::Invoke, string, {{"obj", self}}, kPrivateStatic)
        .Method("SetName", &osk::StaticInvoker<&Object::SetName>::Invoke, voidType, {{"obj", self}, {"name", string}},
                kPrivateStatic)
        .Method("ToString", &osk::StaticInvoker<&Object::ToString_Extern>::Invoke, string, {{"obj", self}},
                kPrivateStatic);
}
} // namespace TevraEngine
