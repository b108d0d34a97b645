/*
 * Exercises number formatting and parsing, strings, composite formats, StringBuilder and Guid.
 * Some tests call the C++ text functions directly; the others go through the class library as a
 * script would, with Find picking a method by name and parameter count, Call invoking it and Text
 * turning a returned string into UTF-8. Arguments follow the invoke convention: a value type is
 * passed as a pointer to its value, a string as the object itself. Value results come back boxed
 * and are read through Unbox.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/TextFormatting.h"

namespace
{
// The first method with this name and parameter count wins, so overloads that differ only in
// parameter types cannot be told apart here; the StringBuilder test searches by type for that
// reason. Gives null when nothing matches.
const osk::Method* Find(osk::Class* klass, const char* name, int32_t count)
{
    for (const osk::Method* method : klass->methods)
    {
        if (strcmp(method->name, name) == 0 && method->GetParameterCount() == count)
            return method;
    }
    return nullptr;
}

osk::Class* CorlibClass(const char* namespaze, const char* name)
{
    return osk::FindClass(osk::GetCorlibImage(), namespaze, name);
}

// Calls a class-library method and returns its result; a raised exception fails the test.
osk::Object* Call(osk::Class* klass, const char* name, void* self, std::initializer_list<void*> args)
{
    // The number of arguments selects the overload: ToString with {} is the plain form, with {hex}
    // the one taking a format.
    const osk::Method* method = Find(klass, name, static_cast<int32_t>(args.size()));
    EXPECT_NE(nullptr, method) << name;
    // Copied because the elements of an initializer list are const, while Invoke is given a plain
    // array of pointers.
    std::vector<void*> pointers(args);
    osk::Object* exception = nullptr;
    osk::Object* result = osk::Invoke(method, self, pointers.data(), &exception);
    // The streamed message is evaluated only when the check fails, so GetExceptionMessage is not
    // called for a null exception.
    EXPECT_EQ(nullptr, exception) << name << ": " << osk::GetExceptionMessage(exception);
    return result;
}

std::string Text(osk::Object* string)
{
    return osk::ToUtf8(static_cast<osk::String*>(string));
}
} // namespace

TEST(ScriptText, NumbersFormatInTheInvariantCulture)
{
    // An empty format asks for the general form. P1 multiplies by 100, so 0.256 becomes "25.6 %".
    // N0 of -1234.5 is a tie and goes to the even 1234. E2 writes at least three exponent digits,
    // "E+004", where the general form writes two, "E+20".
    struct Case
    {
        double value;
        const char* format;
        bool single;
        const char* expected;
    } cases[] = {
        {0.1, "", true, "0.1"},
        {1.0 / 3.0, "", false, "0.3333333333333333"},
        {1234567.891, "F2", false, "1234567.89"},
        {1234567.891, "N1", false, "1,234,567.9"},
        {-1234.5, "N0", false, "-1,234"},
        {0.256, "P1", false, "25.6 %"},
        {1e20, "", false, "1E+20"},
        {12345.678, "E2", false, "1.23E+004"},
        {-0.5, "F0", false, "-0"} /* round half to even as the C library does */,
    };
    for (const Case& test : cases)
    {
        std::string out;
        ASSERT_TRUE(osk::FormatDouble(test.value, test.format, test.single, out)) << test.format;
        EXPECT_EQ(test.expected, out) << test.value << " " << test.format;
    }
    std::string out;
    // 255 is FF in hexadecimal, padded with zeros to four digits.
    EXPECT_TRUE(osk::FormatInt64(255, "X4", out));
    EXPECT_EQ("00FF", out);
    // The width counts digits only, so the minus sign comes on top of the five.
    EXPECT_TRUE(osk::FormatInt64(-42, "D5", out));
    EXPECT_EQ("-00042", out);
    // An unknown format letter is reported by the return value here; FormatComposite turns it into
    // an exception, as "{0:Q}" shows further down.
    EXPECT_FALSE(osk::FormatInt64(1, "Q", out));
    int64_t parsed = 0;
    // Spaces around the number are accepted. The two limits narrow the 64-bit parse to a smaller
    // type: 3000000000 fits in an int64 but exceeds INT32_MAX, 2147483647, and is refused.
    EXPECT_TRUE(osk::ParseInt64(" -17 ", INT32_MIN, INT32_MAX, parsed));
    EXPECT_EQ(-17, parsed);
    EXPECT_FALSE(osk::ParseInt64("3000000000", INT32_MIN, INT32_MAX, parsed));
    EXPECT_FALSE(osk::ParseInt64("12a", INT32_MIN, INT32_MAX, parsed));
    double real = 0;
    EXPECT_TRUE(osk::ParseDouble("1.5e3", real));
    EXPECT_EQ(1500.0, real);
    // A comma is not taken as a decimal separator, whatever the user's locale.
    EXPECT_FALSE(osk::ParseDouble("1,5", real));
}

TEST(ScriptText, ToStringAndParseOfPrimitives)
{
    const osk::CorlibClasses& c = osk::Corlib();
    int32_t value = -123;
    EXPECT_EQ("-123", Text(Call(c.int32, "ToString", &value, {})));
    osk::String* hex = osk::NewString("X");
    // Hexadecimal shows the two's complement bits: 2^32 - 123 is FFFFFF85.
    EXPECT_EQ("FFFFFF85", Text(Call(c.int32, "ToString", &value, {hex})));
    float single = 2.5f;
    EXPECT_EQ("2.5", Text(Call(c.single, "ToString", &single, {})));
    osk::String* number = osk::NewString(" 42 ");
    EXPECT_EQ(42, *static_cast<int32_t*>(osk::Unbox(Call(c.int32, "Parse", nullptr, {number}))));

    osk::Object* exception = nullptr;
    void* bad[] = {osk::NewString("4x2")};
    // Invoked directly because Call would report the expected exception as a failure.
    osk::Invoke(Find(c.int32, "Parse", 1), nullptr, bad, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(c.formatException, exception->klass);
    // Starts at a non-zero number so that the 0 below proves that TryParse wrote to it on failure.
    int32_t out = 7;
    EXPECT_FALSE(*static_cast<bool*>(osk::Unbox(Call(c.int32, "TryParse", nullptr, {bad[0], &out}))));
    EXPECT_EQ(0, out);
    // The virtual ToString of Object reaches the override for a boxed value.
    osk::Object* boxed = osk::Box(c.int32, &value);
    const osk::Method* toString = osk::GetVirtualMethod(boxed->klass, Find(c.object, "ToString", 0));
    // A value type's method takes a pointer to the bare value as self, so the boxed object is
    // unboxed for the call.
    EXPECT_EQ("-123", Text(osk::Invoke(toString, osk::Unbox(boxed), nullptr, nullptr)));
}

TEST(ScriptText, StringOperations)
{
    osk::Class* string = osk::Corlib().string;
    osk::String* text = osk::NewString("  Hello, World  ");
    osk::String* trimmed = static_cast<osk::String*>(Call(string, "Trim", text, {}));
    EXPECT_EQ("Hello, World", osk::ToUtf8(trimmed));
    EXPECT_EQ("HELLO, WORLD", Text(Call(string, "ToUpperInvariant", trimmed, {})));
    // In "Hello, World" the W has index 7, after five letters, a comma and a space; IndexOf below
    // must give the same number.
    int32_t start = 7;
    int32_t length = 5;
    EXPECT_EQ("World", Text(Call(string, "Substring", trimmed, {&start, &length})));
    EXPECT_EQ(7, *static_cast<int32_t*>(osk::Unbox(Call(string, "IndexOf", trimmed, {osk::NewString("World")}))));
    EXPECT_EQ("Hello, Moon", Text(Call(string, "Replace", trimmed, {osk::NewString("World"), osk::NewString("Moon")})));
    char16_t comma = u',';
    // Split removes only the separator, so the second part keeps its leading space.
    osk::Array* parts = static_cast<osk::Array*>(Call(string, "Split", trimmed, {&comma}));
    ASSERT_EQ(2u, parts->length);
    EXPECT_EQ(" World", Text(osk::ArrayElements<osk::Object*>(parts)[1]));
    // The braces pass one argument that is null, not an empty list, so Find looks for the overload
    // with one parameter.
    EXPECT_TRUE(*static_cast<bool*>(osk::Unbox(Call(string, "IsNullOrEmpty", nullptr, {nullptr}))));
    EXPECT_EQ("ab", Text(Call(string, "Concat", nullptr, {osk::NewString("a"), osk::NewString("b")})));

    // A start of 50 lies beyond the 12 characters of the trimmed text.
    int32_t bad = 50;
    osk::Object* exception = nullptr;
    void* args[] = {&bad, &length};
    osk::Invoke(Find(string, "Substring", 2), trimmed, args, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(osk::Corlib().argumentOutOfRangeException, exception->klass);
}

TEST(ScriptText, CompositeFormatting)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Array* args = osk::NewArray(c.object, 3);
    int32_t count = 3;
    float ratio = 0.5f;
    // The elements are stored through StoreReference instead of a plain assignment, because the
    // tests run with an incremental collector that relies on a write barrier.
    osk::StoreReference(&osk::ArrayElements<osk::Object*>(args)[0], osk::Box(c.int32, &count));
    osk::StoreReference(&osk::ArrayElements<osk::Object*>(args)[1], osk::Box(c.single, &ratio));
    osk::StoreReference(&osk::ArrayElements<osk::Object*>(args)[2], static_cast<osk::Object*>(osk::NewString("x")));
    // Collecting before the format call checks that the boxed values and the string survive as
    // elements of the array.
    osk::Collect();
    // A positive width aligns right and a negative one left: 3 becomes "  3" and x becomes "x   ".
    // Doubled braces give single ones.
    EXPECT_EQ("[  3|0.50|x   ] {}", osk::FormatComposite("[{0,3}|{1:F2}|{2,-4}] {{}}", args));
    // In order: an index past the three arguments, an unclosed item, a lone closing brace, an
    // index that is no number, and a format the int32 argument does not know.
    struct
    {
        const char* format;
    } bad[] = {{"{3}"}, {"{0"}, {"}"}, {"{a}"}, {"{0:Q}"}};
    for (const auto& test : bad)
        EXPECT_THROW(osk::FormatComposite(test.format, args), osk::ScriptException) << test.format;
}

TEST(ScriptText, StringBuilderAppendsAndGrows)
{
    osk::Class* builderClass = CorlibClass("System.Text", "StringBuilder");
    ASSERT_NE(nullptr, builderClass);
    osk::Object* builder = osk::AllocateObject(builderClass);
    for (int i = 0; i < 100; ++i)
    {
        Call(builderClass, "Append", builder, {osk::NewString("ab")});
        // Collects at steps 0, 25, 50 and 75, so the builder's contents must survive collections
        // while it grows.
        if (i % 25 == 0)
            osk::Collect();
    }
    char16_t bang = u'!';
    const osk::Method* appendChar = nullptr;
    // Find cannot choose between Append overloads with one parameter, so the one whose first
    // parameter is a char is searched for by type.
    for (const osk::Method* method : builderClass->methods)
    {
        if (strcmp(method->name, "Append") == 0 && method->parameters[0].type->klass == osk::Corlib().charClass)
            appendChar = method;
    }
    void* args[] = {&bang};
    osk::Invoke(appendChar, builder, args, nullptr);
    // 100 times two characters plus the exclamation mark.
    EXPECT_EQ(201, *static_cast<int32_t*>(osk::Unbox(Call(builderClass, "get_Length", builder, {}))));
    const std::string text = Text(Call(builderClass, "ToString", builder, {}));
    EXPECT_EQ(std::string(200, 'a').size() + 1, text.size());
    EXPECT_EQ("abab", text.substr(0, 4));
    EXPECT_EQ('!', text.back());
}

TEST(ScriptText, GuidsAreRandomVersion4AndReadBack)
{
    osk::Class* guid = CorlibClass("System", "Guid");
    ASSERT_NE(nullptr, guid);
    osk::Object* first = Call(guid, "NewGuid", nullptr, {});
    osk::Object* second = Call(guid, "NewGuid", nullptr, {});
    const std::string text = Text(Call(guid, "ToString", osk::Unbox(first), {}));
    // 32 hexadecimal digits and four hyphens. The version digit opens the third group, at index 8
    // + 1 + 4 + 1 = 14.
    ASSERT_EQ(36u, text.size());
    EXPECT_EQ('4', text[14]);
    EXPECT_NE(text, Text(Call(guid, "ToString", osk::Unbox(second), {})));
    osk::Object* parsed = Call(guid, "Parse", nullptr, {osk::NewString(text)});
    // Compares all 16 bytes of the value, so a field read back in the wrong byte order would show.
    EXPECT_EQ(0, memcmp(osk::Unbox(first), osk::Unbox(parsed), 16));
    osk::Object* exception = nullptr;
    void* bad[] = {osk::NewString("not-a-guid")};
    osk::Invoke(Find(guid, "Parse", 1), nullptr, bad, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(osk::Corlib().formatException, exception->klass);
}
