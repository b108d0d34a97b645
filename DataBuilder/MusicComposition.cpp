/*
 * Turns a composition's voices into a flat list of notes, each with a start, a length and a
 * frequency. Pitches are chosen as scale degrees around the bar's chord and become Hz only at the
 * end, through MusicDegreeFrequency. One generator, seeded once, serves the voices in turn, so
 * their order decides what each one draws.
 */
#include "DataBuilder/MusicComposition.h"
#include <cmath>
#include "Runtime/Math/Random.h"

double MusicDegreeFrequency(const SynthComposition& composition, int degree, int octave)
{
    const int count = static_cast<int>(composition.scale.size());
    if (count == 0)
        return composition.root;
    // The division rounds down rather than toward zero, which keeps the scale index below in range
    // for negative degrees: with 7 notes, degree -1 gives octave -1 and scale note 6.
    const int octaves = degree >= 0 ? degree / count : -((-degree + count - 1) / count);
    const int semitones = composition.scale[static_cast<size_t>(degree - octaves * count)] + 12 * (octaves + octave);
    return composition.root * std::pow(2.0, semitones / 12.0);
}

std::vector<SynthLayer> ComposeMusicNotes(const SynthComposition& composition, uint32_t seed)
{
    std::vector<SynthLayer> notes;
    if (composition.scale.empty() || composition.chords.empty())
        return notes;
    const int degrees = static_cast<int>(composition.scale.size());
    // Up and down the chord: its root, third, fifth and octave.
    static const int kArpeggio[] = {0, 1, 2, 3, 2, 1};
    // Half the entries stay on the chord tone; the others go one scale degree below or above it.
    static const int kNeighbour[] = {-1, 0, 0, 1};
    Rand random(seed);
    for (const SynthVoice& voice : composition.voices)
    {
        const double step = composition.barLength / voice.notesPerBar;
        for (int bar = 0; bar < composition.bars; ++bar)
        {
            const int chord = composition.chords[static_cast<size_t>(bar) % composition.chords.size()];
            const int tones[] = {chord, chord + 2, chord + 4, chord + degrees};
            for (int k = 0; k < voice.notesPerBar; ++k)
            {
                // Every note draws the same numbers whether it sounds or not, so that one voice's
                // rests leave the others' choices alone.
                const bool rests = random.GetFloat() < voice.rest;
                // Picks the root, third or fifth. Both draws rely on RangeInt leaving out its
                // upper bound, since index 4 would overrun kNeighbour.
                const int pick = random.RangeInt(0, 3);
                const int neighbour = kNeighbour[random.RangeInt(0, 4)];
                if (rests)
                    continue;
                int degree = chord;
                if (voice.role == SynthVoiceRole::kArpeggio)
                    degree = tones[kArpeggio[k % 6]];
                else if (voice.role == SynthVoiceRole::kMelody)
                    degree = tones[pick] + neighbour;
                SynthLayer note;
                note.timbre = voice.timbre;
                note.start = bar * composition.barLength + k * step;
                note.length = step * voice.noteLength;
                note.frequency = MusicDegreeFrequency(composition, degree, voice.octave);
                notes.push_back(note);
            }
        }
    }
    return notes;
}
