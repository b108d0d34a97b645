/*
 * Lets native callers read, seek and measure a script-side stream by invoking the stream's own
 * methods through the script runtime. Each of the three operations checks the result address, then
 * the stream, then makes the call and copies the unboxed result to that address, so nothing is
 * written before the call has returned. The method handles are looked up once on the base stream
 * class, and each call finds the override that belongs to the stream's actual class.
 */
#include "ScriptApi/CoreModule/ManagedStreamHelpers.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The metadata texts of the tests.
constexpr const char* kNoResultAddressMessage = "Return value address cannot be 0.";
constexpr const char* kResultAddressParameter = "returnValueAddress";
constexpr const char* kStreamParameter = "stream";
constexpr const char* kNotReadableMessage = "Stream does not support reading.";
constexpr const char* kNotSeekableMessage = "Stream does not support seeking.";

// Compares names only, so the first method with that name is taken whatever its parameters are;
// null when none matches.
const osk::Method* FindStreamMethod(const char* name)
{
    for (const osk::Method* method : osk::GetStreamClass()->methods)
    {
        if (strcmp(method->name, name) == 0)
            return method;
    }
    return nullptr;
}

// The stream's virtual operations, found once in System.IO.Stream.
struct StreamMethods
{
    const osk::Method* canRead = FindStreamMethod("get_CanRead");
    const osk::Method* canSeek = FindStreamMethod("get_CanSeek");
    const osk::Method* length = FindStreamMethod("get_Length");
    const osk::Method* read = FindStreamMethod("Read");
    const osk::Method* seek = FindStreamMethod("Seek");
};

const StreamMethods& Stream()
{
    // Built on the first call rather than at program start, so the runtime's stream class is not
    // asked for during static initialisation; C++ makes this first construction thread-safe.
    static const StreamMethods methods;
    return methods;
}

// R must be exactly the value type the script method returns, because the unboxed bytes are read
// as an R without conversion: bool for the two capability getters, int32_t for Read, int64_t for
// Seek and Length.
template <class R>
R CallStream(const osk::Method* method, osk::Object* stream, void** args)
{
    osk::Object* result = osk::Invoke(osk::GetVirtualMethod(stream->klass, method), stream, args, nullptr);
    return *static_cast<R*>(osk::Unbox(NullChecked(result)));
}

void CheckResultAddress(intptr_t returnValueAddress)
{
    if (returnValueAddress == 0)
        RaiseArgumentException(kNoResultAddressMessage, kResultAddressParameter);
}
} // namespace

void ManagedStreamHelpers::ValidateStream(osk::Object* stream)
{
    if (stream == nullptr)
        RaiseArgumentNullException(kStreamParameter);
    // CanRead is asked first, so a stream that can neither read nor seek reports the reading
    // message.
    if (!CallStream<bool>(Stream().canRead, stream, nullptr))
        RaiseArgumentException(kNotReadableMessage, kStreamParameter);
    if (!CallStream<bool>(Stream().canSeek, stream, nullptr))
        RaiseArgumentException(kNotSeekableMessage, kStreamParameter);
}

void ManagedStreamHelpers::ManagedStreamRead(osk::Array* buffer, int32_t offset, int32_t count, osk::Object* stream,
                                             intptr_t returnValueAddress)
{
    CheckResultAddress(returnValueAddress);
    ValidateStream(stream);
    // The array is an object and goes in as its own pointer; the two integers are value types and
    // go in by address.
    void* args[] = {buffer, &offset, &count};
    const int32_t read = CallStream<int32_t>(Stream().read, stream, args);
    // Copying bytes puts no alignment demand on the caller's address, which needs room for four
    // bytes here and for eight in the seek and length functions.
    memcpy(reinterpret_cast<void*>(returnValueAddress), &read, sizeof(read));
}

void ManagedStreamHelpers::ManagedStreamSeek(int64_t offset, int32_t origin, osk::Object* stream,
                                             intptr_t returnValueAddress)
{
    CheckResultAddress(returnValueAddress);
    ValidateStream(stream);
    void* args[] = {&offset, &origin};
    const int64_t position = CallStream<int64_t>(Stream().seek, stream, args);
    memcpy(reinterpret_cast<void*>(returnValueAddress), &position, sizeof(position));
}

void ManagedStreamHelpers::ManagedStreamLength(osk::Object* stream, intptr_t returnValueAddress)
{
    CheckResultAddress(returnValueAddress);
    ValidateStream(stream);
    const int64_t length = CallStream<int64_t>(Stream().length, stream, nullptr);
    memcpy(reinterpret_cast<void*>(returnValueAddress), &length, sizeof(length));
}

namespace
{
// The C++ parameters are plain object pointers, which do not name the script class, so the
// registration below passes this function to supply it.
osk::Class* StreamClass()
{
    return osk::GetStreamClass();
}

osk::Class* ByteArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().byte, 1);
}
} // namespace

OSK_DEFINE_CLASS(ManagedStreamHelpers, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_METHOD(ValidateStream, osk::kPrivate, osk::Param("stream", StreamClass));
    OSK_METHOD(ManagedStreamRead, osk::kPrivate, osk::Param("buffer", ByteArrayClass), "offset", "count",
               osk::Param("stream", StreamClass), osk::Param("returnValueAddress", osk::IntPtrClass));
    OSK_METHOD(ManagedStreamSeek, osk::kPrivate, "offset", "origin", osk::Param("stream", StreamClass),
               osk::Param("returnValueAddress", osk::IntPtrClass));
    OSK_METHOD(ManagedStreamLength, osk::kPrivate, osk::Param("stream", StreamClass),
               osk::Param("returnValueAddress", osk::IntPtrClass));
}
} // namespace TevraEngine
