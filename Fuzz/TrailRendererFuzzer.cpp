// A trail renderer's stored form (lifetime, minimum vertex distance, emitting, self-destruction and
// the shared drawing settings) read into a fresh renderer without a game object: first byte bit 0
// the other byte order, bit 1 a stored tree from the input (older layouts), bit 2 the plain
// reader. The renderer is checked and woken as loaded, then records a path of points as a moving
// trail does, drops those expired, and its strip (the head and the points newest first, with their
// width scales) is built into a buffer of exactly the vertices it announces; what it writes must
// read back unchanged. With TEVRA_FUZZ_SEED_DIR set it writes four seeds there at start-up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzLineStrip.h"
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"

namespace
{
constexpr uint32_t kOwnFields = kTransferNoHierarchyLinks;
TypeTree* s_Tree = nullptr;

void WriteSeeds(const char* folder)
{
    TrailRenderer* trail = FuzzNewResetObject<TrailRenderer>();
    trail->SetTime(1.5f);
    trail->SetMinVertexDistance(0.25f);
    trail->GetParametersPointer() = LineParameters::Unshare(trail->GetParametersPointer());
    trail->GetParameters()->numCornerVertices = 2;
    trail->GetParameters()->numCapVertices = 4;
    trail->GetParameters()->generateLightingData = true;
    FuzzWriteStoredFormSeedsInBothOrders(folder, "trail", *trail, kOwnFields);
    DestroySingleObject(trail);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<TrailRenderer>(s_Tree, kOwnFields, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    TrailRenderer* trail = FuzzLoadStoredForm<TrailRenderer>(*s_Tree, data, size, kOwnFields);
    const LineParameters& params = *trail->GetParameters();
    if (params.numCornerVertices < 0 || params.numCornerVertices > 90 || params.numCapVertices < 0 ||
        params.numCapVertices > 90 || !(params.widthMultiplier >= 0.0f))
        std::abort();
    // A path along a curve over two seconds, a point every 50 ms, some within the minimum distance.
    float now = 0.0f;
    for (int step = 0; step < 40; ++step)
    {
        now = 0.05f * float(step);
        const Vector3f position(float(step % 7) * 0.1f, float(step) * 0.2f, 1.0f);
        if (step % 3 == 0)
            trail->AddPoint(position, now);
        else
            trail->AddPointIfMoved(position, now);
        if (step % 10 == 9)
            trail->RemoveExpiredPoints(now);
    }
    int points = 0;
    size_t vertexCount = 0;
    trail->GetVertexCount(points, vertexCount);
    if (points != (trail->GetPointCount() == 0 ? 0 : trail->GetPointCount() + 1))
        std::abort();
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<float> scales(kMemTempAlloc);
    trail->CollectStripPoints(Vector3f(0.0f, 8.0f, 1.0f), now, positions, scales);
    if (points != 0 && (positions.size() != size_t(points) || scales.size() != size_t(points)))
        std::abort();
    if (points != 0)
        FuzzBuildLineStrip(params, positions.data(), scales.data(), positions.size(), false, vertexCount);
    if (!FuzzWritesBackUnchanged(*trail, kOwnFields))
        std::abort();
    DestroySingleObject(trail);
    return 0;
}
