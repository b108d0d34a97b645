/*
 * Declares native mirrors of the test image's script objects, whose sizes and offsets are
 * registered with the runtime and through which tests read fields directly.
 */
#pragma once
// The image "ApiTests.dll" that the scripting API layer's tests run on.
#include <cstdint>
#include <string>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace api
{
inline constexpr const char* kImageName = "ApiTests.dll";

struct Animal : osk::Object
{
    osk::String* m_Name;
    int32_t m_Legs;
};
OSK_SCRIPT_CLASS(Animal);

struct Dog : Animal
{
    bool m_Good;
};
OSK_SCRIPT_CLASS(Dog);

struct Marker : osk::Object
{
    int32_t value;
};
OSK_SCRIPT_CLASS(Marker);

// Tests count on 12 bytes per element, so another field would change their expected sizes and
// offsets.
struct Vector3
{
    float x, y, z;
};

// What Api.Calls.Everything received.
struct Received
{
    bool boolean = false;
    int32_t integer = 0;
    float single = 0;
    std::string text;
    osk::Class* objectClass = nullptr;
    Vector3 vector = {};
    uintptr_t arrayLength = 0;
    int32_t color = 0;
    int64_t int64 = 0;
    intptr_t pointer = 0;
    uint64_t uint64 = 0;
};
Received& GetReceived();
} // namespace api
