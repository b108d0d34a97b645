/*
 * Does arithmetic on media times kept as an integer value over a time scale. The special times are
 * told apart by flags alone and have a time scale of 0, so the functions test the flags before
 * they divide. Results too large for the integer become an infinity of the matching sign.
 */
#include "Platform/AVFoundation/CMTime.h"

#include <cmath>
#include <limits>

const CMTime kCMTimeInvalid = {0, 0, 0, 0};
const CMTime kCMTimeZero = {0, 1, kCMTimeFlags_Valid, 0};
const CMTime kCMTimePositiveInfinity = {0, 0, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0};
const CMTime kCMTimeNegativeInfinity = {0, 0, kCMTimeFlags_Valid | kCMTimeFlags_NegativeInfinity, 0};
const CMTime kCMTimeIndefinite = {0, 0, kCMTimeFlags_Valid | kCMTimeFlags_Indefinite, 0};

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    if (timescale <= 0)
        return kCMTimeInvalid;
    return CMTime{value, timescale, kCMTimeFlags_Valid, 0};
}

// Rounds to the nearest tick of the scale: 1.26 s at a scale of 10 becomes 13/10. NaN gives an
// invalid time.
CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale)
{
    if (std::isnan(seconds) || preferredTimescale <= 0)
        return kCMTimeInvalid;
    if (std::isinf(seconds))
        return seconds > 0 ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    const double value = std::round(seconds * preferredTimescale);
    if (value > static_cast<double>(std::numeric_limits<int64_t>::max()))
        return kCMTimePositiveInfinity;
    if (value < static_cast<double>(std::numeric_limits<int64_t>::min()))
        return kCMTimeNegativeInfinity;
    return CMTime{static_cast<int64_t>(value), preferredTimescale, kCMTimeFlags_Valid, 0};
}

double CMTimeGetSeconds(CMTime time)
{
    if (!CMTIME_IS_VALID(time) || (time.flags & kCMTimeFlags_Indefinite))
        return std::numeric_limits<double>::quiet_NaN();
    if (time.flags & kCMTimeFlags_PositiveInfinity)
        return std::numeric_limits<double>::infinity();
    if (time.flags & kCMTimeFlags_NegativeInfinity)
        return -std::numeric_limits<double>::infinity();
    return static_cast<double>(time.value) / time.timescale;
}

CMTime CMTimeMultiply(CMTime time, int32_t multiplier)
{
    if (!CMTIME_IS_NUMERIC(time))
        return time;
    int64_t product = 0;
    // An overflow means neither factor is zero, so comparing their signs is enough to pick the
    // infinity.
    if (__builtin_mul_overflow(time.value, static_cast<int64_t>(multiplier), &product))
        return (time.value < 0) != (multiplier < 0) ? kCMTimeNegativeInfinity : kCMTimePositiveInfinity;
    time.value = product;
    return time;
}

CMTime CMTimeMultiplyByFloat64(CMTime time, double multiplier)
{
    if (!CMTIME_IS_NUMERIC(time))
        return time;
    // Goes through seconds and back to the time's own scale, so the result is rounded: 5/10 times
    // 0.5 is 0.25 s and comes back as 3/10.
    return CMTimeMakeWithSeconds(CMTimeGetSeconds(time) * multiplier, time.timescale);
}

int32_t CMTimeCompare(CMTime a, CMTime b)
{
    const bool av = CMTIME_IS_VALID(a);
    const bool bv = CMTIME_IS_VALID(b);
    if (!av || !bv)
        return av == bv ? 0 : (av ? 1 : -1);
    const double x = CMTimeGetSeconds(a);
    const double y = CMTimeGetSeconds(b);
    // Both times are valid here, so NaN stands for indefinite. It sorts after everything else,
    // positive infinity included, and equals another indefinite time.
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? 1 : -1);
    // With equal scales the integers are compared directly, which keeps apart large values that
    // round to the same double. Otherwise seconds decide, so 1/2 equals 500/1000.
    if (CMTIME_IS_NUMERIC(a) && CMTIME_IS_NUMERIC(b) && a.timescale == b.timescale)
        return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
    return x < y ? -1 : (x > y ? 1 : 0);
}
