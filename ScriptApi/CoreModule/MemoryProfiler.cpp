/*
 * Packs what a script handler supplies for a memory snapshot into one byte array, and later
 * reports the finished snapshot to a waiting handler. PrepareMetadata invokes the request handler
 * on a fresh SnapshotMetadata, measures the result, allocates the array once and fills it front to
 * back. Each writer returns the offset just past its own bytes, which the next writer takes as its
 * start, so the order of the calls is the layout. The two static delegates are the state shared
 * with script code.
 */
#include "ScriptApi/CoreModule/MemoryProfiler.h"
#include <cstring>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/AssertionChecks.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine::Profiling::Memory::Experimental
{
namespace
{
constexpr const char kMemoryProfilerNamespace[] = "TevraEngine.Profiling.Memory.Experimental";

// The C++ type osk::Array* does not tell the element type, so the registration below names byte[]
// through this function.
osk::Class* MetadataBytesClass()
{
    return osk::GetArrayClass(osk::Corlib().byte, 1);
}

// A bad index raises before the store. A multi-byte value is not checked as a whole: four bytes at
// offset 4 of a 6-byte array write indexes 4 and 5, then raise at 6.
void WriteMetadataByte(osk::Array* array, int64_t index, uint8_t value)
{
    if (index < 0 || static_cast<uint64_t>(index) >= array->length)
        osk::RaiseIndexOutOfRangeException();
    osk::ArrayElements<uint8_t>(array)[index] = value;
}

// Counts UTF-16 units, not characters or bytes; a null text counts as 0.
int32_t Utf16Length(osk::String* text)
{
    return text != nullptr ? text->length : 0;
}
} // namespace

// No script constructor is run here, which is why PrepareMetadata replaces texts that are still
// null after the handler returns.
SnapshotMetadata* SnapshotMetadata::New()
{
    return static_cast<SnapshotMetadata*>(osk::AllocateObject(GetClass()));
}

OSK_DEFINE_CLASS(SnapshotMetadata, kCoreModuleImageName, kMemoryProfilerNamespace)
{
    OSK_FIELD(content);
    OSK_FIELD(platform);
    OSK_FIELD(screenshot);
}

// One-shot: FinalizeSnapshot resets it, so it must be set again for each snapshot. The request
// handler below is left in place and is asked each time.
osk::Delegate* MemoryProfiler::SnapshotFinishedHandler = nullptr;
osk::Delegate* MemoryProfiler::MetadataRequestHandler = nullptr;

// The value is shifted as unsigned, so negative numbers keep their bit pattern: 0x01020304 is
// stored as 04 03 02 01, and -1 as four FF bytes.
int32_t MemoryProfiler::WriteInt32LittleEndian(osk::Array* array, int32_t offset, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int32_t i = 0; i < 4; ++i)
        WriteMetadataByte(array, static_cast<int64_t>(offset) + i, static_cast<uint8_t>(bits >> (8 * i)));
    return offset + 4;
}

// Writes no length and no terminator; the caller stores the unit count first. "A" becomes 41 00
// and moves the offset by 2.
int32_t MemoryProfiler::WriteUtf16Chars(osk::Array* array, int32_t offset, osk::String* text)
{
    if (Utf16Length(text) == 0)
        return offset;
    const char16_t* chars = osk::StringChars(text);
    int64_t at = offset;
    for (int32_t i = 0; i < text->length; ++i)
    {
        WriteMetadataByte(array, at++, static_cast<uint8_t>(chars[i] & 0xFF));
        WriteMetadataByte(array, at++, static_cast<uint8_t>(chars[i] >> 8));
    }
    return static_cast<int32_t>(at);
}

osk::Array* MemoryProfiler::PrepareMetadata()
{
    // Without a handler the result is an empty array, not a block of zero lengths.
    if (MetadataRequestHandler == nullptr)
        return osk::NewArray(osk::Corlib().byte, 0);
    SnapshotMetadata* metadata = SnapshotMetadata::New();
    void* arguments[] = {metadata};
    osk::InvokeDelegate(MetadataRequestHandler, arguments, nullptr);
    if (metadata->content == nullptr)
        metadata->content = osk::NewString("");
    if (metadata->platform == nullptr)
        metadata->platform = osk::NewString("");
    // Tested with the engine's own equality rather than a pointer comparison; the same answer
    // decides both the size and the fields written below.
    const bool hasScreenshot = !TevraEngine::Object::op_Equality(metadata->screenshot, nullptr);
    osk::Array* raw = hasScreenshot ? Texture2D::GetRawTextureData(metadata->screenshot) : nullptr;
    const int64_t rawLength = raw != nullptr ? static_cast<int64_t>(raw->length) : 0;
    // Summed in 64 bits, so that the limit test below sees the true total.
    const int64_t textBytes =
        2 * (static_cast<int64_t>(Utf16Length(metadata->content)) + Utf16Length(metadata->platform));
    // The constants are the 32-bit integers: three without a screenshot, six with one. Content
    // "ab" with an empty platform and no screenshot gives 4 + 12 = 16 bytes.
    const int64_t length = hasScreenshot ? textBytes + rawLength + 24 : textBytes + 12;
    // Past this test every offset and length fits the 32-bit casts below.
    if (length > INT32_MAX)
        osk::RaiseOverflowException();
    osk::Array* bytes = osk::NewArray(osk::Corlib().byte, length);
    int32_t offset = WriteInt32LittleEndian(bytes, 0, Utf16Length(metadata->content));
    offset = WriteUtf16Chars(bytes, offset, metadata->content);
    offset = WriteInt32LittleEndian(bytes, offset, Utf16Length(metadata->platform));
    offset = WriteUtf16Chars(bytes, offset, metadata->platform);
    int32_t format = 0;
    if (hasScreenshot)
    {
        offset = WriteInt32LittleEndian(bytes, offset, static_cast<int32_t>(rawLength));
        if (rawLength != 0)
        {
            if (offset + rawLength > length)
                osk::RaiseArgumentException("Destination array was not long enough.");
            memcpy(osk::ArrayElements<uint8_t>(bytes) + offset, osk::ArrayElements<uint8_t>(raw),
                   static_cast<size_t>(rawLength));
        }
        offset += static_cast<int32_t>(rawLength);
        offset = WriteInt32LittleEndian(bytes, offset, Texture::get_width(metadata->screenshot));
        offset = WriteInt32LittleEndian(bytes, offset, Texture::get_height(metadata->screenshot));
        format = Texture2D::get_format(metadata->screenshot);
    }
    offset = WriteInt32LittleEndian(bytes, offset, format);
    // Ties the size formula to the writes: a field added to one but not to the other shows up
    // here.
    AssertionChecks::CheckEqual(offset, static_cast<int32_t>(length));
    return bytes;
}

void MemoryProfiler::FinalizeSnapshot(osk::String* path, bool result)
{
    osk::Delegate* handler = SnapshotFinishedHandler;
    if (handler == nullptr)
        return;
    // Cleared before the call, so a handler that registers a new one while it runs does not have
    // it wiped afterwards.
    SnapshotFinishedHandler = nullptr;
    // The reference is passed as it is, the bool by its address.
    void* arguments[] = {path, &result};
    osk::InvokeDelegate(handler, arguments, nullptr);
}

OSK_DEFINE_CLASS(MemoryProfiler, kCoreModuleImageName, kMemoryProfilerNamespace)
{
    using osk::kPrivate;
    d.StaticClass();
    OSK_FIELD(SnapshotFinishedHandler, kPrivate);
    OSK_FIELD(MetadataRequestHandler, kPrivate);
    OSK_METHOD(PrepareMetadata, kPrivate, osk::TypeIs(MetadataBytesClass));
    OSK_METHOD(FinalizeSnapshot, "path", "result", kPrivate);
    OSK_METHOD(WriteInt32LittleEndian, osk::Param("array", MetadataBytesClass), "offset", "value", kPrivate);
    OSK_METHOD(WriteUtf16Chars, osk::Param("array", MetadataBytesClass), "offset", "text", kPrivate);
}
} // namespace TevraEngine::Profiling::Memory::Experimental
