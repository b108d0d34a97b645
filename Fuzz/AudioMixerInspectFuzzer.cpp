// `DataBuilder inspect` of a stored audio mixer constant over arbitrary bytes, as text and as
// JSON: refused alike with nothing printed, or accepted alike with one well-formed JSON document
// (group and effect names are the file's own bytes).
#include <cstddef>
#include <cstdint>
#include "DataBuilder/AudioMixerConstantInspector.h"
#include "Fuzz/FuzzInspect.h"
#include "Fuzz/FuzzSetup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInspectBothForms([&](bool json, std::ostream& out)
                         { return InspectAudioMixerConstantBytes(data, size, "fuzz.mixer", json, out); });
    return 0;
}
