#include "DataBuilder/RendererInspector.h"
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
void Vector(std::ostream& out, const Vector4f& v)
{
    out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
} // namespace

std::string DescribeRenderer(const Renderer& renderer)
{
    std::ostringstream out;
    char mask[16];
    snprintf(mask, sizeof(mask), "0x%08" PRIx32, renderer.GetRenderingLayerMask());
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
    // Read unregistered with the world and never woken: the account is what the file holds, and
    // the renderer never joins the renderer scene.
    MeshRenderer* renderer = NewObjectUnregistered<MeshRenderer>(kMemRenderer);
    Object::AllocateInstanceIDAndRegister(renderer);
    renderer->Reset();
    SafeBinaryRead reader(tree, bytes, size, bigEndian ? uint32_t(kTransferSwapEndian) : 0u);
    renderer->VirtualTransfer(reader);
    std::string account =
        reader.HasError() ? std::string("renderer: its data could not be read") : DescribeRenderer(*renderer);
    DestroySingleObject(renderer);
    return account;
}
