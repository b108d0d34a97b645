/*
 * Multiplies the attack, hold or decay level by a release fade measured back from the note's end,
 * so in a short note the stages overlap: attack 0.1, release 0.2 and length 0.2 give 0.5 x 0.75 =
 * 0.375 at 0.05 s.
 */
#include "DataBuilder/SynthEnvelope.h"
#include <cmath>

double SynthEnvelopeGain(const SynthEnvelopeShape& shape, double time, double length)
{
    if (time < 0.0 || time >= length)
        return 0.0;
    double gain = 1.0;
    // An attack of 0 never reaches the division, as time is at least 0 here.
    if (time < shape.attack)
        gain = time / shape.attack;
    else if (shape.decay > 0.0 && time > shape.attack + shape.hold)
        gain = std::exp(-(time - shape.attack - shape.hold) / shape.decay);
    const double left = length - time;
    if (left < shape.release)
        gain *= left / shape.release;
    return gain;
}
