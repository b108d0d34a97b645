#pragma once
// The frames of the player connection, the same in both directions. Every integer is
// little-endian:
//
//   uint32 kind            kPlayerConnectionMessageKind (1); nothing else is defined
//   uint32 body length     bytes after these 8, at most kPlayerConnectionMaxBody
//   body of a message:     16 bytes of the message identifier (its 32 hex digits in text
//                          order), uint32 payload length, the payload (it fills the body)
//
// The reader checks every length against the bytes that are there before it uses it. A frame
// whose body length is out of range leaves the stream unreadable (the peer is dropped); a
// frame of unknown kind, or whose payload does not fit its body, is refused on its own and
// the stream goes on after it.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

constexpr uint32_t kPlayerConnectionMessageKind = 1;
constexpr size_t kPlayerConnectionHeaderSize = 8;
constexpr size_t kPlayerConnectionMessagePrefix = 20; // identifier and payload length
constexpr uint32_t kPlayerConnectionMaxBody = 16u * 1024u * 1024u;

struct PlayerConnectionMessageId
{
    uint8_t bytes[16] = {};
    bool operator==(const PlayerConnectionMessageId& other) const;
};

// The identifier's text form "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (lower case written, either
// case read). False for anything else.
bool ParsePlayerConnectionMessageId(const char* text, size_t length, PlayerConnectionMessageId& out);
core::string FormatPlayerConnectionMessageId(const PlayerConnectionMessageId& id);

enum class PlayerConnectionFrameResult
{
    kNeedMore, // the bytes hold no whole frame yet
    kMessage,  // a message: id, payload and frameSize are set
    kRefused,  // a frame refused on its own: frameSize bytes are to be skipped, error says why
    kBroken,   // the stream cannot be read on: error says why
};

struct PlayerConnectionFrame
{
    PlayerConnectionMessageId id;
    const uint8_t* payload = nullptr;
    uint32_t payloadSize = 0;
    size_t frameSize = 0;
    const char* error = "";
};

// Reads the frame at the start of the bytes.
PlayerConnectionFrameResult ReadPlayerConnectionFrame(const uint8_t* data, size_t size, PlayerConnectionFrame& frame);
// Appends a message frame; false (nothing appended) when the payload is longer than a body allows.
bool WritePlayerConnectionMessage(dynamic_array<uint8_t>& out, const PlayerConnectionMessageId& id,
                                  const uint8_t* payload, size_t payloadSize);
