#pragma once
// The image "RuntimeTests.dll" that the runtime's tests run on.
#include <atomic>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace rt
{
inline constexpr const char* kImageName = "RuntimeTests.dll";

struct Node : osk::Object
{
    Node* next;
    osk::String* label;
    int32_t value;
};
OSK_SCRIPT_CLASS(Node);

struct Finalizable : osk::Object
{
    int32_t id;
};
OSK_SCRIPT_CLASS(Finalizable);

struct Square : osk::Object
{
    float side;
};
OSK_SCRIPT_CLASS(Square);

// What the finalizer of Finalizable saw.
struct FinalizerRecord
{
    std::atomic<int32_t> runs{0};
    std::atomic<int32_t> lastId{0};
    char threadName[16] = {};
};
FinalizerRecord& GetFinalizerRecord();

// Times the static constructor of RT.Counter ran.
int32_t GetCounterConstructorRuns();

osk::Class* NodeClass();
osk::Class* FinalizableClass();
osk::Class* ShapeClass();
osk::Class* SquareClass();
osk::Class* NamedInterface();
osk::Class* ThrowerClass();
osk::Class* CounterClass();
// RT.Level: an Int32 enumeration, Low = 1 and High = 7.
osk::Class* LevelEnum();
} // namespace rt
