// The stream functions the engine calls by name, over a test stream whose answers each case sets:
// the order of the tests, the operations reached, and what lands at the result address.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ManagedStreamHelpers.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace ManagedStreamHelpersTests
{
namespace te = TevraEngine;

// A stream over fixed bytes; its capabilities and a failing read are set per case.
struct TestStream : osk::Stream
{
    OSK_CLASS(osk::Stream);
    bool canRead;
    bool canSeek;
    bool failRead;
    // Index of the next byte to read. Read and Seek both move it, so the order of calls in a test
    // decides what a read returns.
    int64_t position;
};

constexpr char kBytes[] = "0123456789";
// Written out because the array above has 11 bytes, counting its terminating zero, and that zero
// is not part of the stream.
constexpr int64_t kLength = 10;
// The operations reached, in order.
std::vector<std::string> s_Calls;

// This and the operations below are free functions taking the stream as first parameter, in place
// of member functions. Each records its name before doing anything else, so a call that then
// raises is still seen in s_Calls.
bool CanRead(TestStream* self)
{
    s_Calls.push_back("CanRead");
    return self->canRead;
}
bool CanSeek(TestStream* self)
{
    s_Calls.push_back("CanSeek");
    return self->canSeek;
}
int64_t Length(TestStream*)
{
    s_Calls.push_back("Length");
    return kLength;
}
int32_t Read(TestStream* self, osk::Array* buffer, int32_t offset, int32_t count)
{
    s_Calls.push_back("Read");
    // Raised before the buffer or the position is touched, so a failing read leaves the stream
    // where it was.
    if (self->failRead)
        osk::RaiseInvalidOperationException("the device went away");
    // Copies the smaller of the count asked for and the bytes left. At position 8 with a count of
    // 5, 10 - 8 leaves 2, so 2 bytes are copied and the position becomes 10. A read at position 10
    // copies nothing and returns 0. The comparison is made in 64 bits, before the result is
    // narrowed.
    const int64_t available = kLength - self->position;
    const int32_t copied = static_cast<int32_t>(count < available ? count : available);
    memcpy(osk::ArrayElements<char>(buffer) + offset, kBytes + self->position, static_cast<size_t>(copied));
    self->position += copied;
    return copied;
}
int64_t Seek(TestStream* self, int64_t offset, int32_t origin)
{
    s_Calls.push_back("Seek");
    // Origin 0 counts from the start, 1 from the current position, and other values from the end.
    // An offset of -2 from the end gives 10 - 2 = 8. The result is not clamped to the stream's
    // bounds.
    self->position = (origin == 0 ? 0 : origin == 1 ? self->position : kLength) + offset;
    return self->position;
}

osk::Class* ByteArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().byte, 1);
}
// The C++ Seek takes its origin as a plain int32_t, while the script signature has the enum.
// Passing this class to Param below declares the parameter with the enum type, so that it agrees
// with the base stream's Seek.
osk::Class* SeekOriginClass()
{
    return osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.IO", "SeekOrigin");
}

OSK_DEFINE_CLASS(TestStream, "ManagedStreamTests.dll", "ManagedStreamHelpersTests")
{
    using osk::kReceiverFirst;
    using osk::kVirtual;
    // Holds as long as the fields are plain bools and integers. Adding a field that refers to a
    // script object would make this declaration false.
    d.PointerFree();
    // Registered under the accessor names of the stream's properties and as virtual, so a caller
    // that knows just the base stream class reaches these functions.
    d.Method<&CanRead>("get_CanRead", kReceiverFirst, kVirtual);
    d.Method<&CanSeek>("get_CanSeek", kReceiverFirst, kVirtual);
    d.Method<&Length>("get_Length", kReceiverFirst, kVirtual);
    d.Method<&Read>("Read", kReceiverFirst, kVirtual, osk::Param("buffer", &ByteArrayClass), "offset", "count");
    d.Method<&Seek>("Seek", kReceiverFirst, kVirtual, "offset", osk::Param("origin", &SeekOriginClass));
}

// Sets the two capabilities and nothing else. The tests rely on fresh storage being zero for
// failRead and position, so a new stream reads from its start without failing.
TestStream* NewStream(bool canRead, bool canSeek)
{
    TestStream* stream = static_cast<TestStream*>(osk::AllocateObject(TestStream::GetClass()));
    stream->canRead = canRead;
    stream->canSeek = canSeek;
    return stream;
}

// The three functions, each with its result cell.
enum class Function
{
    kRead,
    kSeek,
    kLength
};

// Gives the three functions one shape, so that each row of the table can be run through each of
// them. The read asks for 4 bytes and the seek goes to offset 2 from the start, both of which this
// stream could serve if the checks let them through.
void Call(Function function, osk::Object* stream, intptr_t address)
{
    switch (function)
    {
        case Function::kRead:
            te::ManagedStreamHelpers::ManagedStreamRead(osk::NewArray(osk::Corlib().byte, 4), 0, 4, stream, address);
            break;
        case Function::kSeek: te::ManagedStreamHelpers::ManagedStreamSeek(2, 0, stream, address); break;
        case Function::kLength: te::ManagedStreamHelpers::ManagedStreamLength(stream, address); break;
    }
}

TEST(ManagedStreamHelpers, TheTestsRunInOrderAndNothingIsWrittenWhenOneFails)
{
    const struct
    {
        const char* name;
        bool hasStream;
        bool canRead;
        bool canSeek;
        bool hasAddress;
        const char* exception;
        // Null where just the class is checked, as in the row for a missing stream.
        const char* message;
        std::vector<std::string> calls;
    } cases[] = {
        // The result address comes first, even before a null stream.
        {"no address, no stream",
         false,
         false,
         false,
         false,
         "System.ArgumentException",
         "Return value address cannot be 0.",
         {}},
        {"no address", true, true, true, false, "System.ArgumentException", "Return value address cannot be 0.", {}},
        {"no stream", false, false, false, true, "System.ArgumentNullException", nullptr, {}},
        // Neither reading nor seeking: the reading message only.
        {"neither",
         true,
         false,
         false,
         true,
         "System.ArgumentException",
         "Stream does not support reading.",
         {"CanRead"}},
        {"not seekable",
         true,
         true,
         false,
         true,
         "System.ArgumentException",
         "Stream does not support seeking.",
         {"CanRead", "CanSeek"}},
        {"seekable only",
         true,
         false,
         true,
         true,
         "System.ArgumentException",
         "Stream does not support reading.",
         {"CanRead"}},
    };
    // Six rows through three functions make 18 runs. Even the length and the read must ask for
    // both capabilities, in the same order, before they do their own work.
    for (Function function : {Function::kRead, Function::kSeek, Function::kLength})
    {
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.name);
            SCOPED_TRACE(static_cast<int>(function));
            s_Calls.clear();
            // A marker the stream's operations do not produce here, so a result written in spite
            // of the exception would show up in the last check.
            int64_t cell = -7;
            osk::Object* stream = test.hasStream ? NewStream(test.canRead, test.canSeek) : nullptr;
            const RaisedScriptException raised = CatchScriptException(
                [&] { Call(function, stream, test.hasAddress ? reinterpret_cast<intptr_t>(&cell) : 0); });
            EXPECT_EQ(raised.className, test.exception);
            if (test.message != nullptr)
            {
                // Looked for as a part of the message, so further text around it does not fail the
                // test.
                EXPECT_NE(raised.message.find(test.message), std::string::npos) << raised.message;
            }
            // Compares the full list: a lone CanRead proves that CanSeek was not asked after the
            // first refusal, and that the operation itself was not reached.
            EXPECT_EQ(s_Calls, test.calls);
            EXPECT_EQ(cell, -7);
        }
    }
}

TEST(ManagedStreamHelpers, TheOperationsResultsLandAtTheAddress)
{
    TestStream* stream = NewStream(true, true);
    osk::Array* buffer = osk::NewArray(osk::Corlib().byte, 8);

    int64_t position = 0;
    te::ManagedStreamHelpers::ManagedStreamSeek(3, 0, stream, reinterpret_cast<intptr_t>(&position));
    EXPECT_EQ(position, 3);
    // Leaves the stream at 8, two bytes before its end, which is where the read below starts.
    te::ManagedStreamHelpers::ManagedStreamSeek(-2, 2, stream, reinterpret_cast<intptr_t>(&position));
    EXPECT_EQ(position, 8);

    // The count read is a 32-bit value: the word after it stays as it was.
    int32_t counts[2] = {-1, -1};
    te::ManagedStreamHelpers::ManagedStreamRead(buffer, 1, 5, stream, reinterpret_cast<intptr_t>(&counts[0]));
    // Five bytes were asked for and two were left. They land from buffer index 1 on, because the
    // offset applies to the buffer and not to the stream.
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], -1);
    EXPECT_EQ(std::string(osk::ArrayElements<char>(buffer) + 1, 2), "89");

    int64_t length = 0;
    te::ManagedStreamHelpers::ManagedStreamLength(stream, reinterpret_cast<intptr_t>(&length));
    EXPECT_EQ(length, kLength);

    // The stream's own exception reaches the caller and nothing is written.
    stream->failRead = true;
    counts[0] = -1;
    const RaisedScriptException raised = CatchScriptException(
        [&]
        { te::ManagedStreamHelpers::ManagedStreamRead(buffer, 0, 1, stream, reinterpret_cast<intptr_t>(&counts[0])); });
    EXPECT_EQ(raised.className, "System.InvalidOperationException");
    EXPECT_EQ(counts[0], -1);
}

TEST(ManagedStreamHelpers, TheEngineFindsThemByName)
{
    osk::Class* helpers = te::GetCoreModuleClass("TevraEngine", "ManagedStreamHelpers");
    ASSERT_NE(helpers, nullptr);
    TestStream* stream = NewStream(true, true);
    int64_t length = 0;
    intptr_t address = reinterpret_cast<intptr_t>(&length);
    const osk::Method* method = nullptr;
    // Walks the whole list without stopping, keeping the last method of that name, or null when
    // there is none.
    for (const osk::Method* candidate : helpers->methods)
        method = strcmp(candidate->name, "ManagedStreamLength") == 0 ? candidate : method;
    ASSERT_NE(method, nullptr);
    // The stream is a reference, so its own pointer is the argument; the address is a plain
    // integer value, so a pointer to it is passed. The receiver is null because the method is
    // static.
    void* args[] = {stream, &address};
    osk::Invoke(method, nullptr, args, nullptr);
    EXPECT_EQ(length, kLength);
}
} // namespace ManagedStreamHelpersTests
