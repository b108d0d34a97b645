#include <gtest/gtest.h>
#include <string>
#include "Platform/ScriptRuntime/UriParser.h"

// The examples of RFC 3986 section 5.4, and references a redirect may carry.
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
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"https://other.example:8443/x/../y", "https://other.example:8443/y"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        osk::UriParts target;
        ASSERT_TRUE(osk::ResolveUriReference(base, c.reference, target));
        EXPECT_EQ(osk::FormatUri(target), c.resolved);
    }
    osk::UriParts target;
    EXPECT_FALSE(osk::ResolveUriReference(base, "http://", target));
}
