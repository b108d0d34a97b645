// A line renderer's stored form (positions, loop and space, the shared drawing settings: width
// curve, colour gradient, corner and cap vertices, alignment, texture mode) read into a fresh
// renderer without a game object: first byte bit 0 the other byte order, bit 1 a stored tree from
// the input (older layouts with start and end widths and colours), bit 2 the plain reader. The
// renderer is checked and woken as loaded; its corner and cap counts must keep their limits, its
// strip is built into a buffer of exactly the vertices it announces, and what it writes must read
// back unchanged. With TEVRA_FUZZ_SEED_DIR set it writes four seeds there at start-up (a closed
// three-point line with rounded corners, in each byte order, through its own tree and plainly).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Fuzz/FuzzLineStrip.h"
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"

namespace
{
// The owner link would name objects of the input's choosing: the serialized-file target covers it.
constexpr uint32_t kOwnFields = kTransferNoHierarchyLinks;
TypeTree* s_Tree = nullptr;

void WriteSeeds(const char* folder)
{
    LineRenderer* line = FuzzNewResetObject<LineRenderer>();
    line->SetPositionCount(3);
    line->SetPosition(0, Vector3f(0.0f, 0.0f, 2.0f));
    line->SetPosition(1, Vector3f(1.0f, 0.0f, 2.0f));
    line->SetPosition(2, Vector3f(1.0f, 1.0f, 3.0f));
    line->SetLoop(true);
    line->GetParametersPointer() = LineParameters::Unshare(line->GetParametersPointer());
    line->GetParameters()->numCornerVertices = 3;
    line->GetParameters()->numCapVertices = 2;
    line->GetParameters()->textureMode = kLineTextureModeTile;
    FuzzWriteStoredFormSeedsInBothOrders(folder, "line", *line, kOwnFields);
    DestroySingleObject(line);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<LineRenderer>(s_Tree, kOwnFields, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    LineRenderer* line = FuzzLoadStoredForm<LineRenderer>(*s_Tree, data, size, kOwnFields);
    const LineParameters& params = *line->GetParameters();
    if (params.numCornerVertices < 0 || params.numCornerVertices > 90 || params.numCapVertices < 0 ||
        params.numCapVertices > 90 || !(params.widthMultiplier >= 0.0f))
        std::abort();
    int points = 0;
    size_t vertexCount = 0;
    line->GetVertexCount(points, vertexCount);
    const int count = line->GetPositionCount();
    if (count >= 2 && count <= (1 << 16))
    {
        // A closed line hands the builder its positions plus one, as the renderer's job does.
        std::vector<Vector3f> positions(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            positions[size_t(i)] = line->GetPosition(i);
        FuzzBuildLineStrip(params, positions.data(), nullptr, size_t(points), line->GetLoop(), vertexCount);
    }
    (void)line->GetWorldBounds();
    if (!FuzzWritesBackUnchanged(*line, kOwnFields))
        std::abort();
    DestroySingleObject(line);
    return 0;
}
