// A particle renderer's stored form (the renderer's fields, the drawing settings, the stream list
// and the four mesh references) read into a fresh renderer: first byte bit 0 the other byte
// order, bit 1 a stored tree from the input (older versions and their upgrades, the stream mask
// of the first forms), bit 2 the plain reader, else the renderer's own tree. The stream list must
// then end within its 47 bytes, the consistency check must keep the settings in range, the layout
// of whatever streams were read must stay within the largest vertex, and the renderer is written
// back. With TEVRA_FUZZ_SEED_DIR set it writes seeds there at start-up: a stretched renderer with
// custom streams for each reader.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
TypeTree* s_Tree = nullptr;

void WriteSeeds(const char* folder)
{
    ParticleSystemRenderer* renderer = FuzzNewResetObject<ParticleSystemRenderer>();
    renderer->SetRenderMode(kParticleRenderStretched);
    renderer->SetSortMode(kParticleSortDistance);
    renderer->GetSettings().useCustomVertexStreams = true;
    const uint8_t streams[] = {0, 3, 4, 34, 12, 10, 11, 41};
    renderer->SetVertexStreams(streams, 8);
    FuzzWriteStoredFormSeedPair(folder, "renderer", *renderer, 0);
    DestroySingleObject(renderer);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<ParticleSystemRenderer>(s_Tree, 0, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0]);
    ParticleSystemRenderer* renderer = FuzzNewObjectFromStoredForm<ParticleSystemRenderer>(*s_Tree, data, size, options);
    const uint8_t* list = renderer->GetStoredStreams();
    int length = 0;
    while (length < kMaxParticleVertexStreams && list[length] != kParticleVertexStreamEnd)
        ++length;
    if (list[length] != kParticleVertexStreamEnd)
        std::abort();
    renderer->CheckConsistency();
    const ParticleRendererSettings& s = renderer->GetSettings();
    if (!(s.minParticleSize >= 0.0f) || !(s.maxParticleSize >= s.minParticleSize) || !(s.normalDirection >= 0.0f) ||
        s.normalDirection > 1.0f || !(s.flip.x >= 0.0f && s.flip.x <= 1.0f))
        std::abort();
    renderer->UpdateVertexStreams(true);
    // 46 streams of at most 16 bytes behind the fixed 44.
    if (renderer->GetSettings().stride > 44 + 46 * 16)
        std::abort();
    BinaryWrite writer;
    renderer->VirtualTransfer(writer);
    DestroySingleObject(renderer);
    return 0;
}
