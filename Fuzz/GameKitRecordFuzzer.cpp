// The Game Center stand-in's record file (players, achievements, scores): any text is read whole
// or refused with the line it stopped at; an accepted record writes out to a text that reads back
// to the same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "Platform/GameKit/GameKitRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GameKitRecord record;
    std::string error;
    if (!record.Parse(text, error))
    {
        if (error.empty() || !record.achievements.empty() || !record.scores.empty() || !record.players.empty())
            __builtin_trap();
        return 0;
    }
    const std::string written = record.Format();
    GameKitRecord again;
    if (!again.Parse(written, error) || again.Format() != written)
        __builtin_trap();
    return 0;
}
