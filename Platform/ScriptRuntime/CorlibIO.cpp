// The class library's byte streams: the abstract System.IO.Stream that script classes derive
// from, with its seek origins. Its operations are virtual; the base answers every one by raising
// NotSupportedException, so that a stream that leaves one out fails cleanly.
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassLibraryParts.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace osk
{
namespace
{
// DefineCorlibIO registers the SeekOrigin enumeration first, because the signature of Seek refers
// to its type, and then the stream class, which it keeps in s_Stream. The native functions above
// it serve as the bodies of the abstract methods: a derived class that overrides one is reached by
// virtual dispatch, and otherwise the call ends in RaiseNotSupported. GetStreamClass returns null
// until DefineCorlibIO has run.
Class* s_Stream = nullptr;
// The address of each element is handed to StaticField, so the array needs static storage. It must
// also stay parallel to names in DefineCorlibIO: index 2 gives End the value 2.
const int32_t kSeekOriginValues[] = {0, 1, 2};

// Being noreturn lets the stream functions declare bool or integer results without a return
// statement.
[[noreturn]] void RaiseNotSupported()
{
    RaiseSystemException("NotSupportedException", "The stream does not support this operation.");
}

bool Stream_get_CanRead(Object*)
{
    RaiseNotSupported();
}
bool Stream_get_CanSeek(Object*)
{
    RaiseNotSupported();
}
int64_t Stream_get_Length(Object*)
{
    RaiseNotSupported();
}
int32_t Stream_Read(Object*, Array*, int32_t, int32_t)
{
    RaiseNotSupported();
}
int64_t Stream_Seek(Object*, int64_t, int32_t)
{
    RaiseNotSupported();
}
} // namespace

Class* GetStreamClass()
{
    return s_Stream;
}

void DefineCorlibIO(Image& image)
{
    const CorlibClasses& c = Corlib();
    // The size is the object header plus the four bytes of the int32 value.
    ClassBuilder origin(image, "System.IO", "SeekOrigin", sizeof(Object) + 4);
    origin.Enum(c.int32).Sealed();
    const Type* originType = ByVal(origin.GetClass());
    const char* const names[] = {"Begin", "Current", "End"};
    for (size_t i = 0; i < 3; ++i)
        origin.StaticField(names[i], originType, const_cast<int32_t*>(&kSeekOriginValues[i]), kEnumValueAttributes);
    origin.Done();

    // Abstract and virtual together oblige script classes to override, while a native body is
    // still bound to each slot.
    constexpr uint16_t kAbstract = kMethodAttributePublic | kMethodAttributeVirtual | kMethodAttributeAbstract;
    s_Stream =
        ClassBuilder(image, "System.IO", "Stream", sizeof(Object))
            .Abstract()
            .Method("get_CanRead", &InstanceInvoker<&Stream_get_CanRead>::Invoke, ByVal(c.boolean), {}, kAbstract)
            .Method("get_CanSeek", &InstanceInvoker<&Stream_get_CanSeek>::Invoke, ByVal(c.boolean), {}, kAbstract)
            .Method("get_Length", &InstanceInvoker<&Stream_get_Length>::Invoke, ByVal(c.int64), {}, kAbstract)
            .Method(
                "Read", &InstanceInvoker<&Stream_Read>::Invoke, ByVal(c.int32),
                {{"buffer", ByVal(GetArrayClass(c.byte, 1))}, {"offset", ByVal(c.int32)}, {"count", ByVal(c.int32)}},
                kAbstract)
            .Method("Seek", &InstanceInvoker<&Stream_Seek>::Invoke, ByVal(c.int64),
                    {{"offset", ByVal(c.int64)}, {"origin", originType}}, kAbstract)
            .Done();
}
} // namespace osk
