/*
 * Exercises the script class library from C++ through two routes: native functions such as
 * ParseUri and NewUri called directly, and registered script methods looked up by name and run
 * through osk::Invoke. For the second route, Call uses Find to pick a method by name and argument
 * count, invokes it, and either hands the raised exception to the test or fails when there is one.
 * Results come back as objects, so tests unbox numbers and booleans and turn strings into UTF-8
 * with Text. Tests with many inputs walk tables of cases instead.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <thread>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/Tests/RuntimeTestImage.h"
#include "Platform/ScriptRuntime/LibraryUri.h"
#include "Platform/ScriptRuntime/UriParser.h"

namespace
{
// Matches on name and parameter count alone and returns the first hit, so overloads that differ
// only in parameter types cannot be told apart. Parents are not walked; a null result means that
// this class's own list has no match.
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

// The length of args selects the overload. References go into the list as they are, while value
// types go in as the address of the value, as in {&index}; static methods take a null self. A
// caller that expects an exception passes the out parameter, otherwise a raised one fails the
// test.
osk::Object* Call(osk::Class* klass, const char* name, void* self, std::initializer_list<void*> args,
                  osk::Object** exception = nullptr)
{
    const osk::Method* method = Find(klass, name, static_cast<int32_t>(args.size()));
    EXPECT_NE(nullptr, method) << name;
    std::vector<void*> pointers(args);
    osk::Object* raised = nullptr;
    osk::Object* result = osk::Invoke(method, self, pointers.data(), &raised);
    // The out parameter is written on every call, with null when nothing was raised, so a test can
    // reuse one variable without seeing an earlier exception. The message in the other branch is
    // built only when the expectation fails, that is, when raised is not null.
    if (exception != nullptr)
        *exception = raised;
    else
        EXPECT_EQ(nullptr, raised) << name << ": " << osk::GetExceptionMessage(raised);
    return result;
}

// The cast is unchecked, so the object must really be a script string.
std::string Text(osk::Object* string)
{
    return osk::ToUtf8(static_cast<osk::String*>(string));
}
} // namespace

TEST(ScriptLibrary, ReflectionFindsAndInvokesMethods)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Object* type = osk::GetTypeObject(rt::ShapeClass());
    // The lookup is made on Shape, not on Square, which is what lets the later invocation show
    // that the override is chosen from the target object.
    osk::Object* area = Call(c.type, "GetMethod", type, {osk::NewString("Area")});
    ASSERT_NE(nullptr, area);
    osk::Class* methodInfo = area->klass;
    EXPECT_EQ("Area", Text(Call(methodInfo, "get_Name", area, {})));
    EXPECT_EQ(type, Call(methodInfo, "get_DeclaringType", area, {}));
    // A name that is not found gives null and raises nothing.
    EXPECT_EQ(nullptr, Call(c.type, "GetMethod", type, {osk::NewString("Perimeter")}));

    rt::Square* square = static_cast<rt::Square*>(osk::AllocateObject(rt::SquareClass()));
    square->side = 4.0f;
    // Invoke takes the target and then an argument array, which may be null for a method without
    // parameters. A side of 4 gives 4 * 4 = 16, which Unbox exposes as a pointer to the float.
    osk::Object* result = Call(methodInfo, "Invoke", area, {square, nullptr});
    EXPECT_EQ(16.0f, *static_cast<float*>(osk::Unbox(result))) << "invoked through the override";

    // What the invoked method raises comes wrapped; the original is its inner exception.
    osk::Object* outer = Call(c.type, "GetMethod", osk::GetTypeObject(rt::ThrowerClass()), {osk::NewString("Outer")});
    // Outer is invoked without a target, and its single string argument travels in an object
    // array. That text comes back as the message of the inner exception.
    osk::Array* arguments = osk::NewArray(c.object, 1);
    osk::SetArrayElement(arguments, 0, osk::NewString("inside"));
    osk::Object* exception = nullptr;
    Call(methodInfo, "Invoke", outer, {nullptr, arguments}, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("TargetInvocationException", exception->klass->name);
    osk::Object* inner = static_cast<osk::Exception*>(exception)->innerException;
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ("inside", osk::GetExceptionMessage(inner));

    // An instance method without a target is refused with its own exception class, not wrapped as
    // something the method itself raised.
    Call(methodInfo, "Invoke", area, {nullptr, nullptr}, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("TargetException", exception->klass->name);
}

TEST(ScriptLibrary, StackTraceListsTheScriptFrames)
{
    osk::Class* traceClass = CorlibClass("System.Diagnostics", "StackTrace");
    ASSERT_NE(nullptr, traceClass);
    osk::Object* trace = osk::AllocateObject(traceClass);
    {
        // The two scopes stand in for running script methods and leave again at the closing brace,
        // so the constructor must be called inside the block. Everything read afterwards comes
        // from what the trace captured at that moment.
        osk::FrameScope outer(Find(rt::ThrowerClass(), "Outer", 1));
        osk::FrameScope inner(Find(rt::ThrowerClass(), "Inner", 1));
        Call(traceClass, ".ctor", trace, {});
    }
    // Two frames means that invoking the constructor itself adds none to the trace.
    EXPECT_EQ(2, *static_cast<int32_t*>(osk::Unbox(Call(traceClass, "get_FrameCount", trace, {}))));
    int32_t index = 0;
    osk::Object* frame = Call(traceClass, "GetFrame", trace, {&index});
    ASSERT_NE(nullptr, frame);
    osk::Object* method = Call(frame->klass, "GetMethod", frame, {});
    EXPECT_EQ("Inner", Text(Call(method->klass, "get_Name", method, {}))) << "innermost first";
    EXPECT_NE(std::string::npos,
              Text(Call(traceClass, "ToString", trace, {})).find("RT.Thrower:Outer (System.String)"));
}

TEST(ScriptLibrary, EnumerationsByNameAndValue)
{
    osk::Class* level = rt::LevelEnum();
    // 7 has a name in the enumeration and 3 has none, so the second is formatted as its decimal
    // number.
    EXPECT_EQ("High", osk::FormatEnumValue(level, 7));
    EXPECT_EQ("3", osk::FormatEnumValue(level, 3));
    int64_t value = 0;
    // The third argument asks for case to be ignored: "low" finds the member with value 1 here,
    // but is refused two checks below where case counts.
    EXPECT_TRUE(osk::ParseEnumValue(level, "low", true, value));
    EXPECT_EQ(1, value);
    EXPECT_FALSE(osk::ParseEnumValue(level, "low", false, value));
    EXPECT_FALSE(osk::ParseEnumValue(level, "Middle", true, value));

    const osk::CorlibClasses& c = osk::Corlib();
    osk::Object* boxed = osk::BoxEnum(level, 7);
    // The lookup starts from Object's ToString and resolves it for the enum class, so the boxed 7
    // prints its member name and not a general object text.
    const osk::Method* toString = osk::GetVirtualMethod(level, Find(c.object, "ToString", 0));
    EXPECT_EQ("High", Text(osk::Invoke(toString, boxed, nullptr, nullptr)));
    bool ignoreCase = true;
    osk::Object* parsed =
        Call(c.enumClass, "Parse", nullptr, {osk::GetTypeObject(level), osk::NewString("HIGH"), &ignoreCase});
    // Parse gives back a box of the enum class itself, not a plain integer, although its payload
    // is read as an int32.
    EXPECT_EQ(level, parsed->klass);
    EXPECT_EQ(7, *static_cast<int32_t*>(osk::Unbox(parsed)));
    osk::Array* values = static_cast<osk::Array*>(Call(c.enumClass, "GetValues", nullptr, {osk::GetTypeObject(level)}));
    ASSERT_EQ(2u, values->length);
    EXPECT_EQ(7, osk::ArrayElements<int32_t>(values)[1]);
}

TEST(ScriptLibrary, UrisAreParsedOrRefused)
{
    // Expected parts for each text; the refused ones leave the rest as filler. In the first case
    // scheme and host come out in lower case, the port that was not written becomes 443, and
    // formatting leaves that default out again.
    struct Case
    {
        const char* text;
        bool valid;
        const char* scheme;
        const char* host;
        // -1 where the URI has no host, as for mailto and file; otherwise the written port or the
        // scheme's default.
        int32_t port;
        const char* path;
        // Keeps its leading question mark, and is empty when there is no query.
        const char* query;
        const char* formatted;
    } cases[] = {
        {"https://Example.COM/a/b?x=1#top", true, "https", "example.com", 443, "/a/b", "?x=1",
         "https://example.com/a/b?x=1#top"},
        {"http://user@host:8080", true, "http", "host", 8080, "/", "", "http://user@host:8080/"},
        {"http://[::1]:81/p", true, "http", "[::1]", 81, "/p", "", "http://[::1]:81/p"},
        {"mailto:someone@example.com", true, "mailto", "", -1, "someone@example.com", "", "mailto:someone@example.com"},
        {"file:///tmp/x", true, "file", "", -1, "/tmp/x", "", "file:///tmp/x"},
        {"relative/path", false, "", "", 0, "", "", ""},
        {"http://host:99999/", false, "", "", 0, "", "", ""},
        {"http://host:8a/", false, "", "", 0, "", "", ""},
        {"http://", false, "", "", 0, "", "", ""},
        {"1http://host/", false, "", "", 0, "", "", ""},
        {"http://ho st/", false, "", "", 0, "", "", ""},
    };
    for (const Case& test : cases)
    {
        osk::UriParts parts;
        // Refused texts lack a scheme or a host, start the scheme with a digit, have a space in
        // the host, or carry a port that is not a number or exceeds 65535. The parts are not
        // looked at for them.
        ASSERT_EQ(test.valid, osk::ParseUri(test.text, parts)) << test.text;
        if (!test.valid)
            continue;
        EXPECT_EQ(test.scheme, parts.scheme) << test.text;
        EXPECT_EQ(test.host, parts.host) << test.text;
        EXPECT_EQ(test.port, parts.port) << test.text;
        EXPECT_EQ(test.path, parts.path) << test.text;
        EXPECT_EQ(test.query, parts.query) << test.text;
        EXPECT_EQ(test.formatted, osk::FormatUri(parts)) << test.text;
    }
    // The slash is escaped too, since the text is treated as a piece of data and not as a path;
    // the tilde stays as it is.
    EXPECT_EQ("a%20b%2Fc~", osk::EscapeDataString("a b/c~"));
    // Malformed escapes are no error: "%zz" and the cut-off "%4" pass through unchanged.
    EXPECT_EQ("a b/c%zz%4", osk::UnescapeDataString("a%20b%2Fc%zz%4"));

    osk::Class* uriClass = CorlibClass("System", "Uri");
    osk::Object* uri = osk::AllocateObject(uriClass);
    Call(uriClass, ".ctor", uri, {osk::NewString("http://example.com:8080/x")});
    EXPECT_EQ(8080, *static_cast<int32_t*>(osk::Unbox(Call(uriClass, "get_Port", uri, {}))));
    EXPECT_EQ("/x", Text(Call(uriClass, "get_AbsolutePath", uri, {})));
    osk::Object* exception = nullptr;
    Call(uriClass, ".ctor", osk::AllocateObject(uriClass), {osk::NewString("no scheme")}, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("UriFormatException", exception->klass->name);
}

TEST(ScriptLibrary, UrisOfEachKindAndTheirResolution)
{
    struct KindCase
    {
        const char* text;
        // The kind decides whether a form is accepted: an absolute text asked for as relative is
        // refused, and so is the reverse. 3 is none of the kinds and raises an ArgumentException
        // instead of a format error.
        int32_t kind;
        const char* raised; // null when made
        bool absolute;
    };
    const KindCase kinds[] = {
        {"http://a.test/x", osk::kUriKindRelativeOrAbsolute, nullptr, true},
        {"../up?q", osk::kUriKindRelativeOrAbsolute, nullptr, false},
        {"", osk::kUriKindRelativeOrAbsolute, nullptr, false},
        {"/rooted", osk::kUriKindRelative, nullptr, false},
        {"http://a.test/x", osk::kUriKindRelative, "UriFormatException", false},
        {"rel", osk::kUriKindAbsolute, "UriFormatException", false},
        {"rel", 3, "ArgumentException", false},
    };
    for (const KindCase& test : kinds)
    {
        osk::Object* uri = nullptr;
        osk::Object* raised = nullptr;
        // NewUri reports failure as a C++ ScriptException that carries the script exception
        // object. When a case that should succeed raises, uri stays null and the assertion after
        // the branch stops the test.
        try
        {
            uri = osk::NewUri(osk::NewString(test.text), test.kind);
        }
        catch (const osk::ScriptException& exception)
        {
            raised = exception.GetException();
        }
        if (test.raised != nullptr)
        {
            ASSERT_NE(nullptr, raised) << test.text;
            EXPECT_STREQ(test.raised, raised->klass->name) << test.text;
            continue;
        }
        ASSERT_NE(nullptr, uri) << test.text;
        EXPECT_EQ(test.absolute, osk::IsAbsoluteUri(uri)) << test.text;
    }

    // A relative URI has no absolute text, but its original text is its string form.
    osk::Class* uriClass = CorlibClass("System", "Uri");
    osk::Object* relative = osk::NewUri(osk::NewString("b/c"), osk::kUriKindRelativeOrAbsolute);
    EXPECT_EQ("b/c", Text(Call(uriClass, "ToString", relative, {})));
    osk::Object* exception = nullptr;
    Call(uriClass, "get_AbsoluteUri", relative, {}, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("InvalidOperationException", exception->klass->name);

    // A base, a reference and the absolute text they combine to. For "../d?x" on "/b/c", the last
    // segment goes, leaving "/b/", the dots remove "b", and the result is "/d?x" with the base's
    // port 8443 kept. An empty reference keeps path and query but drops the fragment, and
    // "//other.test/p" keeps only the scheme.
    struct CombineCase
    {
        const char* base;
        const char* reference;
        const char* expected;
    };
    const CombineCase combines[] = {
        {"http://a.test/b/c?q#f", "", "http://a.test/b/c?q"},
        {"http://a.test/b/c", "/d", "http://a.test/d"},
        {"https://a.test:8443/b/c", "../d?x", "https://a.test:8443/d?x"},
        {"http://a.test/b/c", "//other.test/p", "http://other.test/p"},
        {"http://a.test/b/c", "ftp://x.test/y", "ftp://x.test/y"},
    };
    for (const CombineCase& test : combines)
    {
        osk::Object* base = osk::NewUri(osk::NewString(test.base), osk::kUriKindAbsolute);
        osk::Object* reference = osk::NewUri(osk::NewString(test.reference), osk::kUriKindRelativeOrAbsolute);
        osk::Object* combined = osk::NewUri(base, reference);
        EXPECT_EQ(test.expected, osk::ToUtf8(osk::GetAbsoluteUri(combined))) << test.reference;
    }
    // Resolution needs an absolute base, so two relative URIs cannot be combined.
    osk::Object* relativeBase = osk::NewUri(osk::NewString("a/b"), osk::kUriKindRelative);
    EXPECT_THROW(osk::NewUri(relativeBase, relative), osk::ScriptException);
}

TEST(ScriptLibrary, RegularExpressions)
{
    osk::Class* regexClass = CorlibClass("System.Text.RegularExpressions", "Regex");
    ASSERT_NE(nullptr, regexClass);
    // Taken before the Regex exists, so that the comparison at the end counts only finalizers run
    // since then.
    const int32_t finalized = static_cast<int32_t>(osk::GetFinalizersRunCount());
    // The Regex is referred to only from this thread's stack, which is gone after the join.
    // Nothing left on the test thread's stack can then keep it alive when the collection runs
    // below.
    std::thread(
        [&]
        {
            // Attaching comes before the first allocation on this thread, and as the first local
            // the guard is destroyed last.
            osk::ThreadAttachGuard attach;
            osk::Object* regex = osk::AllocateObject(regexClass);
            Call(regexClass, ".ctor", regex, {osk::NewString("(\\w+)@(\\w+)\\.com")});
            EXPECT_TRUE(*static_cast<bool*>(
                osk::Unbox(Call(regexClass, "IsMatch", regex, {osk::NewString("mail bob@site.com now")}))));
            EXPECT_FALSE(
                *static_cast<bool*>(osk::Unbox(Call(regexClass, "IsMatch", regex, {osk::NewString("no address")}))));
            // Group 1 is "bob" and group 2 is "site", so "$2:$1" swaps them; the text around the
            // match is kept.
            EXPECT_EQ("mail site:bob now",
                      Text(Call(regexClass, "Replace", regex,
                                {osk::NewString("mail bob@site.com now"), osk::NewString("$2:$1")})));
            // Match returns the matched text itself as a string, and null when nothing matches.
            EXPECT_EQ("bob@site.com", Text(Call(regexClass, "Match", regex, {osk::NewString("x bob@site.com y")})));
            EXPECT_EQ(nullptr, Call(regexClass, "Match", regex, {osk::NewString("nothing")}));
        })
        .join();
    EXPECT_EQ("a\\.b", Text(Call(regexClass, "Escape", nullptr, {osk::NewString("a.b")})));
    // The static form takes the input first and the pattern second; its two arguments are what
    // separate it from the instance method in Find.
    EXPECT_TRUE(*static_cast<bool*>(
        osk::Unbox(Call(regexClass, "IsMatch", nullptr, {osk::NewString("a.b"), osk::NewString("^a\\.b$")}))));
    EXPECT_FALSE(*static_cast<bool*>(
        osk::Unbox(Call(regexClass, "IsMatch", nullptr, {osk::NewString("axb"), osk::NewString("^a\\.b$")}))));

    osk::Object* exception = nullptr;
    Call(regexClass, ".ctor", osk::AllocateObject(regexClass), {osk::NewString("(unclosed")}, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(osk::Corlib().argumentException, exception->klass);

    // The compiled pattern is freed by the finalizer once the Regex is gone.
    osk::Collect();
    // The count is read only after this wait, because pending finalizers need not have run when
    // the collection returns. It is compared with "greater" since other objects may be finalized
    // as well.
    osk::WaitForPendingFinalizers();
    EXPECT_GT(static_cast<int32_t>(osk::GetFinalizersRunCount()), finalized);
}

TEST(ScriptLibrary, ListsAndDictionariesOfValuesAndReferences)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ListObject* list = osk::NewList(osk::GetListClass(c.int32));
    for (int32_t i = 0; i < 100; ++i)
        osk::ListAdd(list, &i);
    EXPECT_EQ(100, *static_cast<int32_t*>(osk::Unbox(Call(list->klass, "get_Count", list, {}))));
    int32_t index = 42;
    EXPECT_EQ(42, *static_cast<int32_t*>(osk::Unbox(Call(list->klass, "get_Item", list, {&index}))));
    // 100 equals the count and is therefore the first index out of range.
    index = 100;
    osk::Object* exception = nullptr;
    Call(list->klass, "get_Item", list, {&index}, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(c.argumentOutOfRangeException, exception->klass);

    osk::DictionaryObject* names = osk::NewDictionary(osk::GetDictionaryClass(c.string, c.int32));
    for (int32_t i = 0; i < 50; ++i)
    {
        osk::String* key = osk::NewString("key" + std::to_string(i));
        Call(names->klass, "Add", names, {key, &i});
        // Collections run while the dictionary is still being filled, at entries 0, 10, 20, 30 and
        // 40, so earlier keys must stay alive through the dictionary. The later lookups use new
        // string objects, which match by content and not by identity.
        if (i % 10 == 0)
            osk::Collect();
    }
    // Starts at a value that no entry has, so 17 can only have been written by TryGetValue.
    int32_t found = -1;
    EXPECT_TRUE(
        *static_cast<bool*>(osk::Unbox(Call(names->klass, "TryGetValue", names, {osk::NewString("key17"), &found}))));
    EXPECT_EQ(17, found);
    EXPECT_TRUE(*static_cast<bool*>(osk::Unbox(Call(names->klass, "Remove", names, {osk::NewString("key17")}))));
    EXPECT_FALSE(*static_cast<bool*>(osk::Unbox(Call(names->klass, "ContainsKey", names, {osk::NewString("key17")}))));
    EXPECT_TRUE(*static_cast<bool*>(osk::Unbox(Call(names->klass, "ContainsKey", names, {osk::NewString("key49")}))));
    EXPECT_EQ(49, *static_cast<int32_t*>(osk::Unbox(Call(names->klass, "get_Count", names, {}))));
    // "key3" is still present, and Add refuses a duplicate where it could have replaced the value.
    int32_t duplicate = 0;
    Call(names->klass, "Add", names, {osk::NewString("key3"), &duplicate}, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(c.argumentException, exception->klass);
    Call(names->klass, "get_Item", names, {osk::NewString("missing")}, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(c.keyNotFoundException, exception->klass);
}

TEST(ScriptLibrary, ListRemoveAtMovesTheLaterElementsDown)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ListObject* list = osk::NewList(osk::GetListClass(c.string));
    for (int32_t i = 0; i < 5; ++i)
    {
        osk::String* item = osk::NewString("item" + std::to_string(i));
        // The list takes the address of the element, which for a reference type is the address of
        // the pointer.
        osk::ListAdd(list, &item);
    }
    // Traced: removing index 0 leaves item1 to item4, removing index 2 takes item3 and moves item4
    // down, and removing index 2 again takes item4, with nothing behind it to move.
    osk::ListRemoveAt(list, 0);
    osk::ListRemoveAt(list, 2); // "item3"
    osk::ListRemoveAt(list, 2); // the last
    // The moved strings stay reachable through the list alone.
    osk::Collect();
    ASSERT_EQ(list->size, 2);
    EXPECT_EQ(osk::ToUtf8(*static_cast<osk::String**>(osk::ListElementAddress(list, 0))), "item1");
    EXPECT_EQ(osk::ToUtf8(*static_cast<osk::String**>(osk::ListElementAddress(list, 1))), "item2");
    // The vacated slots are cleared, so that the list keeps nothing alive it no longer holds.
    EXPECT_EQ(osk::ArrayElements<osk::String*>(list->items)[2], nullptr);
    // Slot 2 still exists in the backing array, but the bounds check goes by size, which is now 2.
    int32_t index = 2;
    osk::Object* exception = nullptr;
    Call(list->klass, "get_Item", list, {&index}, &exception);
    EXPECT_NE(nullptr, exception);
}
