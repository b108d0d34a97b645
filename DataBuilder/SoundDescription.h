#pragma once
// A sound described as a short synthesized piece (`Content/Audio/<name>.json`): layers of
// oscillators or seeded noise, each with an envelope and filters, and for music a seeded
// composition of notes over a chord progression. The synthesizer (SoundSynthesizer.h) renders it.
//
//   {"rate": 22050, "length": 0.12, "codec": "pcm16", "seed": 3,
//    "layers": [{"wave": "noise", "level": 0.7, "lowPass": 5000,
//                "envelope": {"attack": 0.002, "decay": 0.025, "release": 0.01}}]}
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class SynthWave
{
    kSine,
    kSquare,
    kSaw,
    kTriangle,
    kNoise,
};

// A quick linear rise, a hold, an exponential fall and a linear fade to nothing at the end.
struct SynthEnvelopeShape
{
    double attack = 0.0;  // seconds of linear rise from 0 to 1
    double hold = 0.0;    // seconds at 1 after the rise
    double decay = 0.0;   // time constant of the fall after the hold, seconds; 0 keeps the level
    double release = 0.0; // seconds of linear fade before the end of the note
};

// What a layer or a note sounds like: its wave, level, envelope and filters.
struct SynthTimbre
{
    SynthWave wave = SynthWave::kSine;
    double level = 0.0;
    SynthEnvelopeShape envelope;
    double lowPass = 0.0;  // cut-off of a one-pole low-pass, Hz; 0 for none
    double highPass = 0.0; // cut-off of a one-pole high-pass, Hz; 0 for none
};

struct SynthLayer
{
    SynthTimbre timbre;
    double start = 0.0;        // seconds from the sound's start
    double length = -1.0;      // seconds; negative: to the sound's end
    double frequency = 0.0;    // Hz at the start (tones only)
    double frequencyEnd = 0.0; // Hz at the end of an exponential glide; 0 for a steady pitch
    // Copies of the layer, every `every` seconds, each moved by up to +/- jitter seconds (seeded).
    int repeatCount = 1;
    double repeatEvery = 0.0;
    double repeatJitter = 0.0;
};

// One part of a composition. "root" plays the bar's chord root, "arpeggio" walks up the chord's
// tones in turn and "melody" picks chord tones and their scale neighbours from the seed.
enum class SynthVoiceRole
{
    kRoot,
    kArpeggio,
    kMelody,
};

struct SynthVoice
{
    SynthVoiceRole role = SynthVoiceRole::kRoot;
    SynthTimbre timbre;
    int notesPerBar = 1;
    int octave = 0;         // octaves above the composition's root
    double rest = 0.0;      // chance, 0 to 1, that a note is left out (seeded)
    double noteLength = 1.0; // fraction of the note's step it sounds for
};

struct SynthComposition
{
    double root = 110.0;              // Hz of scale degree 0
    std::vector<int> scale;           // semitones of the scale's degrees above the root
    std::vector<int> chords;          // the scale degree each bar's chord stands on, in turn
    double barLength = 1.0;           // seconds
    int bars = 1;
    std::vector<SynthVoice> voices;
};

enum class SynthCodec
{
    kPcm16,
    kImaAdpcm,
};

struct SoundDescription
{
    int rate = 22050;
    double length = 0.0; // seconds
    SynthCodec codec = SynthCodec::kPcm16;
    uint32_t seed = 0;
    double level = 1.0; // gain of the whole mix
    std::vector<SynthLayer> layers;
    bool hasComposition = false;
    SynthComposition composition;
};

// Reads a description from JSON text; false with the error naming `shown` (the file) and the
// field ("layers[1].wave") for anything missing, unknown, of the wrong type or out of range.
bool ReadSoundDescription(const char* text, size_t size, const std::string& shown, SoundDescription& description,
                          std::string& error);
