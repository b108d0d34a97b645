// The sound synthesizer and its descriptions: what a description says is what renders (pitch,
// envelope, filters, glides, repeats, composed notes), one description always renders the same
// bytes, descriptions with faults are refused naming their file and field, and the music
// survives its IMA ADPCM bank.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include "DataBuilder/GameContent.h"
#include "DataBuilder/MusicComposition.h"
#include "DataBuilder/SampleBankWriter.h"
#include "DataBuilder/SoundContent.h"
#include "DataBuilder/SoundDescription.h"
#include "DataBuilder/SoundSynthesizer.h"
#include "DataBuilder/SynthEnvelope.h"
#include "Platform/AudioKit/SampleBankCodec.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
// Reads a description that is meant to be valid. A refusal marks the test as failed and prints the
// reader's message, but does not stop it, so the caller still receives whatever was filled in.
SoundDescription SynthTestRead(const std::string& text)
{
    SoundDescription description;
    std::string error;
    EXPECT_TRUE(ReadSoundDescription(text.data(), text.size(), "test.json", description, error)) << error;
    return description;
}

std::vector<int16_t> SynthTestRender(const std::string& text)
{
    return RenderSoundDescription(SynthTestRead(text));
}

// Root mean square of the samples, 0 for an empty span. The sum is a double because two full-scale
// squares, about 2^30 each, already reach the limit of a 32-bit int.
double SynthTestRms(const int16_t* samples, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
}

// Upward zero crossings in [first, first + count): about the frequency times the span's seconds.
int SynthTestRisingCrossings(const std::vector<int16_t>& samples, size_t first, size_t count)
{
    // Compares neighbours inside the span, so a wave that starts at zero on its first sample does
    // not count that as a crossing. Zero belongs to the upper side, which makes a negative sample
    // followed by 0 one crossing.
    int crossings = 0;
    for (size_t i = first + 1; i < first + count && i < samples.size(); ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0 ? 1 : 0;
    return crossings;
}

// Lists the descriptions directly inside the audio content folder. Directory order is unspecified,
// so the list is sorted to give the tests the same order on each run.
std::vector<std::filesystem::path> SynthTestContentDescriptions()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(GetDefaultContentFolder() + "/Audio"))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

SoundDescription SynthTestReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A file that cannot be opened yields an empty text, which goes to the reader
    // like any other.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SoundDescription description;
    std::string error;
    EXPECT_TRUE(ReadSoundDescription(text.data(), text.size(), file.string(), description, error)) << error;
    return description;
}
} // namespace

TEST(SoundSynthesizer, ATonePlaysItsFrequencyAtItsLevel)
{
    // 441 Hz at 44100 Hz: 100 samples a period, so the peak and the crossings are exact.
    const std::vector<int16_t> sine = SynthTestRender(
        R"({"rate": 44100, "length": 0.1, "codec": "pcm16", "seed": 1,
            "layers": [{"wave": "sine", "frequency": 441, "level": 0.5}]})");
    ASSERT_EQ(4410u, sine.size());
    EXPECT_EQ(0, sine[0]);
    EXPECT_NEAR(16384, sine[25], 1) << "a quarter period in: the level, 0.5 of full scale";
    EXPECT_NEAR(-16384, sine[75], 1);
    // 0.1 s holds 44.1 periods. The crossings fall at samples 100, 200 and so on up to 4400, which
    // makes 44; the zero at sample 0 is not one.
    EXPECT_EQ(44, SynthTestRisingCrossings(sine, 0, sine.size()));
    // A sine's RMS is its peak divided by the square root of 2, here about 11585. The last tenth
    // of a period is incomplete, hence the small tolerance.
    EXPECT_NEAR(0.5 * 32767 / std::sqrt(2.0), SynthTestRms(sine.data(), sine.size()), 20.0);

    // The other waves at the same pitch and level: a square holds its level, a saw and a triangle
    // spread theirs (RMS of 1/sqrt(3) of the peak).
    const struct
    {
        // Expected RMS as a fraction of the peak: about 16384 for the square and 9459 for the
        // other two. A wrong shape at the right pitch would pass the crossing count but miss
        // these.
        const char* wave;
        double rms;
    } waves[] = {{"square", 1.0}, {"saw", 1.0 / std::sqrt(3.0)}, {"triangle", 1.0 / std::sqrt(3.0)}};
    for (const auto& w : waves)
    {
        const std::vector<int16_t> samples = SynthTestRender(
            std::string(R"({"rate": 44100, "length": 0.1, "codec": "pcm16", "seed": 1, "layers": [{"wave": ")") +
            w.wave + R"(", "frequency": 441, "level": 0.5}]})");
        EXPECT_NEAR(0.5 * 32767 * w.rms, SynthTestRms(samples.data(), samples.size()), 150.0) << w.wave;
        // These waves need not begin on an upward crossing at sample 0 as the sine does, so the
        // count may differ by one.
        EXPECT_NEAR(44, SynthTestRisingCrossings(samples, 0, samples.size()), 1) << w.wave;
    }
}

// Checks the gain function at chosen times first, then the same behaviour in rendered samples. The
// arguments are the shape, the time since the layer began and the layer's length.
TEST(SoundSynthesizer, EnvelopesRiseHoldFallAndFadeOut)
{
    SynthEnvelopeShape shape;
    shape.attack = 0.1;
    shape.hold = 0.1;
    shape.decay = 0.5;
    shape.release = 0.2;
    EXPECT_DOUBLE_EQ(0.5, SynthEnvelopeGain(shape, 0.05, 2.0)) << "half way up the rise";
    EXPECT_DOUBLE_EQ(1.0, SynthEnvelopeGain(shape, 0.15, 2.0)) << "held";
    // The fall starts after rise and hold, at 0.2 s, and decay is its time constant: at 0.7 s the
    // gain is e^-1, about 0.37.
    EXPECT_NEAR(std::exp(-1.0), SynthEnvelopeGain(shape, 0.7, 2.0), 1e-12) << "one time constant into the fall";
    // The fade covers the last 0.2 s, from 1.8 to 2.0, and multiplies the fall instead of
    // replacing it. At 1.9 s the fall has run for 1.7 s, giving e^-3.4, about 0.033, and the fade
    // halves that.
    EXPECT_NEAR(std::exp(-1.7 / 0.5) * 0.5, SynthEnvelopeGain(shape, 1.9, 2.0), 1e-12) << "half way through the fade";
    EXPECT_EQ(0.0, SynthEnvelopeGain(shape, 2.0, 2.0)) << "silent at the end";
    EXPECT_EQ(0.0, SynthEnvelopeGain(shape, -0.01, 2.0));
    // A shape left at its defaults must not introduce a rise from zero, or layers without an
    // envelope would lose their first samples.
    EXPECT_EQ(1.0, SynthEnvelopeGain(SynthEnvelopeShape{}, 0.0, 1.0)) << "no envelope: full level at once";

    // In a render: a layer sounds only over its own span, and fades to nothing at its end.
    const std::vector<int16_t> samples = SynthTestRender(
        R"({"rate": 10000, "length": 1.0, "codec": "pcm16", "seed": 1,
            "layers": [{"wave": "square", "frequency": 100, "level": 0.5, "start": 0.2, "length": 0.5,
                        "envelope": {"release": 0.1}}]})");
    ASSERT_EQ(10000u, samples.size());
    // The layer starts at 0.2 s, which is sample 2000 at this rate, so the 2000 samples before it
    // must be exactly zero.
    EXPECT_EQ(0.0, SynthTestRms(samples.data(), 2000)) << "before its start";
    EXPECT_EQ(16384, std::abs(samples[2001]));
    // The layer ends at sample 7000 and its fade takes the last 1000 samples. Five samples before
    // the end the gain is 0.005, which leaves about 82 of 16384.
    EXPECT_LT(std::abs(samples[6995]), 100) << "faded out at its end";
    EXPECT_EQ(0.0, SynthTestRms(samples.data() + 7000, 3000)) << "after its end";
}

// Measures pitch by counting crossings in windows of a tenth of a second, so each count is about a
// tenth of the frequency in hertz. The glide multiplies the pitch by 4 over 2 s: 200 * 4^(t / 2).
TEST(SoundSynthesizer, AGlideEndsAtItsEndFrequency)
{
    const std::vector<int16_t> samples = SynthTestRender(
        R"({"rate": 22050, "length": 2.0, "codec": "pcm16", "seed": 1,
            "layers": [{"wave": "sine", "frequency": 200, "frequencyEnd": 800, "level": 0.5}]})");
    // Exponential: about 207 Hz over the first tenth of a second, 773 over the last (a linear
    // glide would give 215 and 785).
    EXPECT_NEAR(21, SynthTestRisingCrossings(samples, 0, 2205), 1);
    // The window is the last 2205 samples, where the average pitch of 773 Hz gives about 77
    // crossings.
    EXPECT_NEAR(77, SynthTestRisingCrossings(samples, samples.size() - 2205, 2205), 1);
    // Half way (1 s) the pitch is the geometric middle, 400 Hz.
    EXPECT_NEAR(40, SynthTestRisingCrossings(samples, 22050 - 1102, 2205), 2);
}

TEST(SoundSynthesizer, FiltersShapeNoiseAndTheSeedChoosesIt)
{
    auto render = [](const char* wave, int seed, const char* more) {
        char text[512];
        // Further layer fields in `more` must begin with a comma, as they are placed right behind
        // the level. The text has to fit the 512 characters, or it is cut off and no longer valid
        // JSON.
        snprintf(text, sizeof(text),
                 R"({"rate": 22050, "length": 0.5, "codec": "pcm16", "seed": %d,
                     "layers": [{"wave": "%s", "level": 0.5 %s}]})",
                 seed, wave, more);
        const std::vector<int16_t> samples = SynthTestRender(text);
        return samples;
    };
    // Leaves out the first 2205 samples, 0.1 s of the 0.5 s, and measures the rest.
    auto rms = [](const std::vector<int16_t>& samples) {
        // Past the filters' first moments.
        return SynthTestRms(samples.data() + 2205, samples.size() - 2205);
    };
    const std::vector<int16_t> white = render("noise", 7, "");
    const double whiteRms = rms(white);
    // Values spread evenly between minus and plus the peak have an RMS of the peak divided by the
    // square root of 3, about 9459 here. The tolerance is for the finite number of random samples.
    EXPECT_NEAR(0.5 * 32767 / std::sqrt(3.0), whiteRms, 300.0) << "uniform noise at the level";
    // Noise at this rate reaches up to 11025 Hz, so a cut-off of 200 Hz keeps about 2 percent of
    // its power, or some 13 percent of its RMS. The limit of 0.3 leaves room for a filter with a
    // gentle slope.
    EXPECT_LT(rms(render("noise", 7, R"(, "lowPass": 200)")), 0.3 * whiteRms) << "a low cut-off keeps little of white noise";
    // The unfiltered tones serve as references, so the checks below compare each filtered tone
    // with its own pitch and depend on the filter's effect alone. The stopped tones lie a factor
    // of 30 beyond the cut-off, the passed ones a factor of 50 or more inside it.
    const double low = rms(render("sine", 7, R"(, "frequency": 100)"));
    const double high = rms(render("sine", 7, R"(, "frequency": 6000)"));
    EXPECT_LT(rms(render("sine", 7, R"(, "frequency": 100, "highPass": 3000)")), 0.1 * low) << "a high-pass stops a low tone";
    EXPECT_GT(rms(render("sine", 7, R"(, "frequency": 6000, "highPass": 100)")), 0.9 * high) << "and passes a high one";
    EXPECT_LT(rms(render("sine", 7, R"(, "frequency": 6000, "lowPass": 200)")), 0.1 * high) << "a low-pass stops a high tone";
    EXPECT_GT(rms(render("sine", 7, R"(, "frequency": 100, "lowPass": 5000)")), 0.9 * low) << "and passes a low one";

    EXPECT_EQ(white, render("noise", 7, "")) << "one seed, one noise";
    EXPECT_NE(white, render("noise", 8, "")) << "another seed, other noise";
}

// Three copies of one short layer, each moved by a random amount drawn from the seed. The test
// bounds where the copies may lie, then shows that they were moved and that the movement repeats
// with the seed.
TEST(SoundSynthesizer, RepeatsSoundAtTheirTimesAndJitterStaysWithinItsBound)
{
    const std::string text = R"({"rate": 10000, "length": 1.0, "codec": "pcm16", "seed": 3,
            "layers": [{"wave": "square", "frequency": 500, "level": 0.5, "length": 0.05,
                        "repeat": {"count": 3, "every": 0.3, "jitter": 0.02}}]})";
    const std::vector<int16_t> samples = SynthTestRender(text);
    // Each copy starts within 0.02 s of 0 s, 0.3 s and 0.6 s and lasts 0.05 s; nothing sounds
    // after 0.67 s nor between the copies' windows.
    std::vector<bool> sounding(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        sounding[i] = samples[i] != 0;
    for (double at : {0.0, 0.3, 0.6})
    {
        int heard = 0;
        // The window runs from the earliest start to the latest end: 0.02 s early, and 0.02 + 0.05
        // s late. The first copy has no room before 0, and a negative time would not convert to an
        // unsigned index, so its window starts at 0.
        for (size_t i = static_cast<size_t>((at > 0.0 ? at - 0.02 : 0.0) * 10000);
             i < static_cast<size_t>((at + 0.07) * 10000); ++i)
            heard += sounding[i] ? 1 : 0;
        // A copy of 0.05 s is 500 samples at this rate; 450 allows for samples that are zero or
        // fall outside the window by rounding.
        EXPECT_GE(heard, 450) << "the copy at " << at << " s sounds for its 0.05 s";
    }
    // The first copy has ended by sample 700 at the latest and the second cannot start before
    // 2800, so this stretch must be silent.
    for (size_t i = 900; i < 2800; ++i)
        ASSERT_FALSE(sounding[i]) << i;
    for (size_t i = 6700; i < samples.size(); ++i)
        ASSERT_FALSE(sounding[i]) << i;
    // The jitter moved the copies: they are not exactly 0.3 s apart.
    size_t second = 2800, third = 5800;
    while (!sounding[second])
        ++second;
    while (!sounding[third])
        ++third;
    EXPECT_NE(third - second, 3000u) << "the seeded jitter moves the copies";
    EXPECT_EQ(samples, SynthTestRender(text));
}

// Uses one voice of each kind and relies on the notes coming out voice by voice, in the order the
// voices are listed. With 4 bars that puts the root voice at 0 to 7, the arpeggio at 8 to 31 and
// the melody from 32 on.
TEST(SoundSynthesizer, ACompositionPlaysItsChordsNotesFromTheScale)
{
    SynthComposition composition;
    // Scale entries are semitones above this 100 Hz root, and chords are named by the scale degree
    // they are built on: 0 is the root itself, 3 is the degree 5 semitones up.
    composition.root = 100.0;
    composition.scale = {0, 2, 4, 5, 7, 9, 11};
    composition.chords = {0, 3};
    composition.barLength = 1.0;
    composition.bars = 4;
    SynthVoice root;
    root.role = SynthVoiceRole::kRoot;
    root.notesPerBar = 2;
    SynthVoice arpeggio;
    arpeggio.role = SynthVoiceRole::kArpeggio;
    arpeggio.notesPerBar = 6;
    arpeggio.octave = 1;
    SynthVoice melody;
    melody.role = SynthVoiceRole::kMelody;
    melody.notesPerBar = 8;
    melody.octave = 2;
    melody.rest = 0.25;
    composition.voices = {root, arpeggio, melody};

    EXPECT_DOUBLE_EQ(100.0, MusicDegreeFrequency(composition, 0, 0));
    EXPECT_NEAR(100.0 * std::pow(2.0, 7 / 12.0), MusicDegreeFrequency(composition, 4, 0), 1e-9);
    // Seven degrees make an octave here, so degree 8 is degree 1 an octave higher: 2 semitones
    // above 200 Hz, about 224.5 Hz.
    EXPECT_NEAR(200.0 * std::pow(2.0, 2 / 12.0), MusicDegreeFrequency(composition, 8, 0), 1e-9) << "past the scale: an octave up";
    // Negative degrees count down from the top of the scale: -1 is the last degree, 11 semitones,
    // taken from 50 Hz, about 94.4 Hz. A plain remainder would give a negative index instead.
    EXPECT_NEAR(50.0 * std::pow(2.0, 11 / 12.0), MusicDegreeFrequency(composition, -1, 0), 1e-9) << "below: an octave down";

    const std::vector<SynthLayer> notes = ComposeMusicNotes(composition, 42);
    // The root voice: two notes a bar on the bar's chord root, chords taken in turn.
    ASSERT_GE(notes.size(), 8u + 24u);
    const double fourth = MusicDegreeFrequency(composition, 3, 0);
    // Two chords over four bars repeat as 0, 3, 0, 3, and each bar has two root notes half a
    // second long.
    const double roots[] = {100.0, 100.0, fourth, fourth, 100.0, 100.0, fourth, fourth};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(roots[i], notes[static_cast<size_t>(i)].frequency, 1e-9) << i;
        EXPECT_DOUBLE_EQ(0.5 * i, notes[static_cast<size_t>(i)].start) << i;
        EXPECT_DOUBLE_EQ(0.5, notes[static_cast<size_t>(i)].length) << i;
    }
    // The arpeggio: up and down the first chord's root, third, fifth and octave.
    const int walk[] = {0, 2, 4, 7, 4, 2};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(MusicDegreeFrequency(composition, walk[k], 1), notes[8u + static_cast<size_t>(k)].frequency, 1e-9) << k;
    // The melody: every note a scale tone (two octaves up), some steps left out.
    std::set<long> scaleTones;
    // Frequencies are stored as whole thousandths of a hertz so that a set lookup does not depend
    // on the last bits of a double. The range spans four octaves, from one below the voice's own
    // octave to the end of the third.
    for (int degree = -7; degree < 21; ++degree)
        scaleTones.insert(std::lround(MusicDegreeFrequency(composition, degree, 2) * 1000.0));
    // The melody has 8 steps in each of 4 bars, 32 at most. With a rest chance of a quarter about
    // 24 notes are expected, and the limits below leave a wide margin for the seed.
    const size_t melodyNotes = notes.size() - 32;
    EXPECT_LT(melodyNotes, 32u) << "rests leave notes out";
    EXPECT_GT(melodyNotes, 12u);
    for (size_t i = 32; i < notes.size(); ++i)
        EXPECT_TRUE(scaleTones.count(std::lround(notes[i].frequency * 1000.0))) << notes[i].frequency;

    const std::vector<SynthLayer> again = ComposeMusicNotes(composition, 42);
    const std::vector<SynthLayer> other = ComposeMusicNotes(composition, 43);
    ASSERT_EQ(notes.size(), again.size());
    // Another seed may leave out other steps, so a different number of notes already counts as a
    // different tune. The comparison with `other` checks its length before indexing; `again` was
    // shown to be as long as `notes`.
    bool same = true, differs = other.size() != notes.size();
    for (size_t i = 0; i < notes.size(); ++i)
    {
        same = same && notes[i].frequency == again[i].frequency && notes[i].start == again[i].start;
        differs = differs || (i < other.size() && (notes[i].frequency != other[i].frequency || notes[i].start != other[i].start));
    }
    EXPECT_TRUE(same) << "one seed, one tune";
    EXPECT_TRUE(differs) << "another seed, another tune";
}

TEST(SoundSynthesizer, EveryShippedDescriptionRendersTheSameBytesTwice)
{
    const std::vector<std::filesystem::path> files = SynthTestContentDescriptions();
    // An empty or misplaced content folder would otherwise let the loop below pass without
    // rendering anything.
    ASSERT_GE(files.size(), 10u);
    for (const std::filesystem::path& file : files)
    {
        const SoundDescription description = SynthTestReadFile(file);
        const std::vector<int16_t> first = RenderSoundDescription(description);
        // The length is rounded to the nearest sample, not cut off, so a product just below a
        // whole number does not lose one.
        ASSERT_EQ(static_cast<size_t>(std::llround(description.length * description.rate)), first.size()) << file;
        EXPECT_EQ(first, RenderSoundDescription(description)) << file;
        int peak = 0;
        for (int16_t sample : first)
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        EXPECT_GT(peak, 3000) << file << " is heard";
        EXPECT_LT(peak, 32767) << file << " does not clip";
    }
}

// Each case makes one change to a description that is otherwise accepted, then looks for the file
// name and the faulty field in the message. Changing a message's wording in the reader means
// changing it here too.
TEST(SoundSynthesizer, DescriptionsWithFaultsAreRefusedNamingTheirField)
{
    const std::string good = R"({"rate": 22050, "length": 0.1, "codec": "pcm16", "seed": 1,
        "layers": [{"wave": "sine", "frequency": 440, "level": 0.5, "envelope": {"attack": 0.01}}]})";
    // Replaces the first occurrence only, so the searched text must be one that meets the intended
    // field first. A text that is not found fails the test, since the case would otherwise check
    // the unaltered description.
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string composed = R"({"rate": 22050, "length": 1, "codec": "adpcm", "seed": 1,
        "composition": {"root": 110, "scale": [0, 3, 7], "chords": [0, 1], "barLength": 0.5, "bars": 2,
                        "voices": [{"role": "melody", "notesPerBar": 4, "wave": "sine", "level": 0.2}]}})";
    // The same for the composed description. If the text is not found, replace throws
    // std::out_of_range and the test fails that way.
    auto composedWith = [&composed](const std::string& from, const std::string& to) {
        std::string text = composed;
        return text.replace(text.find(from), from.size(), to);
    };
    // The expected texts are fragments that carry the field's full path and, where there is one,
    // the limit worked out from the rest: 11025 is half of the 22050 rate, and "0 to 2" comes from
    // a scale of three notes.
    const struct
    {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"unknown waveform", replaced("\"sine\"", "\"sqare\""), R"("layers[0].wave" names an unknown waveform "sqare")"},
        {"negative length", replaced("\"length\": 0.1", "\"length\": -1"), R"("length" is -1, outside)"},
        {"negative layer length", replaced("\"level\": 0.5", "\"level\": 0.5, \"length\": -0.5"), R"("layers[0].length" is -0.5)"},
        {"missing rate", replaced("\"rate\": 22050,", ""), R"("rate" is missing)"},
        {"missing seed", replaced("\"seed\": 1,", ""), R"("seed" is missing)"},
        {"missing frequency", replaced("\"frequency\": 440,", ""), R"("layers[0].frequency" is missing)"},
        {"missing layers", R"({"rate": 22050, "length": 0.1, "codec": "pcm16", "seed": 1})", R"("layers" is missing)"},
        {"a misspelt top field", replaced("\"layers\"", "\"layer\""), R"("layer" is not a field of this description)"},
        {"no layers", replaced(R"([{"wave": "sine", "frequency": 440, "level": 0.5, "envelope": {"attack": 0.01}}])", "[]"),
         R"("layers" holds 0 elements)"},
        {"unknown codec", replaced("\"pcm16\"", "\"mp3\""), R"("codec" names an unknown codec "mp3")"},
        {"a string for a number", replaced("440", "\"440\""), R"("layers[0].frequency" is not a number)"},
        {"a fraction for a count", replaced("22050", "22050.5"), R"("rate" is not a whole number)"},
        {"above half the rate", replaced("440", "12000"), R"("layers[0].frequency" is 12000, outside 1 to 11025)"},
        {"a misspelt field", replaced("\"attack\"", "\"atack\""), R"("layers[0].envelope.atack" is not a field)"},
        {"an envelope that is no object", replaced(R"({"attack": 0.01})", "0.01"), R"("layers[0].envelope" is not an object)"},
        {"a pitch for noise", replaced("\"sine\"", "\"noise\""), R"("layers[0].frequency" is given for noise)"},
        {"a level too high", replaced("0.5", "1e9"), R"("layers[0].level" is 1e+09)"},
        {"not JSON", good.substr(0, 40), "is not JSON"},
        {"not an object", "[1, 2]", "'test.json' does not hold an object"},
        {"a chord off the scale", composedWith("[0, 1]", "[0, 3]"), R"("composition.chords[1]" is not a whole number from 0 to 2)"},
        {"a scale that falls", composedWith("[0, 3, 7]", "[0, 7, 3]"), R"("composition.scale[2]" does not rise)"},
        {"an unknown role", composedWith("\"melody\"", "\"solo\""), R"("composition.voices[0].role" names an unknown voice role "solo")"},
        {"noise playing notes", composedWith("\"wave\": \"sine\"", "\"wave\": \"noise\""), R"("composition.voices[0].wave" is noise)"},
        {"no bars", composedWith("\"bars\": 2", "\"bars\": 0"), R"("composition.bars" is 0, outside 1 to 64)"},
        {"too long", replaced("\"length\": 0.1", "\"length\": 1e300"), R"("length" is 1e+300, outside 0.001 to 60)"},
    };
    for (const auto& c : cases)
    {
        SoundDescription description;
        std::string error;
        EXPECT_FALSE(ReadSoundDescription(c.text.data(), c.text.size(), "test.json", description, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find("'test.json'")) << c.what << ": " << error;
        EXPECT_NE(std::string::npos, error.find(c.says)) << c.what << ": " << error;
    }
    // The unaltered texts must still be read, which shows that the refusals above come from the
    // changes and not from the base descriptions.
    SynthTestRead(good);
    SynthTestRead(composed);
}

// Takes the music the whole way: rendered, encoded, written as a bank, opened by the kit and
// compared with the render. An encoder and decoder that disagree on step sizes, block layout or
// padding would show up as error here.
TEST(SoundSynthesizer, TheMusicDecodesFromItsImaAdpcmBankNearTheRenderedSamples)
{
    const SoundDescription music = SynthTestReadFile(GetDefaultContentFolder() + "/Audio/music.json");
    ASSERT_EQ(SynthCodec::kImaAdpcm, music.codec);
    const std::vector<int16_t> rendered = RenderSoundDescription(music);
    uint32_t codec = 0;
    SampleBankToWrite bank;
    bank.samples.resize(1);
    ASSERT_TRUE(RenderSoundDescriptionAsSample(music, "music", codec, bank.samples[0]));
    EXPECT_EQ(uint32_t(FMOD_SOUND_FORMAT_IMAADPCM), codec);
    // The codec belongs to the bank, not to the sample, so the value reported by the rendering
    // call has to be copied over before the bank is written.
    bank.codec = codec;
    // Bytes are compared with samples: 16-bit data would take two bytes for each, four bits take
    // half a byte plus the block headers, so the encoded size must stay below the sample count.
    EXPECT_LT(bank.samples[0].data.size(), rendered.size()) << "four bits a sample, not sixteen";
    const std::vector<uint8_t> bytes = WriteSampleBank(bank);

    audiokit_test::ManualKit kit;
    ASSERT_EQ(FMOD_OK, kit.system->registerCodec(FMOD::SampleBankCodecDescription(), nullptr, 0));
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(bytes.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY, &info, &sound));
    FMOD::Sound* sub = nullptr;
    ASSERT_EQ(FMOD_OK, sound->getSubSound(0, &sub));
    unsigned int length = 0;
    sub->getLength(&length, FMOD_TIMEUNIT_PCM);
    // Also protects the comparison below, which walks both buffers by the rendered count.
    ASSERT_EQ(rendered.size(), length) << "the bank keeps the rendered length, not the padded blocks'";
    void* data = nullptr;
    void* wrapped = nullptr;
    unsigned int locked = 0, wrappedBytes = 0;
    // The range is given in bytes, two for each decoded sample. The whole range must come back in
    // the first part, because the comparison reads through that one pointer.
    ASSERT_EQ(FMOD_OK, sub->lock(0, length * 2, &data, &wrapped, &locked, &wrappedBytes));
    ASSERT_EQ(length * 2, locked);
    const int16_t* decoded = static_cast<const int16_t*>(data);
    // The error against the rendered samples, with the decoded ones moved by `shift`.
    auto error = [&](size_t shift) {
        std::vector<int16_t> difference(rendered.size() - shift);
        for (size_t i = 0; i < difference.size(); ++i)
            difference[i] = static_cast<int16_t>(std::clamp(decoded[i + shift] - rendered[i], -32768, 32767));
        return SynthTestRms(difference.data(), difference.size());
    };
    const double level = SynthTestRms(rendered.data(), rendered.size());
    // Music that is almost silent would make the relative limits below meaningless.
    EXPECT_GT(level, 1000.0);
    EXPECT_LT(error(0), 0.07 * level) << "the decoded music is the rendered music, about 23 dB under it";
    // A decoder that drops or repeats one sample would match better when shifted. In place, the
    // error has to be less than half of that one sample off.
    EXPECT_LT(error(0), 0.5 * error(1)) << "in place, not a sample late";
    // The locked memory is given back before the release, and after the last use of `decoded`,
    // which points into it.
    sub->unlock(data, wrapped, locked, wrappedBytes);
    sound->release();
}
