/*
 * Checks that IsProgramReadOnlyData accepts ranges in the program's constants and code, and
 * refuses stack, heap, writable globals, null and ranges that run too far. Address and size are
 * judged together: the same constant passes with its own size and fails with a huge one.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "Runtime/Utilities/ProgramReadOnlyData.h"

namespace
{
// These two arrays differ in const alone, which is what puts one of them in memory the program
// cannot write.
const char kConstantText[] = "constant text";
char gWritableText[] = "writable text";

int FunctionInTheProgram()
{
    return 7;
}
} // namespace

TEST(ProgramReadOnlyDataTests, ConstantDataAndCodeOfTheProgramAreReadOnly)
{
    const char* literal = "a string literal";
    EXPECT_TRUE(IsProgramReadOnlyData(literal, strlen(literal) + 1));
    EXPECT_TRUE(IsProgramReadOnlyData(kConstantText, sizeof(kConstantText)));
    // One byte is enough here, since the language gives no way to ask for the size of a function.
    EXPECT_TRUE(IsProgramReadOnlyData(reinterpret_cast<const void*>(&FunctionInTheProgram), 1));
}

TEST(ProgramReadOnlyDataTests, MemoryTheProgramCanWriteIsNot)
{
    char onStack[] = "stack text";
    std::unique_ptr<char[]> onHeap(new char[16]);
    strcpy(onHeap.get(), "heap text");
    // A static local lives with the writable globals and not on the stack, so it is a case of its
    // own.
    static char staticBuffer[16] = "static text";
    const struct
    {
        const char* what;
        const void* address;
        size_t size;
    } cases[] = {
        {"stack", onStack, sizeof(onStack)},
        {"heap", onHeap.get(), 16},
        {"writable global", gWritableText, sizeof(gWritableText)},
        {"writable static", staticBuffer, sizeof(staticBuffer)},
        {"null", nullptr, 1},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(IsProgramReadOnlyData(c.address, c.size)) << c.what;
}

TEST(ProgramReadOnlyDataTests, ARangeRunningPastItsSegmentIsNot)
{
    // No read-only segment is anywhere near this large.
    const size_t huge = static_cast<size_t>(1) << 46;
    EXPECT_FALSE(IsProgramReadOnlyData(kConstantText, huge));
    // Adding this size to the address wraps round and gives an end just below the start, so a
    // plain comparison of the end would let it through.
    EXPECT_FALSE(IsProgramReadOnlyData(kConstantText, ~static_cast<size_t>(0)));
}
