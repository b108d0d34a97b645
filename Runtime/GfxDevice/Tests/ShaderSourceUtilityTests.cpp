// Splitting combined shader sources by #ifdef blocks and reading array and struct-member
// parameter names as the shader compiler's reflection reports them.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/GfxDevice/ShaderSourceUtility.h"

namespace
{
// Builds the string from pointer and length, which lets GoogleTest compare and print it as a
// standard string.
std::string Str(const core::string& text)
{
    return std::string(text.data(), text.size());
}
} // namespace

TEST(ShaderSourceUtility, ExtractIfdefBlocksTakesTheKeywordsBlocksAndLeavesTheRest)
{
    struct Case
    {
        const char* label;
        const char* source;
        const char* blocks;
        const char* remainder;
    };
    // In the first row the block starts right after the keyword, so it keeps that newline and
    // gives "\na\n". The newline after #endif goes with the marker, leaving "b\n". White space
    // must follow the keyword, as the tab row and the VERTEXFOO row show. An inner #if needs its
    // own #endif before the block can close, and a block that never closes stays whole in the
    // remainder.
    const Case cases[] = {
        {"one block", "#ifdef VERTEX\na\n#endif\nb\n", "\na\n", "b\n"},
        {"longer keyword", "#ifdef VERTEXFOO\na\n#endif\n", "", "#ifdef VERTEXFOO\na\n#endif\n"},
        {"marker at the end", "x\n#ifdef VERTEX", "", "x\n#ifdef VERTEX"},
        {"nested if stays inside", "#ifdef VERTEX\n#if 1\nc\n#endif\nd\n#endif\ne\n", "\n#if 1\nc\n#endif\nd\n", "e\n"},
        {"two blocks", "p\n#ifdef VERTEX\na\n#endif\nq\n#ifdef FRAGMENT\nf\n#endif\n#ifdef VERTEX\tb\n#endif\n",
         "\na\n\tb\n", "p\nq\n#ifdef FRAGMENT\nf\n#endif\n"},
        {"unclosed block", "#ifdef VERTEX\na\n", "", "#ifdef VERTEX\na\n"},
        {"closing at the end", "#ifdef VERTEX\na\n#endif", "\na\n", ""},
        {"block right after a block", "#ifdef VERTEX\na\n#endif#ifdef VERTEX\nb\n#endif\n", "\na\n\nb\n", ""},
        {"no block", "plain\n", "", "plain\n"},
    };
    for (const Case& c : cases)
    {
        // Starts with old text to show that the remainder is replaced, not appended to, even when
        // the result is empty.
        core::string remainder("stale");
        const core::string blocks = ExtractIfdefBlocks("VERTEX", core::string(c.source), &remainder);
        EXPECT_EQ(Str(blocks), c.blocks) << c.label;
        EXPECT_EQ(Str(remainder), c.remainder) << c.label;
        EXPECT_EQ(Str(ExtractIfdefBlocks("VERTEX", core::string(c.source))), c.blocks) << c.label << " (no remainder)";
    }
}

TEST(ShaderSourceUtility, ArrayParameterNames)
{
    struct Case
    {
        const char* name;
        int arraySize;
        bool result;
        bool endsWithFirstIndex;
    };
    // Either an array size above 1 or a "[0]" ending after a name makes an array. "a[10]" ends in
    // "0]" but not in "[0]", and "[0]" alone has no name before it.
    const Case cases[] = {
        {"pos[0]", 1, true, true}, {"pos", 1, false, false},   {"pos", 4, true, false},
        {"[0]", 1, false, false},  {"a[10]", 1, false, false}, {"a[1]", 2, true, false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so a call that failed to set it would be
        // caught.
        bool endsWithFirstIndex = !c.endsWithFirstIndex;
        EXPECT_EQ(IsArrayParameterName(c.name, strlen(c.name), c.arraySize, &endsWithFirstIndex), c.result) << c.name;
        EXPECT_EQ(endsWithFirstIndex, c.endsWithFirstIndex) << c.name;
    }
}

// The result says whether the name has the form of a struct member, not whether the split worked.
// A malformed index therefore returns true with an error text, while a name without a dot returns
// false and no error.
TEST(ShaderSourceUtility, StructParameterNamesSplitOrExplainWhyNot)
{
    struct Case
    {
        const char* name;
        bool result;
        const char* structName;
        const char* memberName;
        int index;
        const char* error;
    };
    // "Lights[12].pos.x" gives Lights, index 12 and "pos.x": the member keeps its later dots. A
    // name without brackets, such as "LightsArray.color", gets index 0. When the split is refused,
    // both names are empty and the index is -1.
    const Case cases[] = {
        {"Lights[2].color", true, "Lights", "color", 2, ""},
        {"Lights[0].color", true, "Lights", "color", 0, ""},
        {"Lights[12].pos.x", true, "Lights", "pos.x", 12, ""},
        {"LightsArray.color", true, "LightsArray", "color", 0, ""},
        {"Lights[x].color", true, "", "", -1, "array index of struct parameter 'Lights[x].color' cannot be recognized"},
        {"Lights[].color", true, "", "", -1, "array index of struct parameter 'Lights[].color' cannot be recognized"},
        {"Lights[-1].color", true, "", "", -1, "array index of struct parameter 'Lights[-1].color' cannot be recognized"},
        {"Lights].color", true, "", "", -1, "array index of struct parameter 'Lights].color' cannot be recognized"},
        {"A[1].b[2].c", true, "", "", -1, "struct parameter 'A[1].b[2].c' has nested arrays"},
        {"color", false, "", "", -1, ""},
        {"pos[3]", false, "", "", -1, ""},
    };
    for (const Case& c : cases)
    {
        core::string structName, memberName, error;
        int index = -1;
        EXPECT_EQ(SplitStructParameterName(c.name, structName, memberName, index, error), c.result) << c.name;
        EXPECT_EQ(Str(structName), c.structName) << c.name;
        EXPECT_EQ(Str(memberName), c.memberName) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(Str(error), c.error) << c.name;
    }
}
