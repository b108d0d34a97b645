#pragma once
// Engine version texts such as "2019.2.21v1": parsing and ordering. The running engine's own
// version is parsed once at static initialisation and compared with versions stored in data.
#include <cstdint>

struct TevraVersion
{
    enum ReleaseType : int32_t
    {
        kAlpha = 0,        // 'a'
        kBeta = 1,         // 'b'
        kFinal = 2,        // 'f', also the engine's own 'v' and a text without a release letter
        kPatch = 3,        // 'p'
        kExperimental = 4, // 'x'
    };

    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    int32_t releaseType = 0;
    int32_t releaseNumber = 0;

    TevraVersion() = default;
    // All fields 0, then Parse.
    explicit TevraVersion(const char* text);

    // Fills the five fields from text and returns the first character after what was read, or
    // null after an error (logged; the fields read so far keep their values, the rest stay 0).
    static const char* Parse(TevraVersion& version, const char* text);
};

// Compares the five fields in order as signed integers.
bool operator<(const TevraVersion& a, const TevraVersion& b);
bool operator==(const TevraVersion& a, const TevraVersion& b);

// The running engine's version, parsed from its version text.
const TevraVersion& GetCurrentEngineVersion();
