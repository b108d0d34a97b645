#pragma once
// Media time as the media layer keeps it: a value over a time scale, with validity flags.
#include <cstdint>

enum CMTimeFlags : uint32_t
{
    kCMTimeFlags_Valid = 1,
    kCMTimeFlags_HasBeenRounded = 2,
    kCMTimeFlags_PositiveInfinity = 4,
    kCMTimeFlags_NegativeInfinity = 8,
    kCMTimeFlags_Indefinite = 16,
};

struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};

struct CMTimeRange
{
    CMTime start;
    CMTime duration;
};

extern const CMTime kCMTimeInvalid;
extern const CMTime kCMTimeZero;
extern const CMTime kCMTimePositiveInfinity;
extern const CMTime kCMTimeNegativeInfinity;
extern const CMTime kCMTimeIndefinite;

// Invalid for a time scale of 0 or less.
CMTime CMTimeMake(int64_t value, int32_t timescale);
CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale);
// Seconds; NaN for an invalid time, infinities for the infinite ones.
double CMTimeGetSeconds(CMTime time);
CMTime CMTimeMultiply(CMTime time, int32_t multiplier);
CMTime CMTimeMultiplyByFloat64(CMTime time, double multiplier);
// -1, 0 or 1; invalid times sort before every valid one.
int32_t CMTimeCompare(CMTime a, CMTime b);
inline bool CMTIME_IS_VALID(CMTime t) { return (t.flags & kCMTimeFlags_Valid) != 0; }
// Valid, and none of the infinities or indefinite.
inline bool CMTIME_IS_NUMERIC(CMTime t) { return (t.flags & (kCMTimeFlags_Valid | 28u)) == kCMTimeFlags_Valid; }
