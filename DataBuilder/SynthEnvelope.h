#pragma once
// The gain of an envelope at a time into a note of a given length.
#include "DataBuilder/SoundDescription.h"

// 0 to 1: the linear rise over `attack`, 1 through `hold`, then exp(-t / decay) (1 when decay is
// 0), times a linear fade over the last `release` seconds; 0 outside [0, length).
double SynthEnvelopeGain(const SynthEnvelopeShape& shape, double time, double length);
