#include <gtest/gtest.h>
#include <string>
#include "Platform/ScriptRuntime/UriParser.h"

// Every example of RFC 3986 section 5.4 (normal and abnormal), against its base. A URI with a
// host always has a path, so "//g" is "http://g/"; "http:g" is read strictly, as an absolute URI.
TEST(UriReference, ReferencesResolveAgainstTheirBase)
{
    osk::UriParts base;
    ASSERT_TRUE(osk::ParseUri("http://a/b/c/d;p?q", base));
    struct Case
    {
        const char* reference;
        const char* resolved;
    };
    const Case cases[] = {
        // Normal examples.
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g/"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // Abnormal examples.
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
        // Dot segments leave the path of every form that carries one, the query and fragment
        // kept as they are.
        {"https://other.example:8443/x/../y", "https://other.example:8443/y"},
        {"//other.test/../x", "http://other.test/x"},
        {"//other.test/a/./b/../c?q/../r#f/./g", "http://other.test/a/c?q/../r#f/./g"},
        {"//other.test/..", "http://other.test/"},
        {"//g/.", "http://g/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        osk::UriParts target;
        ASSERT_TRUE(osk::ResolveUriReference(base, c.reference, target));
        EXPECT_EQ(osk::FormatUri(target), c.resolved);
        // What comes out reads as a URI, and as itself.
        osk::UriParts again;
        ASSERT_TRUE(osk::ParseUri(osk::FormatUri(target), again));
        EXPECT_EQ(osk::FormatUri(again), c.resolved);
    }
    osk::UriParts target;
    EXPECT_FALSE(osk::ResolveUriReference(base, "http://", target));
}

// What a reference resolves to is a URI in its own normal form: it reads back as itself and
// resolves against itself to itself. A base's dot segments go (a reference without a path keeps
// the base's), and a result without an authority whose path is empty or starts with "//" (read
// back, the path would be an authority) is no URI; a file URI has an empty authority only
// before a rooted path.
TEST(UriReference, ResultsAreTheirOwnNormalForm)
{
    struct Case
    {
        const char* base;
        const char* reference;
        const char* resolved; // nullptr: no URI
    };
    const Case cases[] = {
        {"http://a/b/../c/./d?q#f", "", "http://a/c/d?q"},
        {"http://a/b/../c/./d?q#f", "?y", "http://a/c/d?y"},
        {"http://a/b/../c/./d?q#f", "#s", "http://a/c/d?q#s"},
        {"http://a/b/../c/./d?q#f", "g", "http://a/c/g"},
        {"http://a/b/..", "g", "http://a/g"},
        {"http://a/b/..", "", "http://a/"},
        {"http://known.test:8080/a/b/t:8080/a/.?y;x?y#z", "", "http://known.test:8080/a/b/t:8080/a/?y;x?y"},
        {"mailto:someone@example.test", "#s", "mailto:someone@example.test#s"},
        {"a:b/c", "../../x", "a:/x"},
        {"a:/b", "..//x", nullptr},
        {"a:/b", "/.//x", nullptr},
        {"a:b", ".", nullptr},
        {"a:b", "g:.", nullptr},
        {"a:.", "?y", nullptr},
        {"file:///a/b", "..//x", "file:////x"},
        {"file:///a/b", "?y", "file:///a/b?y"},
        {"file:*$name", "", "file:*$name"},
        {"file:x/y", "g", "file:x/g"},
        {"file:x", ".", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.base) + " + " + c.reference);
        osk::UriParts base;
        ASSERT_TRUE(osk::ParseUri(c.base, base));
        osk::UriParts target;
        const bool resolved = osk::ResolveUriReference(base, c.reference, target);
        EXPECT_EQ(resolved, c.resolved != nullptr) << osk::FormatUri(target);
        if (!resolved || c.resolved == nullptr)
            continue;
        const std::string text = osk::FormatUri(target);
        EXPECT_EQ(text, c.resolved);
        osk::UriParts again;
        ASSERT_TRUE(osk::ParseUri(text, again));
        osk::UriParts twice;
        ASSERT_TRUE(osk::ResolveUriReference(again, text, twice));
        EXPECT_EQ(osk::FormatUri(twice), text);
    }
}

// A reference that carries bytes no URI holds (unless percent-encoded) resolves to no URI, in
// every form; the same bytes escaped are taken.
TEST(UriReference, BytesNoUriHoldsAreRefusedInEveryForm)
{
    osk::UriParts base;
    ASSERT_TRUE(osk::ParseUri("http://a/b/c/d;p?q", base));
    const std::string bad[] = {
        std::string(1, '\0'), " ", "\t", "\r", "\n", "\x1f", "\x7f", "<", ">", "\"", "{", "}",
        "|", "\\", "^", "`", "\xc3\xa9", "\x80", "\xff",
    };
    // Each form with the byte in its path (or query, or fragment), "@" standing for the byte.
    const std::string forms[] = {
        "https://other.test/x@y", "//other.test/x@y", "//other@.test/", "/x@y", "x@y", "@", "?x@y",
        "#x@y", "g?y#s@",
    };
    for (const std::string& form : forms)
    {
        for (const std::string& byte : bad)
        {
            std::string reference = form;
            reference.replace(reference.find('@'), 1, byte);
            SCOPED_TRACE(testing::PrintToString(reference));
            osk::UriParts target;
            EXPECT_FALSE(osk::ResolveUriReference(base, reference, target));
        }
        std::string escaped = form;
        escaped.replace(escaped.find('@'), 1, "%3E");
        SCOPED_TRACE(escaped);
        osk::UriParts target;
        ASSERT_TRUE(osk::ResolveUriReference(base, escaped, target));
        osk::UriParts again;
        EXPECT_TRUE(osk::ParseUri(osk::FormatUri(target), again)) << osk::FormatUri(target);
    }
    // A base whose host is no host name resolves as any other, and refuses the same bytes.
    ASSERT_TRUE(osk::ParseUri("http://known.t+sq=1#f", base));
    osk::UriParts target;
    EXPECT_FALSE(osk::ResolveUriReference(base, ">.?d;x?y#z", target));
    ASSERT_TRUE(osk::ResolveUriReference(base, "%3E.?d;x?y#z", target));
    EXPECT_EQ(osk::FormatUri(target), "http://known.t+sq=1/%3E.?d;x?y#z");
}
