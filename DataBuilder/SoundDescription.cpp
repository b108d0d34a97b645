/*
 * Parses JSON text and copies it field by field into the description, checking values against
 * their ranges on the way. The order matters: rate and length are read first because they bound
 * the filters, pitches and start times that follow, and the scale is read before the chords that
 * index it. The checks are chained so that the first failure ends the reading, with the shared
 * field reader reporting the field at fault. Layers and voices go through one function for the
 * fields of their timbre.
 */
#include "DataBuilder/SoundDescription.h"
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include "DataBuilder/JsonFieldReader.h"
#include "Platform/Foundation/RapidJson.h"

namespace
{
typedef rapidjson::Value SoundJson;

// Bounds that keep a description to a short piece: what the synthesizer renders stays small.
constexpr double kSoundLongest = 60.0;
constexpr int kSoundLowestRate = 8000;
// Together with the longest length this bounds the mix: 60 s * 48000 Hz = 2,880,000 samples.
constexpr int kSoundHighestRate = 48000;
constexpr size_t kSoundMostLayers = 64;
constexpr int kSoundMostRepeats = 256;
// Copies of layers in all: each renders up to the whole length, so this bounds the work.
constexpr int kSoundMostSoundings = 512;
constexpr int kSoundMostBars = 64;
// At most 8 voices * 64 bars * 32 notes = 16384 note steps in a composition; these do not count
// towards the 512 soundings.
constexpr int kSoundMostNotesPerBar = 32;
constexpr size_t kSoundMostVoices = 8;
constexpr size_t kSoundMostDegrees = 24;
constexpr double kSoundHighestLevel = 4.0;

// Reads only the fields that layers and voices have in common. The caller must already have
// checked that object is an object and that its keys are known, since each caller allows different
// ones.
bool ReadSoundTimbre(JsonFieldReader& read, const SoundJson& object, const std::string& at, int rate,
                     SynthTimbre& timbre)
{
    int wave = 0;
    // Half the sample rate, the highest frequency it can carry: 11025 Hz at a rate of 22050.
    const double nyquist = rate / 2.0;
    if (!read.Choice(object, at, "wave", true, {"sine", "square", "saw", "triangle", "noise"}, "waveform", wave) ||
        !read.Number(object, at, "level", true, 0.0, kSoundHighestLevel, timbre.level) ||
        !read.Number(object, at, "lowPass", false, 1.0, nyquist, timbre.lowPass) ||
        !read.Number(object, at, "highPass", false, 1.0, nyquist, timbre.highPass))
        return false;
    // The position in the list of names becomes the enum value, so the names must keep SynthWave's
    // order: "saw" is 2, kSaw. Voice roles are cast the same way.
    timbre.wave = static_cast<SynthWave>(wave);
    const auto envelope = object.FindMember("envelope");
    // Leaving the envelope out keeps the shape's defaults, all zero.
    if (envelope == object.MemberEnd())
        return true;
    const std::string here = JsonFieldReader::Join(at, "envelope");
    SynthEnvelopeShape& shape = timbre.envelope;
    return read.Object(envelope->value, here) &&
           read.OnlyKnown(envelope->value, here, {"attack", "hold", "decay", "release"}) &&
           read.Number(envelope->value, here, "attack", false, 0.0, kSoundLongest, shape.attack) &&
           read.Number(envelope->value, here, "hold", false, 0.0, kSoundLongest, shape.hold) &&
           read.Number(envelope->value, here, "decay", false, 0.0, kSoundLongest, shape.decay) &&
           read.Number(envelope->value, here, "release", false, 0.0, kSoundLongest, shape.release);
}

bool ReadSoundLayer(JsonFieldReader& read, const SoundJson& object, const std::string& at,
                    const SoundDescription& description, SynthLayer& layer)
{
    // A start may not lie beyond the sound's length, but a layer's length may reach past the end;
    // the synthesizer cuts the excess. A length left out stays negative, which there means up to
    // the end.
    if (!read.Object(object, at) ||
        !read.OnlyKnown(object, at,
                        {"wave", "level", "envelope", "lowPass", "highPass", "start", "length", "frequency",
                         "frequencyEnd", "repeat"}) ||
        !ReadSoundTimbre(read, object, at, description.rate, layer.timbre) ||
        !read.Number(object, at, "start", false, 0.0, description.length, layer.start) ||
        !read.Number(object, at, "length", false, 0.0, kSoundLongest, layer.length))
        return false;
    const double nyquist = description.rate / 2.0;
    // Known only now that the timbre has been read. A tone must give its frequency; noise must
    // not.
    const bool tone = layer.timbre.wave != SynthWave::kNoise;
    if (!read.Number(object, at, "frequency", tone, 1.0, nyquist, layer.frequency) ||
        !read.Number(object, at, "frequencyEnd", false, 1.0, nyquist, layer.frequencyEnd))
        return false;
    // Noise with a valid pitch is refused rather than the pitch being silently ignored; with both
    // fields present the message names "frequency".
    if (!tone && (object.HasMember("frequency") || object.HasMember("frequencyEnd")))
        return read.Fail(JsonFieldReader::Join(at, object.HasMember("frequency") ? "frequency" : "frequencyEnd"),
                         "is given for noise, which has no pitch");
    const auto repeat = object.FindMember("repeat");
    if (repeat == object.MemberEnd())
        return true;
    const std::string here = JsonFieldReader::Join(at, "repeat");
    // The count includes the first sounding: 3 every 0.5 s sound at start, start + 0.5 and start +
    // 1.0 before jitter.
    return read.Object(repeat->value, here) && read.OnlyKnown(repeat->value, here, {"count", "every", "jitter"}) &&
           read.Integer(repeat->value, here, "count", true, 1, kSoundMostRepeats, layer.repeatCount) &&
           read.Number(repeat->value, here, "every", true, 0.0, kSoundLongest, layer.repeatEvery) &&
           read.Number(repeat->value, here, "jitter", false, 0.0, kSoundLongest, layer.repeatJitter);
}

// Serves both the scale and the chords, with low and high as inclusive bounds. Values are
// appended, so out must come in empty.
bool ReadSoundDegrees(JsonFieldReader& read, const SoundJson& object, const std::string& at, const char* name,
                      int low, int high, std::vector<int>& out)
{
    const SoundJson* array = nullptr;
    if (!read.Array(object, at, name, true, kSoundMostDegrees, array))
        return false;
    for (rapidjson::SizeType i = 0; i < array->Size(); ++i)
    {
        const SoundJson& value = (*array)[i];
        const std::string here = JsonFieldReader::Element(at, name, i);
        // IsInt comes first because GetInt requires an integer value; a number written 2.0 is held
        // as a double and refused.
        if (!value.IsInt() || value.GetInt() < low || value.GetInt() > high)
            return read.Fail(here, "is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        out.push_back(value.GetInt());
    }
    return true;
}

bool ReadSoundComposition(JsonFieldReader& read, const SoundJson& object, const SoundDescription& description,
                          SynthComposition& composition)
{
    const std::string at = "composition";
    if (!read.Object(object, at) ||
        !read.OnlyKnown(object, at, {"root", "scale", "chords", "barLength", "bars", "voices"}) ||
        !read.Number(object, at, "root", true, 20.0, description.rate / 2.0, composition.root) ||
        !ReadSoundDegrees(read, object, at, "scale", 0, 11, composition.scale))
        return false;
    // Strictly rising, so repeats are refused too: 0, 4, 4 fails at scale[2].
    for (size_t i = 1; i < composition.scale.size(); ++i)
        if (composition.scale[i] <= composition.scale[i - 1])
            return read.Fail(JsonFieldReader::Element(at, "scale", static_cast<rapidjson::SizeType>(i)),
                             "does not rise above the degree before it");
    // Chords are indices into the scale, not semitones: a scale of 7 degrees takes chords 0 to 6.
    const int degrees = static_cast<int>(composition.scale.size());
    if (!ReadSoundDegrees(read, object, at, "chords", 0, degrees - 1, composition.chords) ||
        !read.Number(object, at, "barLength", true, 0.05, kSoundLongest, composition.barLength) ||
        !read.Integer(object, at, "bars", true, 1, kSoundMostBars, composition.bars))
        return false;
    const SoundJson* voices = nullptr;
    if (!read.Array(object, at, "voices", true, kSoundMostVoices, voices))
        return false;
    for (rapidjson::SizeType i = 0; i < voices->Size(); ++i)
    {
        const SoundJson& value = (*voices)[i];
        const std::string here = JsonFieldReader::Element(at, "voices", i);
        SynthVoice voice;
        int role = 0;
        if (!read.Object(value, here) ||
            !read.OnlyKnown(value, here,
                            {"role", "wave", "level", "envelope", "lowPass", "highPass", "notesPerBar", "octave",
                             "rest", "noteLength"}) ||
            !read.Choice(value, here, "role", true, {"root", "arpeggio", "melody"}, "voice role", role) ||
            !ReadSoundTimbre(read, value, here, description.rate, voice.timbre) ||
            !read.Integer(value, here, "notesPerBar", true, 1, kSoundMostNotesPerBar, voice.notesPerBar) ||
            !read.Integer(value, here, "octave", false, -3, 4, voice.octave) ||
            !read.Number(value, here, "rest", false, 0.0, 1.0, voice.rest) ||
            !read.Number(value, here, "noteLength", false, 0.01, 1.0, voice.noteLength))
            return false;
        // ReadSoundTimbre takes noise, which suits layers, so voices must turn it away themselves.
        if (voice.timbre.wave == SynthWave::kNoise)
            return read.Fail(JsonFieldReader::Join(here, "wave"), "is noise, which plays no notes");
        voice.role = static_cast<SynthVoiceRole>(role);
        composition.voices.push_back(voice);
    }
    return true;
}
} // namespace

bool ReadSoundDescription(const char* text, size_t size, const std::string& shown, SoundDescription& description,
                          std::string& error)
{
    rapidjson::Document document;
    // Iteratively: how deep a description nests is the text's, not the stack's, to decide.
    document.Parse<rapidjson::kParseIterativeFlag>(text, size);
    if (document.HasParseError())
    {
        error = "'" + shown + "' is not JSON: " + rapidjson::GetParseError_En(document.GetParseError()) + " at offset " +
                std::to_string(document.GetErrorOffset());
        return false;
    }
    JsonFieldReader read(shown, error);
    if (!document.IsObject())
        return read.Fail("", "does not hold an object");
    // Starts from the defaults so that optional fields left out have a value and the vectors
    // appended to are empty. A failure after this point leaves the description partly filled.
    description = SoundDescription{};
    int codec = 0;
    int seed = 0;
    if (!read.OnlyKnown(document, "", {"rate", "length", "codec", "seed", "level", "layers", "composition"}) ||
        !read.Integer(document, "", "rate", true, kSoundLowestRate, kSoundHighestRate, description.rate) ||
        !read.Number(document, "", "length", true, 0.001, kSoundLongest, description.length) ||
        !read.Choice(document, "", "codec", true, {"pcm16", "adpcm"}, "codec", codec) ||
        !read.Integer(document, "", "seed", true, 0, 0x7FFFFFFF, seed) ||
        !read.Number(document, "", "level", false, 0.0, kSoundHighestLevel, description.level))
        return false;
    description.codec = static_cast<SynthCodec>(codec);
    // Read as a non-negative int, so seeds stop at 0x7FFFFFFF and the cast keeps the value.
    description.seed = static_cast<uint32_t>(seed);
    const SoundJson* layers = nullptr;
    const bool composed = document.HasMember("composition");
    // Layers may be left out only when a composition supplies the sound; the pointer then stays
    // null, which the loop below tests.
    if (!read.Array(document, "", "layers", !composed, kSoundMostLayers, layers))
        return false;
    int soundings = 0;
    for (rapidjson::SizeType i = 0; layers != nullptr && i < layers->Size(); ++i)
    {
        SynthLayer layer;
        const std::string at = JsonFieldReader::Element("", "layers", i);
        if (!ReadSoundLayer(read, (*layers)[i], at, description, layer))
            return false;
        soundings += layer.repeatCount;
        // Checked after each layer, so the sum stays small: at most 512 + 256 before it is
        // refused. Layers of 256, 256 and 1 copies fail at the third with 513.
        if (soundings > kSoundMostSoundings)
            return read.Fail(at + ".repeat.count", "brings the layers' copies to " + std::to_string(soundings) +
                                                       " (" + std::to_string(kSoundMostSoundings) + " are taken)");
        description.layers.push_back(layer);
    }
    if (composed)
    {
        description.hasComposition = true;
        if (!ReadSoundComposition(read, document["composition"], description, description.composition))
            return false;
    }
    return true;
}
