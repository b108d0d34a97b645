#pragma once
// Shared by the player connection's targets: what the engine's frame reader takes from a stream of
// bytes, read whole at once: its messages in order, refused frames skipped, up to the end of the
// bytes or the first break; every frame it takes must lie inside the bytes and a message's payload
// inside its frame (the target traps otherwise). Whatever reads the same bytes over a socket, in
// whatever pieces they arrive, must hand on these messages (or the first of them, when it stops
// reading on).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>
#include "Runtime/Network/PlayerConnection/PlayerConnectionFrame.h"

struct FuzzConnectionMessage
{
    PlayerConnectionMessageId id;
    std::vector<uint8_t> payload;
    bool operator==(const FuzzConnectionMessage& other) const { return id == other.id && payload == other.payload; }
};

inline std::vector<FuzzConnectionMessage> FuzzReadConnectionMessages(const uint8_t* data, size_t size)
{
    std::vector<FuzzConnectionMessage> messages;
    size_t used = 0;
    while (used < size)
    {
        PlayerConnectionFrame frame;
        const PlayerConnectionFrameResult result = ReadPlayerConnectionFrame(data + used, size - used, frame);
        if (result == PlayerConnectionFrameResult::kNeedMore || result == PlayerConnectionFrameResult::kBroken)
            break;
        if (frame.frameSize < kPlayerConnectionHeaderSize || frame.frameSize > size - used)
            __builtin_trap();
        if (result == PlayerConnectionFrameResult::kMessage)
        {
            if (frame.payload < data + used || frame.payload + frame.payloadSize > data + used + frame.frameSize)
                __builtin_trap();
            messages.push_back({frame.id, std::vector<uint8_t>(frame.payload, frame.payload + frame.payloadSize)});
        }
        used += frame.frameSize;
    }
    return messages;
}

// Whether got is the first got.size() messages of expected.
inline bool FuzzIsFirstOf(const std::vector<FuzzConnectionMessage>& got, const std::vector<FuzzConnectionMessage>& expected)
{
    if (got.size() > expected.size())
        return false;
    for (size_t i = 0; i < got.size(); ++i)
    {
        if (!(got[i] == expected[i]))
            return false;
    }
    return true;
}

// Seeds for both targets, written into folder: two messages, a frame of unknown kind that is
// refused on its own, then a message whose payload is empty; and one message cut short.
inline void FuzzWriteConnectionSeeds(const char* folder)
{
    PlayerConnectionMessageId ping, pong;
    const char kPing[] = "0badf00d-1234-4abc-8def-00112233aabb";
    const char kPong[] = "fee1dead-0000-4000-8000-0000000000ff";
    ParsePlayerConnectionMessageId(kPing, sizeof(kPing) - 1, ping);
    ParsePlayerConnectionMessageId(kPong, sizeof(kPong) - 1, pong);
    dynamic_array<uint8_t> stream(kMemTempAlloc);
    const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    WritePlayerConnectionMessage(stream, ping, hello, sizeof(hello));
    WritePlayerConnectionMessage(stream, pong, hello, 2);
    const uint8_t unknownKind[] = {7, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4};
    stream.insert(stream.end(), unknownKind, unknownKind + sizeof(unknownKind));
    WritePlayerConnectionMessage(stream, ping, nullptr, 0);
    const std::string base = std::string(folder) + "/";
    std::ofstream(base + "messages", std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    std::ofstream(base + "cut-short", std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(kPlayerConnectionHeaderSize + 10));
}
