#pragma once
// The engine's CRC-32: the standard reflected CRC of zlib and PNG (polynomial 0xEDB88320,
// initial value 0xFFFFFFFF, final complement).
//
//   uint32_t crc = Crc32::Finalize(Crc32::Update(Crc32::Init(), data, size));
#include <cstddef>
#include <cstdint>

struct Crc32
{
    static uint32_t Init() { return 0xFFFFFFFFu; }
    static uint32_t Finalize(uint32_t crc) { return ~crc; }

    // Folds length bytes into crc and returns the new value.
    static uint32_t Update(uint32_t crc, const void* data, size_t length);

    // Folds the bytes [begin, end) into state in place; nothing when begin is not below end.
    static void Update(uint32_t& state, const uint8_t* begin, const uint8_t* end);

    // True once the start-up table has been built.
    static bool IsStartupTableReady();
};
