#pragma once
// The image "HostTests.dll" that the scripting host's tests run on: wrapper classes with the
// native pointer in their first field, static methods that record what they receive, and
// methods that raise.
#include <cstdint>
#include <string>
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace hosttests
{
inline constexpr const char* kImageName = "HostTests.dll";
inline constexpr const char* kNamespace = "HostTests";

// A wrapper: the native object's address right after the header.
struct Wrapper : osk::Object
{
    void* m_CachedPtr;
    int32_t m_Tag;
};
OSK_SCRIPT_CLASS(Wrapper);

struct Vector3
{
    float x, y, z;
};

// What HostTests.Calls.Record received.
struct Received
{
    bool boolean = false;
    int32_t integer = 0;
    float single = 0;
    std::string text;
    osk::Class* objectClass = nullptr;
    Vector3 vector = {};
    uintptr_t arrayLength = 0;
    int32_t mode = 0;
    int64_t int64 = 0;
    intptr_t pointer = 0;
    uint64_t uint64 = 0;
    int calls = 0;
};
Received& GetReceived();
// A class of the image by name.
osk::Class* GetHostClass(const char* name);
// A method of such a class by name, straight from the image: the tests of the invocation record
// and of exceptions run without a scripting manager, whose class lookup would find nothing.
const osk::Method* GetHostMethod(const char* className, const char* methodName);
// Constructors of Wrapper run so far.
int GetWrapperConstructorCount();
} // namespace hosttests
