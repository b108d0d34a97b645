// `DataBuilder inspect` of a sample bank (or a resource file of several banks, one after another
// at their alignment) over arbitrary bytes, as text and as JSON: refused alike with nothing
// printed, or accepted alike with one well-formed JSON document. Nothing may crash, hang, read
// past the input or allocate by a stored size.
#include <cstddef>
#include <cstdint>
#include "DataBuilder/SampleBankInspector.h"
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
                         { return InspectSampleBankBytes(data, size, "fuzz.fsb", json, out); });
    return 0;
}
