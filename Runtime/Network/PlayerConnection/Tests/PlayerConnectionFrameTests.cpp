// The frames of the player connection as the reader takes them: whole messages, partial frames,
// and the refusals that skip one frame or end the stream.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Network/PlayerConnection/PlayerConnectionFrame.h"

namespace PlayerConnectionFrameTests
{
// Parses an identifier the test expects to be valid; a bad one is reported as a failure but does
// not stop the test.
PlayerConnectionMessageId Id(const char* text)
{
    PlayerConnectionMessageId id;
    EXPECT_TRUE(ParsePlayerConnectionMessageId(text, strlen(text), id)) << text;
    return id;
}

// Builds a frame whose header fields need not agree with each other or with the bytes present:
// bodySize and payloadSize are only written into it, while bodyBytes decides how much body really
// follows the 8-byte header.
std::vector<uint8_t> Frame(uint32_t kind, uint32_t bodySize, uint32_t payloadSize, size_t bodyBytes)
{
    std::vector<uint8_t> bytes;
    auto word = [&](uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    word(kind);
    word(bodySize);
    for (int i = 0; i < 16; ++i)
        bytes.push_back(static_cast<uint8_t>(i));
    word(payloadSize);
    // A bodyBytes of 24 needs 4 bytes of filler after the identifier and payload length, which
    // take 20.
    while (bytes.size() < 8 + bodyBytes)
        bytes.push_back('p');
    // Cuts the body when bodyBytes is below 20: with 12, only the first 12 identifier bytes remain
    // and the payload length is gone.
    bytes.resize(8 + bodyBytes);
    return bytes;
}

TEST(PlayerConnectionFrame, IdentifiersReadBothCasesAndWriteLowerCase)
{
    const PlayerConnectionMessageId id = Id("0BADF00D-1234-4abc-8DEF-00112233aabb");
    // The first and last bytes pin the text order of the digits, and mix upper and lower case
    // input.
    EXPECT_EQ(0x0B, id.bytes[0]);
    EXPECT_EQ(0xBB, id.bytes[15]);
    EXPECT_EQ("0badf00d-1234-4abc-8def-00112233aabb", std::string(FormatPlayerConnectionMessageId(id).c_str()));
    PlayerConnectionMessageId out;
    // Among the rejected texts are one digit too many, a '+' where a dash belongs and a 'g' as the
    // last digit.
    for (const char* bad : {"", "0badf00d", "0badf00d-1234-4abc-8def-00112233aabbc",
                            "0badf00d+1234-4abc-8def-00112233aabb", "0badf00d-1234-4abc-8def-00112233aabg"})
        EXPECT_FALSE(ParsePlayerConnectionMessageId(bad, strlen(bad), out)) << bad;
}

TEST(PlayerConnectionFrame, AWrittenMessageReadsBackWholeAndNotBefore)
{
    dynamic_array<uint8_t> bytes(kMemNetwork);
    const PlayerConnectionMessageId id = Id("fee1dead-0000-4000-8000-0000000000ff");
    ASSERT_TRUE(WritePlayerConnectionMessage(bytes, id, reinterpret_cast<const uint8_t*>("hello"), 5));
    ASSERT_EQ(kPlayerConnectionHeaderSize + kPlayerConnectionMessagePrefix + 5, bytes.size());
    PlayerConnectionFrame frame;
    // The message is 8 + 20 + 5 = 33 bytes, so all lengths from 0 to 32 must ask for more,
    // including those that cut the header or the payload.
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_EQ(PlayerConnectionFrameResult::kNeedMore, ReadPlayerConnectionFrame(bytes.data(), size, frame)) << size;
    ASSERT_EQ(PlayerConnectionFrameResult::kMessage, ReadPlayerConnectionFrame(bytes.data(), bytes.size(), frame));
    EXPECT_TRUE(frame.id == id);
    EXPECT_EQ(bytes.size(), frame.frameSize);
    // The payload is not terminated, so the string is built from its size.
    EXPECT_EQ("hello", std::string(reinterpret_cast<const char*>(frame.payload), frame.payloadSize));
    // An empty payload is a message too.
    bytes.clear();
    // A null pointer is accepted with size 0, and the reader then takes a body of just the 20
    // prefix bytes.
    ASSERT_TRUE(WritePlayerConnectionMessage(bytes, id, nullptr, 0));
    ASSERT_EQ(PlayerConnectionFrameResult::kMessage, ReadPlayerConnectionFrame(bytes.data(), bytes.size(), frame));
    EXPECT_EQ(0u, frame.payloadSize);
}

TEST(PlayerConnectionFrame, MalformedFramesAreRefusedOrEndTheStream)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        PlayerConnectionFrameResult result;
        const char* error;
    };
    // A body of 24 has room for exactly 4 payload bytes, so 5 and 3 miss on either side. A length
    // of 0xFFFFFFFF would wrap to 19 if the reader added the 20 prefix bytes in 32 bits. The two
    // broken cases carry only 24 body bytes, so they also show that the length is judged before
    // waiting for more and before the kind.
    const Case cases[] = {
        {"unknown kind", Frame(7, 24, 4, 24), PlayerConnectionFrameResult::kRefused, "unknown kind"},
        {"body too short for a message", Frame(1, 12, 0, 12), PlayerConnectionFrameResult::kRefused, "too short"},
        {"payload past its frame", Frame(1, 24, 5, 24), PlayerConnectionFrameResult::kRefused, "past its frame"},
        {"payload short of its frame", Frame(1, 24, 3, 24), PlayerConnectionFrameResult::kRefused, "does not fill"},
        {"payload length near 2^32", Frame(1, 24, 0xFFFFFFFF, 24), PlayerConnectionFrameResult::kRefused,
         "past its frame"},
        {"bad length", Frame(1, kPlayerConnectionMaxBody + 1, 0, 24), PlayerConnectionFrameResult::kBroken,
         "bad length"},
        {"bad length of an unknown kind", Frame(9, 0xFFFFFFFF, 0, 24), PlayerConnectionFrameResult::kBroken,
         "bad length"},
    };
    for (const Case& c : cases)
    {
        PlayerConnectionFrame frame;
        EXPECT_EQ(c.result, ReadPlayerConnectionFrame(c.bytes.data(), c.bytes.size(), frame)) << c.what;
        // The expected text is only a fragment, so the wording around it may change without
        // breaking the test.
        EXPECT_NE(nullptr, strstr(frame.error, c.error)) << c.what << ": " << frame.error;
        if (c.result == PlayerConnectionFrameResult::kRefused)
        {
            // Only refused frames promise a size to skip; a broken stream has no next frame to
            // find.
            EXPECT_EQ(c.bytes.size(), frame.frameSize) << c.what << ": the whole frame is skipped";
        }
    }
    // A refused frame leaves the next one readable.
    std::vector<uint8_t> stream = Frame(7, 24, 4, 24);
    // Same sizes as the refused frame but with the message kind, so the stream is two frames of 32
    // bytes and the good one starts at offset 32.
    const std::vector<uint8_t> good = Frame(1, 24, 4, 24);
    stream.insert(stream.end(), good.begin(), good.end());
    PlayerConnectionFrame frame;
    ASSERT_EQ(PlayerConnectionFrameResult::kRefused, ReadPlayerConnectionFrame(stream.data(), stream.size(), frame));
    // Copied out because the next read resets frame.
    const size_t skip = frame.frameSize;
    EXPECT_EQ(PlayerConnectionFrameResult::kMessage,
              ReadPlayerConnectionFrame(stream.data() + skip, stream.size() - skip, frame));
}
} // namespace PlayerConnectionFrameTests
