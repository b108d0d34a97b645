#pragma once
// TevraEngine.AssertionChecks: equality checks for script code. A failed check raises
// TevraEngine.AssertionFailure while the static flag raiseExceptions is set (from the class's
// first use), and otherwise writes an assertion entry to the log and returns. Engine objects
// compare by the engine-object rule (a destroyed object equals null), every other value by the
// class library's default equality of its type.
//
// The generic checks exist as compiled scripts instantiate them: one instance for value types
// (the 32-bit integer check reaches it) and one shared by reference types, which receives the
// class of its type argument.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
}

namespace TevraEngine
{
struct Object;

// The fixed text logged for a failure without message.
inline constexpr const char* kAssertionFailedText = "Assertion failed";

struct AssertionChecks : osk::Object
{
    OSK_CLASS(osk::Object);
    // An equality comparer of the value-type instance, and of the reference-type instance.
    typedef bool (*Int32Comparer)(int32_t x, int32_t y);
    typedef bool (*ObjectComparer)(osk::Object* x, osk::Object* y);

    static bool get_raiseExceptions();
    static void set_raiseExceptions(bool value);

    static void ReportFailure(osk::String* message, osk::String* userMessage);
    // Engine objects.
    static void CheckEqual(TevraEngine::Object* expected, TevraEngine::Object* actual, osk::String* message);
    static void CheckEqual(int32_t expected, int32_t actual);

    // The value-type instances (T = System.Int32).
    static void CheckEqualInt32(int32_t expected, int32_t actual, osk::String* message);
    static void CheckEqualInt32(int32_t expected, int32_t actual, osk::String* message, Int32Comparer comparer);
    // The reference-type instances, given the class of T.
    static void CheckEqualReference(osk::Class* typeArgument, osk::Object* expected, osk::Object* actual,
                                    osk::String* message);
    static void CheckEqualReference(osk::Class* typeArgument, osk::Object* expected, osk::Object* actual,
                                    osk::String* message, ObjectComparer comparer);

    // The class library's default equality: of integers, and of references (both null, or the
    // first's Equals of the second).
    static bool DefaultInt32Equals(int32_t x, int32_t y);
    static bool DefaultObjectEquals(osk::Object* x, osk::Object* y);
};
} // namespace TevraEngine
