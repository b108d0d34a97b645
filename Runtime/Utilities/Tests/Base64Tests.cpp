#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Utilities/Base64.h"

namespace
{
// Decodes into a buffer of exactly the reported size.
std::string Decode(const std::string& text)
{
    const size_t size = Base64Decode(text.data(), text.size(), nullptr, 0);
    std::string out(size, '\0');
    if (size == 0)
        return out;
    const size_t written = Base64Decode(text.data(), text.size(), out.data(), out.size());
    out.resize(written);
    return out;
}
} // namespace

TEST(Base64Decode, DecodingTable)
{
    struct Case
    {
        std::string text;
        std::string decoded;
    };
    const Case cases[] = {
        {"QQ==", "A"},
        {"Q\tQ\n==", "A"},
        {"QUI=", "AB"},
        {"QUJD", "ABC"},
        {"QUJDRA==", "ABCD"},
        {"SGVsbG8sIFdvcmxkIQ==", "Hello, World!"},
        {"SGVs bG8s\r\nIFdv cmxk IQ==", "Hello, World!"},
        {"QQ", "A"}, // missing padding
        {"QUI", "AB"},
        {"+/+/", "\xFB\xFF\xBF"},
        {std::string("QU\0JD", 5), "ABC"}, // zero bytes are skipped too
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.decoded, Decode(c.text)) << c.text;
}

TEST(Base64Decode, InvalidCharactersDecodeToNothing)
{
    char buffer[16];
    EXPECT_EQ(0u, Base64Decode("QQ-=", 4, buffer, sizeof(buffer)));
    EXPECT_EQ(0u, Base64Decode("QQ-=", 4, nullptr, 0)); // the exact size is 0 as well
    EXPECT_EQ(0u, Base64Decode("QUJD_", 5, buffer, sizeof(buffer)));
    EXPECT_EQ(0u, Base64Decode("QUJD\x80", 5, buffer, sizeof(buffer)));
}

TEST(Base64Decode, SizeQueries)
{
    // Upper bound for a null text: length * 3 / 4 + 3.
    EXPECT_EQ(9u, Base64Decode(nullptr, 8, nullptr, 0));
    // Exact size for a null buffer or a zero size.
    EXPECT_EQ(6u, Base64Decode("QUJDREVG", 8, nullptr, 0));
    char one[1];
    EXPECT_EQ(6u, Base64Decode("QUJDREVG", 8, one, 0));
    EXPECT_EQ(1u, Base64Decode("QQ==", 4, nullptr, 0));
    EXPECT_EQ(2u, Base64Decode("QUI=", 4, nullptr, 0));
    EXPECT_EQ(0u, Base64Decode("", 0, nullptr, 0));
    EXPECT_EQ(0u, Base64Decode("QQ==", 0, one, 1));
}

TEST(Base64Decode, BufferTooSmallWritesNothing)
{
    char buffer[8];
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(0u, Base64Decode("QUJDREVG", 8, buffer, 5));
    EXPECT_EQ('x', buffer[0]);
    // Exactly the decoded size is enough even though it is below the upper bound.
    EXPECT_EQ(6u, Base64Decode("QUJDREVG", 8, buffer, 6));
    EXPECT_EQ(0, memcmp(buffer, "ABCDEF", 6));
}

TEST(Base64Decode, GroupsEndedEarlyByPadding)
{
    // '=' ends each group: "QQ=" gives one byte, then "QUI=" two more.
    char buffer[16];
    const char* text = "QQ=QUI=";
    const size_t written = Base64Decode(text, strlen(text), buffer, sizeof(buffer));
    ASSERT_EQ(3u, written);
    EXPECT_EQ(0, memcmp(buffer, "AAB", 3));
}
