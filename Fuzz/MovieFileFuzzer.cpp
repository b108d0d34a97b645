// Movie files read from disk as the shell reads its intro movie (a file URL, through the video
// layer) and as `DataBuilder inspect` reads one (MovieInspector: the tracks, every picture decoded
// and every sound sample counted): the input is written to a file and inspected as text and as
// JSON. Both forms must agree; a refusal gives its reason, and an accepted file's JSON form is one
// well-formed JSON document. Inputs over 1 MiB are skipped. With TEVRA_FUZZ_SEED_DIR set it writes
// two seeds there at start-up (a short movie with a sound track, and one with pictures only).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include "DataBuilder/MovieInspector.h"
#include "DataBuilder/MovieWriter.h"
#include "Fuzz/FuzzInspect.h"
#include "Fuzz/FuzzMovie.h"
#include "Fuzz/FuzzSetup.h"
#include "Platform/Foundation/RapidJson.h"

namespace
{
std::string s_Path;

void WriteSeeds(const char* folder)
{
    MovieDescription movie;
    movie.width = 32;
    movie.height = 16;
    movie.frameCount = 4;
    movie.framesPerSecond = 10;
    movie.drawFrame = [](uint32_t frame, uint32_t width, uint32_t height, uint8_t* rgb) {
        for (uint32_t i = 0; i < width * height * 3; ++i)
            rgb[i] = uint8_t(i * 7 + frame * 40);
    };
    std::string error;
    WriteMovie(std::string(folder) + "/pictures.mov", movie, error);
    movie.audioChannels = 1;
    movie.audioSampleRate = 8000;
    movie.makeSound = [](uint64_t first, uint32_t count, float* interleaved) {
        for (uint32_t i = 0; i < count; ++i)
            interleaved[i] = ((first + i) % 20 < 10) ? 0.25f : -0.25f;
    };
    WriteMovie(std::string(folder) + "/with-sound.mov", movie, error);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    const std::string folder = FuzzInspectFolder("movie");
    if (std::system(("mkdir -p " + folder).c_str()) != 0)
        return 1;
    s_Path = folder + "/Intro.mov";
    if (const char* seeds = std::getenv("TEVRA_FUZZ_SEED_DIR"))
        WriteSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20) || s_Path.empty())
        return 0;
    FuzzInspectWriteFile(s_Path, data, size);
    FuzzPlayMovieAsset(AVURLAsset::URLAssetWithURL(AVFileURLWithPath(s_Path)));
    std::ostringstream text, json;
    const int textResult = InspectMovie(s_Path, false, text);
    const int jsonResult = InspectMovie(s_Path, true, json);
    if (textResult != jsonResult)
        __builtin_trap();
    if (textResult != 0)
    {
        if (text.str().empty())
            __builtin_trap(); // a refusal gives its reason
        return 0;
    }
    const std::string document = json.str();
    rapidjson::Document parsed;
    parsed.Parse(document.c_str(), document.size());
    if (parsed.HasParseError() || !parsed.IsObject())
        __builtin_trap();
    return 0;
}
