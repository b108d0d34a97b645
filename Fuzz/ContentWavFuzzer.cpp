// The content's WAV reader (DataBuilder bundle's sounds): any bytes are read as a WAV file into a
// sample bank; a refusal always says why, and an accepted file gives one sample whose frames fill
// exactly the bytes it holds, which the bank writer then writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include "DataBuilder/SampleBankWriter.h"
#include "DataBuilder/SoundContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SampleBankToWrite bank;
    std::string reason;
    if (!ReadWavAsSampleBank(data, size, "fuzz", bank, reason))
    {
        if (reason.empty())
            __builtin_trap();
        return 0;
    }
    if (bank.samples.size() != 1)
        __builtin_trap();
    const SampleBankSampleToWrite& sample = bank.samples[0];
    const size_t bytesPerSample = bank.codec == 1 ? 1 : 2;
    if (sample.frames == 0 || sample.data.size() != size_t(sample.frames) * size_t(sample.channels) * bytesPerSample)
        __builtin_trap();
    if (WriteSampleBank(bank).empty())
        __builtin_trap();
    return 0;
}
