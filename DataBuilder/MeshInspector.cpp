/*
 * Turns a mesh into a few lines of text: its channels, sub-meshes, bounds and where its vertex
 * bytes lie. DescribeStoredMesh fills a temporary engine Mesh from serialized bytes and hands it
 * to DescribeMesh, which only reads the mesh it is given and so also serves one already in memory.
 * The small helpers turn enum numbers into words, with a fallback for numbers out of range. A
 * failed read is reported in the returned text.
 */
#include "DataBuilder/MeshInspector.h"
#include <sstream>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// The table is indexed by the format's number, so its order must follow the enum; a format added
// without a name here would leave a null entry that the range check lets through.
const char* FormatName(int format)
{
    static const char* const kNames[kVertexFormatCount] = {"Float",  "Float16", "UNorm8", "SNorm8",
                                                           "UNorm16", "SNorm16", "UInt8",  "SInt8",
                                                           "UInt16", "SInt16",  "UInt32", "SInt32"};
    return format >= 0 && format < kVertexFormatCount ? kNames[format] : "unknown";
}

const char* TopologyName(int topology)
{
    // The array takes its size from the names, so they must reach as far as kMeshTopologyPoints,
    // the highest number the check accepts.
    static const char* const kNames[] = {"triangles", "triangle strip", "quads", "lines", "line strip", "points"};
    return topology >= 0 && topology <= kMeshTopologyPoints ? kNames[topology] : "unknown";
}

void Vector(std::ostream& out, const Vector3f& v)
{
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
} // namespace

std::string DescribeMesh(const Mesh& mesh)
{
    std::ostringstream out;
    const VertexData& data = mesh.GetVertexData();
    out << "mesh '" << mesh.GetName() << "': " << mesh.GetVertexCount() << " vertices; channels";
    // Picks the separator before a channel and, if still false after the loop, brings out the word
    // none.
    bool any = false;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!data.HasChannel(c))
            continue;
        const ChannelInfo& info = data.GetChannel(c);
        out << (any ? ", " : " ") << GetShaderChannelName(c) << " " << FormatName(info.format) << " x"
            << info.GetDimension() << " (stream " << int(info.stream) << ")";
        any = true;
    }
    if (!any)
        out << " none";
    out << "\n      " << mesh.GetSubMeshCount() << (mesh.GetSubMeshCount() == 1 ? " sub-mesh, " : " sub-meshes, ")
        << (mesh.GetIndexFormat() == kIndexFormatUInt32 ? "32" : "16") << "-bit indices, "
        << mesh.GetSharedMeshData().m_IndexBuffer.size() << " index bytes";
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = mesh.GetSubMesh(s);
        // The vertex range is inclusive: first vertex 24 with 8 vertices prints 24 to 31. An empty
        // sub-mesh repeats its first vertex, since subtracting one would name a vertex before it.
        out << "\n      sub-mesh " << s << ": " << TopologyName(sub.topology) << ", " << sub.indexCount
            << " indices from byte " << sub.firstByte << ", base vertex " << sub.baseVertex << ", vertices "
            << sub.firstVertex << " to " << (sub.vertexCount == 0 ? sub.firstVertex : sub.firstVertex + sub.vertexCount - 1);
    }
    out << "\n      bounds centre ";
    Vector(out, mesh.GetBounds().m_Center);
    out << " extent ";
    Vector(out, mesh.GetBounds().m_Extent);
    out << "; compression " << mesh.GetMeshCompression() << "; " << (mesh.GetIsReadable() ? "readable" : "not readable");
    if (!mesh.GetBindPoses().empty())
        out << "; " << mesh.GetBindPoses().size() << " bind poses";
    if (!mesh.GetBlendShapeData().channels.empty())
        out << "; " << mesh.GetBlendShapeData().channels.size() << " blend shapes";
    const StreamingInfo& stream = mesh.GetStreamData();
    if (stream.path.empty())
        out << "; vertex data inside";
    else
        out << "; vertex data in '" << stream.path.c_str() << "' at " << stream.offset << ", " << stream.size << " bytes";
    return out.str();
}

std::string DescribeStoredMesh(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    Mesh* mesh = NewObjectUnregistered<Mesh>(kMemMesh);
    Object::AllocateInstanceIDAndRegister(mesh);
    mesh->Reset();
    SafeBinaryRead reader(tree, bytes, size, bigEndian ? uint32_t(kTransferSwapEndian) : 0u);
    mesh->VirtualTransfer(reader);
    // The text is built in full before the mesh is destroyed, so nothing returned refers to it.
    std::string account = reader.HasError() ? std::string("mesh: its data could not be read") : DescribeMesh(*mesh);
    DestroySingleObject(mesh);
    return account;
}
