// The content's sound descriptions (DataBuilder bundle's Content/Audio): any bytes are read as a
// description; a refusal always says why and names the file, and an accepted description renders
// exactly length x rate samples, the same on a second render. Long pieces are only read, to keep
// each input quick.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include "DataBuilder/SoundDescription.h"
#include "DataBuilder/SoundSynthesizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SoundDescription description;
    std::string error;
    if (!ReadSoundDescription(reinterpret_cast<const char*>(data), size, "fuzz.json", description, error))
    {
        if (error.find("'fuzz.json'") == std::string::npos)
            __builtin_trap();
        return 0;
    }
    const double frames = description.length * description.rate;
    double soundings = static_cast<double>(description.composition.voices.size());
    for (const SynthLayer& layer : description.layers)
        soundings += layer.repeatCount;
    if (frames * soundings > 2e6)
        return 0;
    const std::vector<int16_t> samples = RenderSoundDescription(description);
    if (samples.size() != static_cast<size_t>(std::llround(frames)) || samples != RenderSoundDescription(description))
        __builtin_trap();
    return 0;
}
