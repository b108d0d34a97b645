#pragma once
// The binary events of the event-based input system: a 20-byte header followed by a payload.
// Type and format codes are four-character codes held in a 32-bit value whose most significant
// byte is the first character. All fields are little-endian.
#include <cstddef>
#include <cstdint>

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(d));
}

constexpr uint32_t kInputEventState = MakeFourCC('S', 'T', 'A', 'T');
constexpr uint32_t kInputEventDelta = MakeFourCC('D', 'L', 'T', 'A');
constexpr uint32_t kInputEventDeviceRemoved = MakeFourCC('D', 'R', 'E', 'M');
constexpr uint32_t kInputEventText = MakeFourCC('T', 'E', 'X', 'T');
constexpr uint32_t kInputEventComposition = MakeFourCC('I', 'M', 'E', 'S');

#pragma pack(push, 4)
struct InputEventHeader
{
    uint32_t type;
    uint16_t sizeInBytes; // header included
    uint16_t deviceId;
    double time;      // seconds since start-up
    uint32_t eventId; // written when the event is queued
};
#pragma pack(pop)
static_assert(sizeof(InputEventHeader) == 20, "input events start with a 20-byte header");
static_assert(offsetof(InputEventHeader, time) == 8 && offsetof(InputEventHeader, eventId) == 16);

// Events larger than this travel as state deltas.
constexpr size_t kMaxInputEventSize = 1024;
// Header, format code and byte offset of a delta event: 28 bytes before its state bytes.
constexpr size_t kStateEventHeaderSize = 24;
constexpr size_t kDeltaEventHeaderSize = 28;
constexpr size_t kMaxDeltaPayload = kMaxInputEventSize - kDeltaEventHeaderSize; // 996

// A text character: one UTF-16 code unit.
struct TextInputEvent
{
    InputEventHeader header;
    uint32_t character;
};
static_assert(sizeof(TextInputEvent) == 24);

// The text being composed on the on-screen keyboard: room for 64 UTF-16 units.
constexpr size_t kCompositionEventCapacity = 64;
struct CompositionInputEvent
{
    InputEventHeader header;
    uint32_t length;
    uint16_t characters[kCompositionEventCapacity];
};
static_assert(sizeof(CompositionInputEvent) == 152);
