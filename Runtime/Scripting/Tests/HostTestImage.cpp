/*
 * Builds the script image that the host tests look their classes up in, with plain C++ functions
 * bound to script methods through typed invokers. A file-scope registration pairs the image name
 * with DefineImage, and the lookups at the end resolve classes and methods by that name. Record
 * and the Wrapper constructor leave their results in file-level state that the accessors expose.
 * Nothing here resets that state, so a test that counts calls has to compare with the value from
 * before its own call.
 */
#include "Runtime/Scripting/Tests/HostTestImage.h"
#include <atomic>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace hosttests
{
namespace
{
Received s_Received;
std::atomic<int> s_WrapperConstructors{0};

constexpr uint16_t kStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;

// The fixed tag lets GetTag show that the constructor ran on this object; m_CachedPtr is left as
// it was. Relaxed ordering is enough because the counter publishes no other data.
void Wrapper_ctor(Wrapper* self)
{
    self->m_Tag = 7;
    s_WrapperConstructors.fetch_add(1, std::memory_order_relaxed);
}
// Raises before touching the tag or the counter, so a failed construction does not show up in
// GetWrapperConstructorCount.
void ThrowingWrapper_ctor(Wrapper*)
{
    osk::RaiseInvalidOperationException("constructor failed");
}
int32_t Wrapper_GetTag(Wrapper* self)
{
    return self->m_Tag;
}

// The parameters must keep the order and types of the list that DefineImage gives for "Record".
// The return value and the out value differ so that a test can tell them apart: integer 21 returns
// 42 and sets out to 22. The doubled integer has to fit in int32_t.
int32_t Record(bool boolean, int32_t integer, float single, osk::String* text, osk::Object* object, Vector3 vector,
               osk::Array* array, int32_t mode, int64_t int64, intptr_t pointer, uint64_t uint64, int32_t& out)
{
    Received& r = s_Received;
    r.boolean = boolean;
    r.integer = integer;
    r.single = single;
    // The text is copied into a std::string and only the object's class is kept, so the record
    // holds no reference to a script string or object after the call.
    r.text = osk::ToUtf8(text);
    r.objectClass = object != nullptr ? object->klass : nullptr;
    r.vector = vector;
    // A null array and an empty one both record length 0.
    r.arrayLength = array != nullptr ? array->length : 0;
    r.mode = mode;
    r.int64 = int64;
    r.pointer = pointer;
    r.uint64 = uint64;
    ++r.calls;
    out = integer + 1;
    return integer * 2;
}

void Fail(osk::String* message)
{
    // The temporary UTF-8 string lives until the whole expression ends, so the pointer stays valid
    // while the exception is being raised.
    osk::RaiseInvalidOperationException(osk::ToUtf8(message).c_str());
}
bool IsPositive(int32_t value)
{
    return value > 0;
}
int32_t Twice(int32_t value)
{
    return value * 2;
}

// Order matters: Wrapper has to exist before ThrowingWrapper names it as parent, and Vector3 and
// IntMode before Calls uses them as parameter types.
void DefineImage(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* wrapper =
        osk::ClassBuilder(image, kNamespace, "Wrapper", sizeof(Wrapper))
            .Field("m_CachedPtr", osk::ByVal(c.intptr), osk::OffsetOf(&Wrapper::m_CachedPtr))
            .Field("m_Tag", osk::ByVal(c.int32), osk::OffsetOf(&Wrapper::m_Tag))
            .Method(".ctor", &osk::InstanceInvoker<&Wrapper_ctor>::Invoke, osk::ByVal(c.voidClass), {})
            .Method("GetTag", &osk::InstanceInvoker<&Wrapper_GetTag>::Invoke, osk::ByVal(c.int32), {})
            .Done();
    osk::ClassBuilder(image, kNamespace, "ThrowingWrapper", sizeof(Wrapper))
        .Parent(wrapper)
        .Method(".ctor", &osk::InstanceInvoker<&ThrowingWrapper_ctor>::Invoke, osk::ByVal(c.voidClass), {})
        .Done();
    // An enum over int64, so an instance is the object header plus 8 bytes. Holder places a field
    // of this type directly after its own header.
    osk::Class* mode = osk::ClassBuilder(image, kNamespace, "Mode", sizeof(osk::Object) + 8).Enum(c.int64).Done();
    osk::ClassBuilder(image, kNamespace, "Holder", sizeof(osk::Object) + 8)
        .Field("mode", osk::ByVal(mode), sizeof(osk::Object))
        .Done();
    // The instance size counts the header plus the three floats, while ValueType gets the size of
    // the bare value. It can be marked pointer-free because it holds nothing but floats.
    osk::Class* vector = osk::ClassBuilder(image, kNamespace, "Vector3", sizeof(osk::Object) + sizeof(Vector3))
                             .ValueType(sizeof(Vector3))
                             .PointerFree()
                             .Done();
    osk::Class* intMode = osk::ClassBuilder(image, kNamespace, "IntMode", sizeof(osk::Object) + 4).Enum(c.int32).Done();
    osk::ClassBuilder(image, kNamespace, "Calls", sizeof(osk::Object))
        .Method("Record", &osk::StaticInvoker<&Record>::Invoke, osk::ByVal(c.int32),
                {{"boolean", osk::ByVal(c.boolean)},
                 {"integer", osk::ByVal(c.int32)},
                 {"single", osk::ByVal(c.single)},
                 {"text", osk::ByVal(c.string)},
                 {"object", osk::ByVal(c.object)},
                 {"vector", osk::ByVal(vector)},
                 {"array", osk::ByVal(osk::GetArrayClass(c.int32, 1))},
                 {"mode", osk::ByVal(intMode)},
                 {"int64", osk::ByVal(c.int64)},
                 {"pointer", osk::ByVal(c.intptr)},
                 {"uint64", osk::ByVal(c.uint64)},
                 {"result", osk::Out(c.int32)}},
                kStatic)
        .Method("Fail", &osk::StaticInvoker<&Fail>::Invoke, osk::ByVal(c.voidClass),
                {{"message", osk::ByVal(c.string)}}, kStatic)
        .Method("IsPositive", &osk::StaticInvoker<&IsPositive>::Invoke, osk::ByVal(c.boolean),
                {{"value", osk::ByVal(c.int32)}}, kStatic)
        .Method("Twice", &osk::StaticInvoker<&Twice>::Invoke, osk::ByVal(c.int32), {{"value", osk::ByVal(c.int32)}},
                kStatic)
        .Done();
}

osk::ImageRegistration s_Image(kImageName, &DefineImage);
} // namespace

Received& GetReceived()
{
    return s_Received;
}

osk::Class* GetHostClass(const char* name)
{
    return osk::FindClass(osk::OpenAssembly(osk::GetRootDomain(), kImageName), kNamespace, name);
}

const osk::Method* GetHostMethod(const char* className, const char* methodName)
{
    return Scripting::GetMethodByNameOrNull(GetHostClass(className), methodName);
}

int GetWrapperConstructorCount()
{
    return s_WrapperConstructors.load(std::memory_order_relaxed);
}
} // namespace hosttests
