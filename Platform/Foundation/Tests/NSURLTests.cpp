/*
 * Checks which texts NSURL accepts, running one table through both URLWithString and IsURLText so
 * the two must agree. A missing or malformed scheme still makes a URL, with an empty scheme.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "Platform/Foundation/NSURL.h"

TEST(NSURL, OnlyTextThatCanBeAURLMakesOne)
{
    struct Case
    {
        const char* text;
        bool made;
        const char* scheme;
    };
    // Only the scheme is lowercased, "HTTPS" giving "https"; absoluteString must return the text
    // exactly as passed.
    const Case cases[] = {
        {"mechs://arena/2?team=red", true, "mechs"},
        {"HTTPS://Example.com/a", true, "https"},
        {"x-tevra+v1.2:thing", true, "x-tevra+v1.2"},
        {"no/scheme/here", true, ""},
        {":empty-scheme", true, ""},
        {"1abc:digit-first", true, ""},
        {"", false, ""},
        {"mechs://arena 2", false, ""},
        {"mechs://arena\t2", false, ""},
        {"mechs://arena\n", false, ""},
        {"mechs://\x7F", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::shared_ptr<NSURL> url = NSURL::URLWithString(c.text);
        EXPECT_EQ(c.made, url != nullptr);
        EXPECT_EQ(c.made, NSURL::IsURLText(c.text));
        // A refused text has no object to ask further.
        if (url == nullptr)
            continue;
        EXPECT_EQ(c.text, url->absoluteString());
        EXPECT_EQ(c.scheme, url->scheme());
    }
}
