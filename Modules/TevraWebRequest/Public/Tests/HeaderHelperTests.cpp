/*
 * Checks header storage and validation, redirect counting, the status classes and the resolving of
 * redirect locations, without a network. The larger rule sets are tables of cases, each traced
 * with its input so that a failure names its row. Every table row starts from fresh objects, while
 * the tests without a table build up state from step to step, so the order of their lines matters.
 */
#include <gtest/gtest.h>
#include <string>
#include "Modules/TevraWebRequest/Public/HeaderHelper.h"
#include "Modules/TevraWebRequest/Public/RedirectHelper.h"
#include "Modules/TevraWebRequest/Public/StatusHelper.h"
#include "Modules/TevraWebRequest/Public/WebRequestRedirect.h"

TEST(HeaderHelper, RequestHeadersAreValidatedBeforeTheyAreStored)
{
    struct Case
    {
        // A std::string, not a C string, so that a row can hold a zero byte: the name ending in
        // one is built with its length of 3.
        std::string name;
        std::string value;
        WebRequestResult expected;
    };
    const Case cases[] = {
        {"X-Custom", "plain value", kWebRequestOK},
        {"Accept", "", kWebRequestOK},
        // Names: empty, control bytes, spaces, non-ASCII and separators.
        {"", "v", kWebRequestErrorInvalidHeaderName},
        {"X Custom", "v", kWebRequestErrorInvalidHeaderName},
        {"X-Custom\r\nHost", "v", kWebRequestErrorInvalidHeaderName},
        {"X:Custom", "v", kWebRequestErrorInvalidHeaderName},
        {"X-\xC3\xA9", "v", kWebRequestErrorInvalidHeaderName},
        {std::string("X-\0", 3), "v", kWebRequestErrorInvalidHeaderName},
        // Reserved names and prefixes, in any case.
        {"content-length", "5", kWebRequestErrorHeaderNotAllowed},
        {"Content-Length", "5", kWebRequestErrorHeaderNotAllowed},
        {"HOST", "example.org", kWebRequestErrorHeaderNotAllowed},
        {"X-Tevra-Version", "1", kWebRequestErrorHeaderNotAllowed},
        {"Sec-Fetch-Mode", "cors", kWebRequestErrorHeaderNotAllowed},
        {"PROXY-Authorization", "x", kWebRequestErrorHeaderNotAllowed},
        {"sec-", "x", kWebRequestErrorHeaderNotAllowed},
        // Comments: allowed unless the name forbids them.
        {"User-Agent", "Agent/1.0 (Linux; x86_64)", kWebRequestOK},
        {"From", "user@example.org (Someone)", kWebRequestErrorInvalidHeaderValue},
        {"accept-language", "en (primary)", kWebRequestErrorInvalidHeaderValue},
        {"User-Agent", "Agent (nested (comment))", kWebRequestOK},
        {"User-Agent", "Agent (open", kWebRequestErrorInvalidHeaderValue},
        {"User-Agent", "Agent close)", kWebRequestErrorInvalidHeaderValue},
        // Quotes and escapes.
        {"X-Quoted", "\"a) \\\" b\"", kWebRequestOK},
        {"X-Quoted", "\"unclosed", kWebRequestErrorInvalidHeaderValue},
        {"X-Quoted", "a\\b", kWebRequestErrorInvalidHeaderValue},
        {"X-Quoted", "\"ends in \\", kWebRequestErrorInvalidHeaderValue},
        // Line breaks: only a fold (CR LF then space or tab) is accepted.
        {"X-Folded", "first\r\n second", kWebRequestOK},
        {"X-Folded", "first\r\n\tsecond", kWebRequestOK},
        {"X-Folded", "value\r\n", kWebRequestErrorInvalidHeaderValue},
        {"X-Folded", "value\r\nInjected: yes", kWebRequestErrorInvalidHeaderValue},
        {"X-Folded", "value\nInjected: yes", kWebRequestErrorInvalidHeaderValue},
        {"X-Folded", "value\r", kWebRequestErrorInvalidHeaderValue},
        {"X-Tab", "a\tb", kWebRequestErrorInvalidHeaderValue},
        {"X-Bytes", std::string("a\0b", 3), kWebRequestErrorInvalidHeaderValue},
        {"X-Bytes", "caf\xC3\xA9", kWebRequestErrorInvalidHeaderValue},
        {"X-Bytes", "del\x7F", kWebRequestErrorInvalidHeaderValue},
        // The name is checked before the value, the value before the reserved names.
        {"Content-Length", "a\tb", kWebRequestErrorInvalidHeaderValue},
        {"Bad Name", "a\tb", kWebRequestErrorInvalidHeaderName},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("'" + c.name + "': '" + c.value + "'");
        HeaderHelper headers;
        // Passed with their lengths; read up to the first zero byte, the name X- and the value a
        // would look valid and their rows would fail.
        const WebRequestResult result =
            headers.SetRequestHeader(core::string(c.name.data(), c.name.size()), core::string(c.value.data(), c.value.size()));
        EXPECT_EQ(result, c.expected);
        // A refused header must leave the list empty, not merely return an error.
        EXPECT_EQ(headers.size(), c.expected == kWebRequestOK ? 1u : 0u);
    }
}

TEST(HeaderHelper, NamesMatchIgnoringASCIICaseAndRepeatsJoinOrReplace)
{
    HeaderHelper headers;
    // With false as the last argument a repeated name joins its values with a comma; with true the
    // later value replaces the earlier one.
    headers.Set("Set-Cookie", "v1", false);
    headers.Set("set-cookie", "v2", false);
    headers.Set("Content-Type", "text/plain", true);
    headers.Set("CONTENT-TYPE", "application/json", true);
    // Four calls, two entries: names that differ in case alone share one.
    ASSERT_EQ(headers.size(), 2u);
    ASSERT_NE(headers.Find("SET-COOKIE"), nullptr);
    EXPECT_STREQ(headers.Find("SET-COOKIE")->c_str(), "v1,v2");
    // The joined entry keeps the spelling it was first given.
    EXPECT_STREQ(headers[0].name.c_str(), "Set-Cookie");
    EXPECT_STREQ(headers.Find("content-type")->c_str(), "application/json");
    // One letter short and, below, one letter long: a name must match in full, not as a prefix.
    EXPECT_EQ(headers.Find("Content-Typ"), nullptr);
    EXPECT_EQ(headers.Find("Content-Types"), nullptr);
    // Only ASCII letters fold.
    headers.Set("X-\xC3\x89", "upper", true);
    // The last bytes, 89 and A9 in hex, differ by 20 hex, just as ASCII letters differ in case, so
    // folding bytes blindly would wrongly match them.
    EXPECT_EQ(headers.Find("X-\xC3\xA9"), nullptr);
}

TEST(RedirectHelper, LimitAndCount)
{
    RedirectHelper redirects;
    EXPECT_EQ(redirects.GetLimit(), 32u);
    // A limit of 32 still allows the thirty-second redirect.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(redirects.CountRedirect(302), kWebRequestOK) << i;
    EXPECT_EQ(redirects.CountRedirect(200), kWebRequestOK);
    EXPECT_EQ(redirects.CountRedirect(304), kWebRequestOK);
    // The thirty-third redirect is the first over the limit; the 200 and the 304 before it did not
    // count.
    EXPECT_EQ(redirects.CountRedirect(307), kWebRequestErrorTooManyRedirects);
    // The refused redirect is counted too.
    EXPECT_EQ(redirects.GetCount(), 33u);

    RedirectHelper limits;
    EXPECT_EQ(limits.SetRedirectLimit(129), kWebRequestErrorRedirectLimitInvalid);
    EXPECT_EQ(limits.SetRedirectLimit(128), kWebRequestOK);
    // Allowed while nothing has been followed, since 0 is not below a count of 0; the next
    // redirect then makes 1 and fails.
    EXPECT_EQ(limits.SetRedirectLimit(0), kWebRequestOK);
    EXPECT_EQ(limits.CountRedirect(301), kWebRequestErrorTooManyRedirects);
    // Below the redirects already followed.
    EXPECT_EQ(limits.SetRedirectLimit(0), kWebRequestErrorRedirectLimitInvalid);
    // Passes although one redirect has been followed: as unsigned, -1 is far above the count.
    EXPECT_EQ(limits.SetRedirectLimit(-1), kWebRequestOK);
    EXPECT_EQ(limits.GetLimit(), RedirectHelper::kUnlimited);
    // More than the highest limit of 128 that can be set, so only the unlimited setting lets all
    // 200 through.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(limits.CountRedirect(308), kWebRequestOK);
}

TEST(StatusHelper, RedirectClasses)
{
    struct Case
    {
        int64_t status;
        bool withLocation;
        bool redirect;
        // Final is not the opposite of redirect: 100 and 101 are neither.
        bool final;
        bool follow;
        bool error;
    };
    // The two 300 rows differ in the Location header alone: both are redirects, but just the one
    // with a target is followed. A 301 is followed even without one.
    const Case cases[] = {
        {200, false, false, true, false, false}, {100, false, false, false, false, false},
        {101, false, false, false, false, false}, {300, true, true, false, true, false},
        {300, false, true, false, false, false}, {301, false, true, false, true, false},
        {304, true, false, true, false, false},  {306, true, false, true, false, false},
        {307, true, true, false, true, false},   {308, false, true, false, true, false},
        {309, true, false, true, false, false},  {399, false, false, true, false, false},
        {400, false, false, true, false, true},  {404, false, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        StatusHelper response;
        response.SetStatus(c.status);
        // Lower case here, while IsRedirectToFollow looks for Location, so the lookup must ignore
        // case.
        if (c.withLocation)
            response.GetHeaders().Set("location", "/next", true);
        EXPECT_EQ(response.IsRedirect(), c.redirect);
        EXPECT_EQ(response.IsFinal(), c.final);
        EXPECT_EQ(response.IsRedirectToFollow(), c.follow);
        EXPECT_EQ(response.IsError(), c.error);
    }
}

TEST(WebRequestRedirect, LocationsResolveAgainstTheRequestURL)
{
    struct Case
    {
        const char* url;
        std::string location;
        bool resolved;
        const char* target;
    };
    // A relative location replaces what follows the last slash of the path: /a/b with c?d=2 gives
    // /a/c?d=2, host and port kept. One with two leading slashes keeps just the scheme.
    const Case cases[] = {
        {"http://known.test/a/b?x=1", "https://other.test/c", true, "https://other.test/c"},
        {"http://known.test/a/b?x=1", "/next", true, "http://known.test/next"},
        {"http://known.test:8080/a/b", "c?d=2", true, "http://known.test:8080/a/c?d=2"},
        {"http://known.test/a/b", "//cdn.test/x", true, "http://cdn.test/x"},
        // Dot segments leave a location on another host as they leave any other.
        {"http://a.test/b", "//other.test/../x", true, "http://other.test/x"},
        // An empty location is a relative reference: the URL itself, its dot segments gone.
        {"http://known.test/a/b?x=1#f", "", true, "http://known.test/a/b?x=1"},
        {"http://known.test:8080/a/b/t:8080/a/.?y;x?y#z", "", true, "http://known.test:8080/a/b/t:8080/a/?y;x?y"},
        {"not a url", "/next", false, ""},
        // A location with bytes no URL holds leads nowhere; escaped, the same bytes are taken.
        {"http://known.t+sq=1#f", ">.?d;x?y#z", false, ""},
        {"http://known.test/a", std::string("/x\0y", 4), false, ""},
        {"http://known.test/a", "/next page", false, ""},
        {"http://known.test/a", "https://other.test/\xc3\xa9", false, ""},
        {"http://known.test/a", "https://other.test/%C3%A9", true, "https://other.test/%C3%A9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.url) + " + " + c.location));
        core::string target;
        // The size goes along because one location holds a zero byte; cut there, it would be /x
        // and resolve.
        EXPECT_EQ(ResolveWebRequestRedirect(c.url, core::string(c.location.c_str(), c.location.size()), target),
                  c.resolved);
        if (c.resolved)
        {
            EXPECT_STREQ(target.c_str(), c.target);
        }
    }
}
