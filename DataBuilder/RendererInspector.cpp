/*
 * Loads a stored renderer into a temporary engine object, words its fields as text and destroys
 * the object again. The three DescribeStored... functions for mesh, line and trail renderers share
 * one template, which does the creating, reading and destroying and takes the wording as a lambda.
 * DescribeRenderer writes the part common to the three kinds, and the line and trail lambdas
 * append their own part and then the shared width and colour settings. The pieces carry their own
 * leading line breaks and end without one, so they can be joined in that order.
 */
#include "DataBuilder/RendererInspector.h"
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
void Vector(std::ostream& out, const Vector4f& v)
{
    out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

void Point(std::ostream& out, const Vector3f& v)
{
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

// Starts with a line break and ends without one, as it is appended to an account whose last line
// is still open.
void Parameters(std::ostream& out, const LineParameters& parameters)
{
    const AnimationCurve& curve = parameters.widthCurve;
    out << "\n      width " << parameters.widthMultiplier << " over " << curve.GetKeyCount()
        << (curve.GetKeyCount() == 1 ? " key" : " keys");
    // Without keys there is no first or last one to ask for. With a single key, both ends of the
    // printed range are that key.
    if (curve.GetKeyCount() > 0)
    {
        const Keyframe& first = curve.GetKey(0);
        const Keyframe& last = curve.GetKey(curve.GetKeyCount() - 1);
        out << " (" << first.time << ", " << first.value << ") .. (" << last.time << ", " << last.value << ")";
    }
    const Gradient& gradient = parameters.colorGradient;
    const int alphas = gradient.GetNumAlphaKeys();
    out << "; colours " << gradient.GetNumColorKeys() << " keys, alphas " << alphas << " keys";
    // Alpha times are whole numbers where 65535 stands for 1, so 0 prints as 0 and 65535 as 1. The
    // time of alpha key i comes from GetAlphaTime(i), its value from the a component of GetKey(i).
    if (alphas > 0)
        out << " (" << gradient.GetAlphaTime(0) / 65535.0f << ", " << gradient.GetKey(0).a << ") .. ("
            << gradient.GetAlphaTime(alphas - 1) / 65535.0f << ", " << gradient.GetKey(alphas - 1).a << ")";
    out << ", " << (gradient.GetMode() == kGradientModeFixed ? "fixed" : "blend") << "\n      "
        << parameters.numCornerVertices << " corner and " << parameters.numCapVertices << " cap vertices, alignment "
        << parameters.alignment << ", texture mode " << parameters.textureMode << ", shadow bias "
        << parameters.shadowBias << ", " << (parameters.generateLightingData ? "lighting data" : "no lighting data");
}

// Reads a renderer of the kind unregistered with the world and never woken: the account is what
// the file holds, and the renderer never joins the renderer scene.
template <class Kind, class Describe>
std::string DescribeStored(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian, Describe describe)
{
    // The steps depend on their order: the object gets its instance ID, then Reset gives it its
    // defaults, and only then is the stored data transferred. A Reset after the transfer would
    // overwrite what was read.
    Kind* renderer = NewObjectUnregistered<Kind>(kMemRenderer);
    Object::AllocateInstanceIDAndRegister(renderer);
    renderer->Reset();
    // Swapping is requested for big-endian data only; other data is read with no flags at all.
    SafeBinaryRead reader(tree, bytes, size, bigEndian ? uint32_t(kTransferSwapEndian) : 0u);
    renderer->VirtualTransfer(reader);
    // Errors are looked at once, after the whole transfer. When there was one, describe is not
    // called, so a half-read renderer is never presented as the file's contents.
    std::string account =
        reader.HasError() ? std::string("renderer: its data could not be read") : describe(*renderer);
    // The account is already a string of its own, so the renderer can go before it is returned.
    // Neither outcome returns earlier, so the temporary object is destroyed after a failed read
    // too.
    DestroySingleObject(renderer);
    return account;
}
} // namespace

// Reads through getters alone and leaves the renderer unchanged. No line break ends the text, so
// the line and trail accounts can continue it.
std::string DescribeRenderer(const Renderer& renderer)
{
    std::ostringstream out;
    // "0x", eight digits and the terminator take 11 of the 16 characters; a mask of 1 prints as
    // 0x00000001.
    char mask[16];
    snprintf(mask, sizeof(mask), "0x%08" PRIx32, renderer.GetRenderingLayerMask());
    // The int casts make the small flag values print as numbers; a uint8_t sent to the stream
    // directly would come out as a character.
    out << "renderer: " << (renderer.GetEnabled() ? "enabled" : "disabled") << "; cast shadows "
        << int(renderer.GetCastShadows()) << ", " << (renderer.GetReceiveShadows() != 0 ? "receives" : "no")
        << " shadows, " << (renderer.GetDynamicOccludee() != 0 ? "dynamic occludee" : "not a dynamic occludee")
        << ", motion vectors " << int(renderer.GetMotionVectors()) << ",\n      light probes "
        << int(renderer.GetLightProbeUsage()) << ", reflection probes " << int(renderer.GetReflectionProbeUsage())
        << "; rendering layers " << mask << ", priority " << renderer.GetRendererPriority() << "\n      lightmap "
        << renderer.GetLightmapIndex() << " ";
    Vector(out, renderer.GetLightmapTilingOffset());
    out << ", dynamic lightmap " << renderer.GetLightmapIndexDynamic() << " ";
    Vector(out, renderer.GetLightmapTilingOffsetDynamic());
    // Only exactly 1 takes the singular, so a renderer without slots reads "0 material slots".
    const int slots = renderer.GetMaterialCount();
    out << "; " << slots << (slots == 1 ? " material slot" : " material slots");
    out << "\n      static batch from sub-mesh " << renderer.GetStaticBatchFirstSubMesh() << ", "
        << renderer.GetStaticBatchSubMeshCount() << (renderer.GetStaticBatchSubMeshCount() == 1 ? " sub-mesh" : " sub-meshes")
        << "; sorting layer ID " << renderer.GetSortingLayerID() << ", layer " << renderer.GetSortingLayer()
        << ", order " << renderer.GetSortingOrder();
    return out.str();
}

std::string DescribeStoredMeshRenderer(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    return DescribeStored<MeshRenderer>(tree, bytes, size, bigEndian,
                                        [](const MeshRenderer& renderer) { return DescribeRenderer(renderer); });
}

std::string DescribeStoredLineRenderer(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    return DescribeStored<LineRenderer>(
        tree, bytes, size, bigEndian,
        [](const LineRenderer& renderer)
        {
            std::ostringstream out;
            const int count = renderer.GetPositionCount();
            out << DescribeRenderer(renderer) << "\n      line: " << count << (count == 1 ? " position" : " positions");
            // An empty line has no position 0 or count - 1 to fetch, so its account goes straight
            // on to the space it uses. A line of one position prints that position at both ends.
            if (count > 0)
            {
                out << " ";
                Point(out, renderer.GetPosition(0));
                out << " .. ";
                Point(out, renderer.GetPosition(count - 1));
            }
            out << ", " << (renderer.GetUseWorldSpace() ? "world" : "local") << " space, "
                << (renderer.GetLoop() ? "closed" : "open");
            // The pointer is followed without a test, so this relies on a renderer that has been
            // read having its parameters.
            Parameters(out, *renderer.GetParameters());
            return out.str();
        });
}

std::string DescribeStoredTrailRenderer(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    return DescribeStored<TrailRenderer>(tree, bytes, size, bigEndian,
                                         [](const TrailRenderer& renderer)
                                         {
                                             std::ostringstream out;
                                             // Same layout as the line account: the common part,
                                             // one line for the kind, then the shared parameters.
                                             out << DescribeRenderer(renderer) << "\n      trail: time "
                                                 << renderer.GetTime() << " s, min vertex distance "
                                                 << renderer.GetMinVertexDistance() << ", "
                                                 << (renderer.GetEmitting() ? "emitting" : "not emitting") << ", "
                                                 << (renderer.GetAutodestruct() ? "autodestruct" : "no autodestruct");
                                             Parameters(out, *renderer.GetParameters());
                                             return out.str();
                                         });
}
