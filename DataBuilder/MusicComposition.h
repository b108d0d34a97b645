#pragma once
// A composition's notes: each voice's notes over the bars' chords, chosen from the seed, as layers
// the synthesizer renders like any other.
#include <cstdint>
#include <vector>
#include "DataBuilder/SoundDescription.h"

// The notes of every voice in order (voice by voice, bar by bar); one seed, one set of notes.
std::vector<SynthLayer> ComposeMusicNotes(const SynthComposition& composition, uint32_t seed);

// The frequency in Hz of a scale degree (degrees past the scale's end climb octaves, negative ones
// fall), octaves above the root.
double MusicDegreeFrequency(const SynthComposition& composition, int degree, int octave);
