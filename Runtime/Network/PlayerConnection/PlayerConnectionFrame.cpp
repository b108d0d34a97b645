/*
 * Turns byte streams into message frames and back, and converts message identifiers between text
 * and 16 bytes. Reading works in place: ReadPlayerConnectionFrame looks at the front of the
 * caller's buffer, tests the lengths in a fixed order and hands back a view into that buffer, so
 * the caller skips frameSize bytes and calls again. Nothing is kept between calls, and writing
 * only appends to the caller's array.
 */
#include "Runtime/Network/PlayerConnection/PlayerConnectionFrame.h"
#include <cstring>

namespace
{
// Assembling from shifts gives the same value on any host byte order and needs no alignment: 18 00
// 00 00 (hex) reads as 24. The caller guarantees four readable bytes.
uint32_t ReadUInt32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void AppendUInt32(dynamic_array<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Dash offsets in the 36-character text, whose groups are 8, 4, 4, 4 and 12 digits long.
bool IsDashPosition(size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

PlayerConnectionFrameResult Refuse(PlayerConnectionFrame& frame, const char* error)
{
    frame.error = error;
    return PlayerConnectionFrameResult::kRefused;
}
} // namespace

bool PlayerConnectionMessageId::operator==(const PlayerConnectionMessageId& other) const
{
    return memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}

bool ParsePlayerConnectionMessageId(const char* text, size_t length, PlayerConnectionMessageId& out)
{
    // 32 digits and 4 dashes; with the length fixed here, exactly 32 digits reach the 16 bytes
    // below.
    if (text == nullptr || length != 36)
        return false;
    PlayerConnectionMessageId id;
    size_t digit = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (IsDashPosition(i))
        {
            if (text[i] != '-')
                return false;
            continue;
        }
        const int value = HexValue(text[i]);
        if (value < 0)
            return false;
        // The first digit of a pair is the high half: "0B" stores 0, then ORs in 11, giving 0x0B.
        // This relies on the bytes starting at zero.
        id.bytes[digit / 2] = static_cast<uint8_t>(id.bytes[digit / 2] | (digit % 2 == 0 ? value << 4 : value));
        ++digit;
    }
    // Assigned only after the whole text has passed, so a failed parse leaves out untouched.
    out = id;
    return true;
}

core::string FormatPlayerConnectionMessageId(const PlayerConnectionMessageId& id)
{
    static const char kDigits[] = "0123456789abcdef";
    core::string text;
    for (size_t i = 0; i < 16; ++i)
    {
        // Two digits per byte put these dashes at text offsets 8, 13, 18 and 23, matching
        // IsDashPosition.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(kDigits[id.bytes[i] >> 4]);
        text.push_back(kDigits[id.bytes[i] & 0xF]);
    }
    return text;
}

PlayerConnectionFrameResult ReadPlayerConnectionFrame(const uint8_t* data, size_t size, PlayerConnectionFrame& frame)
{
    frame = PlayerConnectionFrame();
    if (size < kPlayerConnectionHeaderSize)
        return PlayerConnectionFrameResult::kNeedMore;
    const uint32_t kind = ReadUInt32(data);
    const uint32_t bodySize = ReadUInt32(data + 4);
    // Tested before waiting for the body; otherwise an absurd length would keep the caller
    // buffering for bytes that may never come.
    if (bodySize > kPlayerConnectionMaxBody)
    {
        frame.error = "bad length: the frame is longer than any frame may be";
        return PlayerConnectionFrameResult::kBroken;
    }
    // Cannot wrap, since size is at least the header size here.
    if (size - kPlayerConnectionHeaderSize < bodySize)
        return PlayerConnectionFrameResult::kNeedMore;
    // Set ahead of the refusals below, because the caller needs it to step over a refused frame.
    frame.frameSize = kPlayerConnectionHeaderSize + bodySize;
    if (kind != kPlayerConnectionMessageKind)
        return Refuse(frame, "unknown kind");
    // Keeps the read at body + 16 inside the frame and the subtractions below from wrapping.
    if (bodySize < kPlayerConnectionMessagePrefix)
        return Refuse(frame, "bad length: the frame is too short for a message");
    const uint8_t* body = data + kPlayerConnectionHeaderSize;
    const uint32_t payloadSize = ReadUInt32(body + 16);
    // A body of 24 leaves 24 - 20 = 4 payload bytes, so 5 is refused here and 3 by the next test.
    if (payloadSize > bodySize - kPlayerConnectionMessagePrefix)
        return Refuse(frame, "the payload runs past its frame");
    if (payloadSize != bodySize - kPlayerConnectionMessagePrefix)
        return Refuse(frame, "the payload does not fill its frame");
    memcpy(frame.id.bytes, body, sizeof(frame.id.bytes));
    // Points into data, so it is valid only while the caller's bytes stay in place.
    frame.payload = body + kPlayerConnectionMessagePrefix;
    frame.payloadSize = payloadSize;
    return PlayerConnectionFrameResult::kMessage;
}

bool WritePlayerConnectionMessage(dynamic_array<uint8_t>& out, const PlayerConnectionMessageId& id,
                                  const uint8_t* payload, size_t payloadSize)
{
    // Subtracting from the constant avoids overflow for a huge payloadSize, and the limit makes
    // the 32-bit casts below lossless.
    if (payloadSize > kPlayerConnectionMaxBody - kPlayerConnectionMessagePrefix)
        return false;
    AppendUInt32(out, kPlayerConnectionMessageKind);
    AppendUInt32(out, static_cast<uint32_t>(payloadSize + kPlayerConnectionMessagePrefix));
    for (uint8_t byte : id.bytes)
        out.push_back(byte);
    AppendUInt32(out, static_cast<uint32_t>(payloadSize));
    // An empty message may come with a null payload, which is never touched.
    if (payloadSize != 0)
        out.insert(out.end(), payload, payload + payloadSize);
    return true;
}
