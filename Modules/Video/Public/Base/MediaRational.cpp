/*
 * Reduces a fraction with Euclid's algorithm: 6/4 finds the divisor 2 and becomes 3/2.
 * Denominators up to 1 skip the reduction.
 */
#include "Modules/Video/Public/Base/MediaRational.h"

MediaRational::MediaRational(uint32_t n, uint32_t d)
{
    if (d <= 1)
    {
        numerator = n;
        denominator = d;
        return;
    }
    uint32_t a = d;
    uint32_t b = n;
    while (b != 0)
    {
        const uint32_t r = a % b;
        a = b;
        b = r;
    }
    numerator = n / a;
    denominator = d / a;
}

const MediaRational MediaTimeBase(1000000000u, 1u);
