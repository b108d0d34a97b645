#pragma once
// A media time or rate as an unsigned fraction, kept in lowest terms.
#include <cstdint>

struct MediaRational
{
    uint32_t numerator = 0;
    uint32_t denominator = 1;

    MediaRational() = default;
    // A denominator of 0 or 1 is kept as given; otherwise both are divided by their greatest
    // common divisor, so 0/d becomes 0/1.
    MediaRational(uint32_t n, uint32_t d);
};

// The time base of media time: nanoseconds.
extern const MediaRational MediaTimeBase;
