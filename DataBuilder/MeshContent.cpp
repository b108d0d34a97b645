/*
 * Fills an engine Mesh from a glTF model or from a named generated shape, and writes a finished
 * Mesh as a serialized file. Both sources first collect plain arrays in a GltfGeometry:
 * ReadPrimitive appends each glTF primitive as a sub-mesh, while ShapeBuilder makes the vertices
 * and indices of a shape. Fill then hands the arrays to the mesh's setters and checks that the
 * mesh took them. Failures travel up as false with the reason in error. Numbers from a model are
 * checked while they are still doubles, because the later steps rely on them as integers.
 */
#include "DataBuilder/MeshContent.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tiny_gltf.h>
#include "DataBuilder/GltfAccessorReader.h"
#include "DataBuilder/GltfModelLoading.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
// More than any model of the game needs; keeps a hostile count from asking for gigabytes.
constexpr size_t kMaxGltfVertices = 1u << 22;
// Blend-shape channels of one mesh: as many as authoring tools commonly export for a face, and
// with the check that the targets read no more bytes than the model holds, a bound on the dense
// copies a model can ask for.
constexpr size_t kMaxGltfMorphTargets = 64;

// The refusal of a model: its reason into error, false out (one line at each check).
bool Refuse(std::string& error, std::string reason)
{
    error = std::move(reason);
    return false;
}

// A value read from a model as it reads best in a refusal (20, -1, 1.5, 1e+20, nan): whole
// numbers in full, others to the precision of the floats they were stored as.
std::string NumberText(double value)
{
    // 9007199254740992 is 2^53, up to which a double holds every whole number and the cast to
    // int64_t is exact. NaN fails the first test and infinity the second, so both go to snprintf,
    // as does 1e20.
    if (std::floor(value) == value && std::fabs(value) < 9007199254740992.0)
        return std::to_string(int64_t(value));
    char text[32];
    std::snprintf(text, sizeof(text), "%.7g", value);
    return text;
}

// The components of the COLOR_0 accessor at index, which glTF allows as 3 or 4 components of
// floats or of normalized unsigned bytes or shorts, each then read by its own size; 0 when there
// is no such accessor (the read refuses one that does not exist).
bool ColorComponents(const tinygltf::Model& model, int index, const std::string& what, int& components,
                     std::string& error)
{
    components = 0;
    if (index < 0 || size_t(index) >= model.accessors.size())
        return true;
    const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
    const int count = GltfComponentCount(accessor.type);
    const bool floats = accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
    const bool normalized = accessor.normalized && (accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                                                    accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    // The type rule applies to the whole accessor: plain unsigned bytes without the normalized
    // flag are refused, since their values would not lie between 0 and 1.
    if ((count != 3 && count != 4) || !(floats || normalized))
        return Refuse(error, what + ": accessor " + std::to_string(index) + " holds " + std::to_string(count) +
                                 " components of type " + std::to_string(accessor.componentType) +
                                 "; colours are 3 or 4 components of floats or of normalized unsigned bytes or shorts");
    components = count;
    return true;
}

// The vertices of all primitives, primitive after primitive.
struct GltfGeometry
{
    // Each optional channel is either empty or covers every vertex in positions. uv holds two
    // floats per vertex, the others one element. subMeshes[i] belongs with topologies[i], and its
    // indices count from the start of the whole mesh, not of the primitive.
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBAf> colors;
    std::vector<float> uv[8];
    std::vector<BoneWeights4> weights;
    std::vector<std::vector<uint32_t>> subMeshes;
    std::vector<MeshTopology> topologies;
    BlendShapeData shapes{kMemTempAlloc};
    // The bytes the morph targets have read so far.
    uint64_t morphBytes = 0;
};

// Modes without a case, such as line loops and triangle fans, return false and leave out unset, so
// the caller must test the result before using it.
bool TopologyOf(int mode, MeshTopology& out)
{
    switch (mode)
    {
        case TINYGLTF_MODE_TRIANGLES: out = kMeshTopologyTriangles; return true;
        case TINYGLTF_MODE_TRIANGLE_STRIP: out = kMeshTopologyTriangleStrip; return true;
        case TINYGLTF_MODE_LINE: out = kMeshTopologyLines; return true;
        case TINYGLTF_MODE_LINE_STRIP: out = kMeshTopologyLineStrip; return true;
        case TINYGLTF_MODE_POINTS: out = kMeshTopologyPoints; return true;
        default: return false;
    }
}

// The primitive's vertices, indices and morph targets appended to g. jointCount: the joints of
// the model's skin (none without one); modelBytes: the bytes of all its buffers.
bool ReadPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive, size_t p, size_t jointCount,
                   size_t modelBytes, GltfGeometry& g, std::string& error)
{
    // Works in a fixed order: positions set the vertex count, optional attributes are measured
    // against it, then come indices and morph targets. A refusal part way leaves g half extended,
    // so the caller has to drop it. values is reused by several reads and holds only the latest
    // one.
    const std::string where = "primitive " + std::to_string(p);
    GltfAccessorReader reader(model);
    std::vector<double> values;
    auto attribute = [&](const char* name) -> int
    {
        auto it = primitive.attributes.find(name);
        return it == primitive.attributes.end() ? -1 : it->second;
    };
    MeshTopology topology;
    if (!TopologyOf(primitive.mode, topology))
        return Refuse(error, where + " has mode " + std::to_string(primitive.mode) + ", which meshes cannot draw");
    const int position = attribute("POSITION");
    if (position < 0)
        return Refuse(error, where + " has no POSITION attribute");
    if (!reader.Read(position, where + " POSITION", 3, values, error))
        return false;
    // first is where this primitive's vertices begin in the shared arrays. If the primitives
    // before it brought 24 vertices, its own vertex 3 is mesh vertex 27.
    const size_t first = g.positions.size();
    const size_t count = reader.GetCount();
    // The limit is on the running total, so many small primitives cannot pass it together. It also
    // keeps every vertex index well inside uint32_t.
    if (first + count > kMaxGltfVertices)
        return Refuse(error, where + " brings the mesh past " + std::to_string(kMaxGltfVertices) + " vertices");
    for (size_t v = 0; v < count; ++v)
        g.positions.emplace_back(float(values[3 * v]), float(values[3 * v + 1]), float(values[3 * v + 2]));

    // Optional attributes: present on every primitive or on none, so that the channels line up.
    // `have`: the vertices the attribute's channel holds from the primitives before this one.
    auto optional = [&](const char* name, int components, size_t have, auto&& store) -> bool
    {
        const int index = attribute(name);
        const std::string label = where + " " + name;
        // With 24 vertices before this primitive, have is 24 if they carried the attribute and 0
        // if not. A missing attribute passes only with 0, and a present one only with 24. On the
        // first primitive both numbers are 0, so either choice is accepted.
        if (index < 0)
            return have == 0 ? true
                             : Refuse(error, where + " has no " + name + ", which the primitives before it have; the " +
                                                 "primitives of a mesh all have an attribute or none does");
        if (have != first)
            return Refuse(error, label + ": accessor " + std::to_string(index) + " is on this primitive, but the " +
                                     "primitives before it have no " + name + "; the primitives of a mesh all have " +
                                     "an attribute or none does");
        if (!reader.Read(index, label, components, values, error))
            return false;
        // The store callbacks index values up to count, so a shorter accessor would be read past
        // its end and a longer one would lose data.
        if (reader.GetCount() != count)
            return Refuse(error, label + ": accessor " + std::to_string(index) + " has " +
                                     std::to_string(reader.GetCount()) + " elements for " + std::to_string(count) +
                                     " vertices");
        store(values);
        return true;
    };
    bool ok = optional("NORMAL", 3, g.normals.size(), [&](const std::vector<double>& v) {
        for (size_t i = 0; i < count; ++i)
            g.normals.emplace_back(float(v[3 * i]), float(v[3 * i + 1]), float(v[3 * i + 2]));
    });
    ok = ok && optional("TANGENT", 4, g.tangents.size(), [&](const std::vector<double>& v) {
        for (size_t i = 0; i < count; ++i)
            g.tangents.emplace_back(float(v[4 * i]), float(v[4 * i + 1]), float(v[4 * i + 2]), float(v[4 * i + 3]));
    });
    int colorComponents = 0;
    // This has to run before the read, which needs the component count it finds. The callback
    // below uses the same count as its stride, and gives three-component colours an alpha of 1.
    ok = ok && ColorComponents(model, attribute("COLOR_0"), where + " COLOR_0", colorComponents, error);
    ok = ok && optional("COLOR_0", colorComponents, g.colors.size(), [&](const std::vector<double>& v) {
        const size_t c = size_t(colorComponents);
        for (size_t i = 0; i < count; ++i)
            g.colors.emplace_back(float(v[c * i]), float(v[c * i + 1]), float(v[c * i + 2]),
                                  c == 4 ? float(v[c * i + 3]) : 1.0f);
    });
    for (int t = 0; t < 8 && ok; ++t)
    {
        const std::string name = "TEXCOORD_" + std::to_string(t);
        // uv counts floats while optional compares vertices, hence the division by 2. The loop
        // leaves at the first refused set, so error keeps that reason.
        ok = optional(name.c_str(), 2, g.uv[t].size() / 2, [&](const std::vector<double>& v) {
            for (size_t i = 0; i < 2 * count; ++i)
                g.uv[t].push_back(float(v[i]));
        });
    }
    // Joints are only set aside here, because a BoneWeights4 needs joint and weight together.
    // g.weights grows in the WEIGHTS_0 step, and its size stands for both attributes.
    std::vector<double> joints;
    ok = ok && optional("JOINTS_0", 4, g.weights.size(), [&](const std::vector<double>& v) { joints = v; });
    if (!ok)
        return false;
    // Every joint, weighted or not, names one of the skin's joints: checked as a number before
    // it becomes an integer.
    for (size_t i = 0; i < joints.size(); ++i)
        if (!(joints[i] >= 0.0 && joints[i] < double(jointCount) && std::floor(joints[i]) == joints[i]))
            return Refuse(error, where + " JOINTS_0: accessor " + std::to_string(attribute("JOINTS_0")) +
                                     " names joint " + NumberText(joints[i]) + " at vertex " + std::to_string(i / 4) +
                                     ", of a skin of " + std::to_string(jointCount) + " joints");
    // Weights without joints are not kept, whatever the other primitives have.
    const size_t weightsHave = joints.empty() && attribute("WEIGHTS_0") >= 0 ? first : g.weights.size();
    // Weights without joints are still read and checked for length, then dropped by the callback.
    // Passing first as have lets them through the comparison, since g.weights stays empty in such
    // a mesh.
    ok = optional("WEIGHTS_0", 4, weightsHave, [&](const std::vector<double>& v) {
        if (joints.empty())
            return;
        for (size_t i = 0; i < count; ++i)
        {
            BoneWeights4 w{};
            for (int k = 0; k < 4; ++k)
                w.weight[k] = float(v[4 * i + size_t(k)]), w.boneIndex[k] = int32_t(joints[4 * i + size_t(k)]);
            // The joint numbers were checked against the skin above, so the cast to int32_t loses
            // nothing. Weights are stored as read and are not scaled to add up to 1.
            g.weights.push_back(w);
        }
    });
    if (!ok)
        return false;
    // On a first primitive with joints but no weights, optional accepts the absence because have
    // is 0. The size of g.weights gives it away here: 0 instead of first + count.
    if (!joints.empty() && g.weights.size() != first + count)
        return Refuse(error, where + " has JOINTS_0 without WEIGHTS_0");

    // tinygltf leaves -1 for a primitive without indices; any other number names an accessor,
    // which must exist.
    std::vector<uint32_t> indices;
    // A primitive without indices draws its vertices in order, so it gets the run first, first + 1
    // and so on, one for each vertex.
    if (primitive.indices != -1)
    {
        const std::string label = where + " indices";
        if (!reader.Read(primitive.indices, label, 1, values, error))
            return false;
        // Whole numbers below the vertex count, checked before they become integers.
        for (double value : values)
        {
            // The condition is written as a negated acceptance so that NaN, which fails every
            // comparison, is refused as well. With 24 vertices, 23 passes while 24, -1 and 1.5 do
            // not.
            if (!(value >= 0.0 && value < double(count) && std::floor(value) == value))
                return Refuse(error, label + ": accessor " + std::to_string(primitive.indices) + " names vertex " +
                                         NumberText(value) + " of " + std::to_string(count));
            indices.push_back(uint32_t(first + size_t(value)));
        }
    }
    else
        for (size_t v = 0; v < count; ++v)
            indices.push_back(uint32_t(first + v));
    g.subMeshes.push_back(std::move(indices));
    g.topologies.push_back(topology);

    // Morph targets: one blend shape channel of one full-weight frame each. Targets may share an
    // accessor, so their number is bounded, and the bytes they read together by the model's.
    const size_t channels = g.shapes.channels.size();
    // The limit counts over all primitives of the mesh: 40 channels already held and 40 more
    // targets make 80 and are refused. Targets without POSITION count here too, although they add
    // no channel below.
    if (channels + primitive.targets.size() > kMaxGltfMorphTargets)
        return Refuse(error, where + " has " + std::to_string(primitive.targets.size()) +
                                 " morph targets; a mesh takes at most " + std::to_string(kMaxGltfMorphTargets) +
                                 (channels != 0 ? " (it has " + std::to_string(channels) + " already)" : ""));
    for (size_t t = 0; t < primitive.targets.size(); ++t)
    {
        auto it = primitive.targets[t].find("POSITION");
        // A target that moves no positions makes no channel. Channels are therefore numbered by
        // how many exist, not by t.
        if (it == primitive.targets[t].end())
            continue;
        const std::string label = where + " morph target " + std::to_string(t);
        if (!reader.Read(it->second, label, 3, values, error))
            return false;
        if (reader.GetCount() != count)
            return Refuse(error, label + ": accessor " + std::to_string(it->second) + " has " +
                                     std::to_string(reader.GetCount()) + " elements for " + std::to_string(count) +
                                     " vertices");
        // The total runs over every target of every primitive. Ten targets sharing one accessor
        // count its bytes ten times, which is how sharing is kept from multiplying the dense
        // copies beyond the model's own size.
        g.morphBytes += uint64_t(reader.GetElementBytes()) * reader.GetCount();
        if (g.morphBytes > modelBytes)
            return Refuse(error, label + ": the morph targets read " + std::to_string(g.morphBytes) +
                                     " bytes, more than the model's " + std::to_string(modelBytes) +
                                     " bytes of buffers");
        // A shape is stored sparsely: only vertices with a non-zero delta are kept, each with its
        // index in the whole mesh. firstVertex and vertexCount mark the shape's run in the common
        // vertex list.
        MeshBlendShape shape;
        shape.firstVertex = uint32_t(g.shapes.vertices.size());
        for (size_t v = 0; v < count; ++v)
        {
            const Vector3f delta{float(values[3 * v]), float(values[3 * v + 1]), float(values[3 * v + 2])};
            if (delta.x == 0.0f && delta.y == 0.0f && delta.z == 0.0f)
                continue;
            BlendShapeVertex changed;
            changed.vertex = delta;
            changed.normal = Vector3f(0, 0, 0);
            changed.tangent = Vector3f(0, 0, 0);
            changed.index = uint32_t(first + v);
            g.shapes.vertices.push_back(changed);
        }
        // The count may be 0 when the target moves nothing; the channel is still made, so the
        // target keeps its place among the others.
        shape.vertexCount = uint32_t(g.shapes.vertices.size()) - shape.firstVertex;
        MeshBlendShapeChannel channel;
        // Names continue across primitives: if the first brought two channels, the next primitive
        // starts at "target2". Targets of different primitives are never merged into one channel.
        channel.name = ("target" + std::to_string(g.shapes.channels.size())).c_str();
        // frameIndex is taken before the push, so it names the shape about to be added. The
        // shapes, channels and full weights each grow by one here and must stay in step.
        channel.frameIndex = int32_t(g.shapes.shapes.size());
        channel.frameCount = 1;
        g.shapes.shapes.push_back(shape);
        g.shapes.channels.push_back(channel);
        g.shapes.fullWeights.push_back(100.0f);
    }
    return true;
}

// The geometry and bind poses into the mesh. The mesh's setters check what they are given and
// may refuse it (a triangle list whose count is not a multiple of 3): every refusal refuses the
// model, whatever the setter returns or logs.
bool Fill(Mesh& mesh, const GltfGeometry& g, const std::vector<Matrix4x4f>& poses, std::string& error)
{
    // Resets the mesh, then sets vertices, the channels measured by them, sub-meshes and, last,
    // bounds. ReadPrimitive has limited the vertices of a model to about four million, so the cast
    // keeps the count.
    const uint32_t n = uint32_t(g.positions.size());
    mesh.Clear(false);
    // The index format is chosen before any indices are set. Up to 65535 vertices the highest
    // index is 65534 and the format stays as it was after the clear.
    if (n > 65535)
        mesh.SetIndexFormat(kIndexFormatUInt32);
    mesh.SetVertices(g.positions.data(), n);
    if (mesh.GetVertexCount() != n)
        return Refuse(error, "the mesh refused its " + std::to_string(n) + " vertices");
    // Asks the mesh afterwards whether the channel exists, because a setter may refuse without
    // saying so. A channel that was never set passes, and Refuse returns false, which makes the
    // whole expression false.
    auto channel = [&](bool set, int id, const char* name)
    { return !set || mesh.HasChannel(id) || Refuse(error, std::string("the mesh refused its ") + name); };
    if (!g.normals.empty())
        mesh.SetNormals(g.normals.data(), n);
    if (!g.tangents.empty())
        mesh.SetTangents(g.tangents.data(), n);
    if (!g.colors.empty())
        mesh.SetColors(g.colors.data(), n);
    if (!channel(!g.normals.empty(), kShaderChannelNormal, "normals") ||
        !channel(!g.tangents.empty(), kShaderChannelTangent, "tangents") ||
        !channel(!g.colors.empty(), kShaderChannelColor, "colours"))
        return false;
    for (int t = 0; t < 8; ++t)
    {
        if (!g.uv[t].empty())
            mesh.SetUV(t, g.uv[t].data(), 2, n);
        const std::string name = "texture coordinates " + std::to_string(t);
        if (!channel(!g.uv[t].empty(), kShaderChannelTexCoord0 + t, name.c_str()))
            return false;
    }
    if (!g.weights.empty() && !mesh.SetBoneWeights(g.weights.data(), n))
        return Refuse(error, "the mesh refused its joints and weights");
    // The sub-meshes must exist before SetIndices can fill them by number. Their count is read
    // back for the same reason as the vertex count.
    mesh.SetSubMeshCount(uint32_t(g.subMeshes.size()), false);
    if (size_t(mesh.GetSubMeshCount()) != g.subMeshes.size())
        return Refuse(error, "the mesh refused " + std::to_string(g.subMeshes.size()) + " sub-meshes");
    for (size_t s = 0; s < g.subMeshes.size(); ++s)
        if (!mesh.SetIndices(g.subMeshes[s].data(), uint32_t(g.subMeshes[s].size()), int(s), g.topologies[s], 0, 0))
            return Refuse(error, "the mesh refused the " + std::to_string(g.subMeshes[s].size()) +
                                     " indices of sub-mesh " + std::to_string(s) + " (see the log)");
    // The data is checked against n before it is handed over, so a shape never reaches the mesh
    // naming a vertex past its end.
    if (!g.shapes.IsValid(n))
        return Refuse(error, "the mesh's blend shapes name frames or vertices it does not have");
    mesh.SetBlendShapeData(g.shapes);
    if (!poses.empty())
    {
        mesh.SetBindPoses(poses.data(), poses.size());
        if (mesh.GetBindPoses().size() != poses.size())
            return Refuse(error, "the mesh refused its " + std::to_string(poses.size()) + " bind poses");
    }
    mesh.RecalculateBounds();
    return true;
}

// Generated shapes ------------------------------------------------------------------------------

struct ShapeBuilder
{
    // The arrays grow together through Vertex: entry i of positions and normals and floats 2i and
    // 2i + 1 of uv describe one vertex. indices always holds whole triangles.
    std::vector<Vector3f> positions, normals;
    std::vector<float> uv;
    std::vector<uint32_t> indices;

    uint32_t Vertex(const Vector3f& p, const Vector3f& n, float u, float v)
    {
        positions.push_back(p);
        normals.push_back(n);
        uv.push_back(u);
        uv.push_back(v);
        return uint32_t(positions.size() - 1);
    }
    // The corners are given in order around the quad. It is split along the diagonal from a to c,
    // and both halves keep the turning direction of a, b, c.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        indices.insert(indices.end(), {a, b, c, a, c, d});
    }
    // A grid of (columns + 1) x (rows + 1) vertices over origin + s * right + t * up, s and t in [0, 1].
    void Grid(const Vector3f& origin, const Vector3f& right, const Vector3f& up, const Vector3f& normal, int columns,
              int rows)
    {
        // Several grids may go into one builder, so indices count from the vertices already there.
        // columns and rows must be at least 1, since both are divisors below.
        const uint32_t base = uint32_t(positions.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c)
            {
                const float s = float(c) / float(columns), t = float(r) / float(rows);
                Vertex(origin + right * s + up * t, normal, s, t);
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
            {
                // A row has columns + 1 vertices. With 10 columns and base 0, the cell at row 1,
                // column 2 starts at 1 * 11 + 2 = 13, and its quad is 13, 24, 25, 14.
                const uint32_t a = base + uint32_t(r * (columns + 1) + c);
                Quad(a, a + uint32_t(columns + 1), a + uint32_t(columns + 2), a + 1);
            }
    }
    // A surface of revolution around y from a profile of (radius, height, normal radius, normal y).
    void Revolve(const std::vector<Vector4f>& profile, int segments)
    {
        // The profile needs at least two points, because v divides by its size minus one. Points
        // must run from low to high y, or the quads below would turn inwards.
        const uint32_t base = uint32_t(positions.size());
        for (size_t i = 0; i < profile.size(); ++i)
            for (int s = 0; s <= segments; ++s)
            {
                // The last vertex of a ring repeats the position of the first, up to rounding, so
                // that u can run on to 1 there instead of jumping back to 0. A ring of 24 segments
                // thus has 25 vertices.
                const float angle = 2.0f * kPi * float(s) / float(segments);
                const float cs = std::cos(angle), sn = std::sin(angle);
                const Vector4f& q = profile[i];
                Vertex(Vector3f(q.x * cs, q.y, q.x * sn), Normalize(Vector3f(q.z * cs, q.w, q.z * sn)),
                       float(s) / float(segments), float(i) / float(profile.size() - 1));
            }
        for (size_t i = 0; i + 1 < profile.size(); ++i)
            for (int s = 0; s < segments; ++s)
            {
                const uint32_t a = base + uint32_t(i * size_t(segments + 1) + size_t(s));
                const uint32_t b = a + uint32_t(segments + 1);
                Quad(a, b, b + 1, a + 1);
            }
    }
    void Disc(float y, float radius, bool up, int segments)
    {
        const Vector3f normal(0, up ? 1.0f : -1.0f, 0);
        // The centre comes first and the rim follows directly, so rim vertex s is centre + 1 + s.
        // The texture coordinates map the disc onto a circle in the middle of the unit square.
        const uint32_t centre = Vertex(Vector3f(0, y, 0), normal, 0.5f, 0.5f);
        for (int s = 0; s <= segments; ++s)
        {
            const float angle = 2.0f * kPi * float(s) / float(segments);
            Vertex(Vector3f(radius * std::cos(angle), y, radius * std::sin(angle)), normal, 0.5f + 0.5f * std::cos(angle),
                   0.5f + 0.5f * std::sin(angle));
        }
        for (int s = 0; s < segments; ++s)
        {
            const uint32_t a = centre + 1 + uint32_t(s);
            // The angle runs from x towards z, so a fan taken in that order faces down. The upper
            // disc swaps its two rim vertices to face up.
            if (up)
                indices.insert(indices.end(), {centre, a + 1, a});
            else
                indices.insert(indices.end(), {centre, a, a + 1});
        }
    }
};

// A closed convex mesh of flat-shaded triangles, each wound so that it faces away from the centre.
void ConvexTriangle(ShapeBuilder& b, Vector3f p0, Vector3f p1, Vector3f p2, const Vector3f& centre)
{
    // For the pyramid side (0,0,0), (-1,-1,1), (1,-1,1) with centre (0,0,0.5), the cross product
    // is (0,2,2). Its dot with p0 - centre is -1, so two corners are swapped and the normal
    // becomes (0,-2,-2), which points outwards.
    Vector3f n = Cross(p1 - p0, p2 - p0);
    if (Dot(n, p0 - centre) < 0.0f)
    {
        std::swap(p1, p2);
        n = -n;
    }
    n = Normalize(n);
    // Each triangle gets three vertices of its own. Sharing them would mean sharing normals, and
    // the faces would no longer be flat.
    const uint32_t a = b.Vertex(p0, n, 0, 0), c = b.Vertex(p1, n, 0, 1), d = b.Vertex(p2, n, 1, 1);
    b.indices.insert(b.indices.end(), {a, c, d});
}

// The icosahedron with its vertices on the unit sphere, subdivided `levels` times (each edge split
// in two and pushed out to the sphere), then scaled so that every face lies at least one unit from
// the centre: a light volume drawn with it covers the whole sphere of the light's range.
void LightSphere(ShapeBuilder& b, int levels)
{
    // The golden ratio. With it, the twelve corners below are those of a regular icosahedron, and
    // normalizing them puts each on the unit sphere.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3f> corners = {{-1, t, 0}, {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                     {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3f& c : corners)
        c = Normalize(c);
    std::vector<uint32_t> faces = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                   4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3, 9,  4, 3,  4,  2, 3, 2, 6, 3,
                                   6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6, 2, 10, 8,  6, 7, 9, 8, 1};
    // Each level turns a face into four, so the 20 faces become 80 and then 320. An edge's
    // midpoint is made once for each face that uses it, which does no harm because the triangles
    // share no vertices in the end.
    for (int level = 0; level < levels; ++level)
    {
        std::vector<uint32_t> finer;
        for (size_t f = 0; f + 2 < faces.size(); f += 3)
        {
            uint32_t mid[3];
            for (int e = 0; e < 3; ++e)
            {
                // mid[e] lies between corner e and the next one. The three outer triangles each
                // keep one old corner and the last one joins the midpoints, all turning the same
                // way as the parent.
                corners.push_back(Normalize(corners[faces[f + size_t(e)]] + corners[faces[f + size_t((e + 1) % 3)]]));
                mid[e] = uint32_t(corners.size() - 1);
            }
            finer.insert(finer.end(), {faces[f], mid[0], mid[2], mid[0], faces[f + 1], mid[1], mid[2], mid[1],
                                       faces[f + 2], mid[0], mid[1], mid[2]});
        }
        faces.swap(finer);
    }
    // Flat faces cut inside the sphere their corners lie on. The smallest distance from the centre
    // to a face's plane decides the scale: for the plain icosahedron it is about 0.795, so
    // everything grows by about 1.258.
    float nearest = 1.0f;
    for (size_t f = 0; f + 2 < faces.size(); f += 3)
    {
        const Vector3f& a = corners[faces[f]];
        const Vector3f n = Normalize(Cross(corners[faces[f + 1]] - a, corners[faces[f + 2]] - a));
        nearest = std::min(nearest, std::abs(Dot(n, a)));
    }
    const float scale = 1.0f / nearest;
    for (size_t f = 0; f + 2 < faces.size(); f += 3)
        ConvexTriangle(b, corners[faces[f]] * scale, corners[faces[f + 1]] * scale, corners[faces[f + 2]] * scale,
                       Vector3f(0, 0, 0));
}

// The names here must match GetGeneratedMeshShapes, which the caller checks first. A name without
// a branch would leave the builder empty and report nothing.
void BuildShape(const std::string& shape, ShapeBuilder& b)
{
    const Vector3f x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    if (shape == "quad")
        b.Grid(Vector3f(-0.5f, -0.5f, 0), x, y, Vector3f(0, 0, -1), 1, 1);
    else if (shape == "plane")
        b.Grid(Vector3f(-5, 0, 5), x * 10.0f, z * -10.0f, y, 10, 10);
    else if (shape == "cube")
    {
        // Six separate grids give 24 vertices, four per face, so that edges stay hard. Each face's
        // right and up are picked so that up x right is its normal: the first has y x x = -z.
        const float h = 0.5f;
        b.Grid(Vector3f(-h, -h, -h), x, y, -z, 1, 1);
        b.Grid(Vector3f(h, -h, h), -x, y, z, 1, 1);
        b.Grid(Vector3f(h, -h, -h), z, y, x, 1, 1);
        b.Grid(Vector3f(-h, -h, h), -z, y, -x, 1, 1);
        b.Grid(Vector3f(-h, h, -h), x, z, y, 1, 1);
        b.Grid(Vector3f(-h, -h, h), x, -z, -y, 1, 1);
    }
    else if (shape == "sphere")
    {
        // Seventeen rings from the bottom pole to the top one, at radius 0.5. The normal parts are
        // the same sine and cosine without the 0.5. At the poles the ring shrinks to a point, so
        // one triangle of each quad there has no area.
        std::vector<Vector4f> profile;
        for (int i = 0; i <= 16; ++i)
        {
            const float a = kPi * float(i) / 16.0f;
            profile.emplace_back(0.5f * std::sin(a), -0.5f * std::cos(a), std::sin(a), -std::cos(a));
        }
        b.Revolve(profile, 24);
    }
    else if (shape == "icosahedron")
        LightSphere(b, 0);
    else if (shape == "icosphere")
        LightSphere(b, 2);
    else if (shape == "pyramid")
    {
        // The spot light's volume: the apex at the light, the square base of half-size 1 at z = 1.
        const Vector3f apex(0, 0, 0), centre(0, 0, 0.5f);
        const Vector3f base[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
        // The corner order of these triangles does not matter, because ConvexTriangle turns each
        // away from centre, a point inside the pyramid. The two after the loop close the square
        // base.
        for (int i = 0; i < 4; ++i)
            ConvexTriangle(b, apex, base[i], base[(i + 1) % 4], centre);
        ConvexTriangle(b, base[0], base[1], base[2], centre);
        ConvexTriangle(b, base[0], base[2], base[3], centre);
    }
    else if (shape == "cylinder")
    {
        // The side and the two discs have rings of their own at the same places, because the
        // side's normals point outwards and the discs' along y.
        b.Revolve({Vector4f(0.5f, -1, 1, 0), Vector4f(0.5f, 1, 1, 0)}, 24);
        b.Disc(1, 0.5f, true, 24);
        b.Disc(-1, 0.5f, false, 24);
    }
    else if (shape == "capsule")
    {
        // Two half spheres in one rising profile: the lower ends at radius 0.5 and y = -0.5, the
        // upper starts at radius 0.5 and y = 0.5. The strip Revolve builds between those two rings
        // is the straight side, and the whole is 2 high.
        std::vector<Vector4f> profile;
        for (int i = 0; i <= 8; ++i)
        {
            const float a = 0.5f * kPi * float(i) / 8.0f;
            profile.emplace_back(0.5f * std::sin(a), -0.5f - 0.5f * std::cos(a), std::sin(a), -std::cos(a));
        }
        for (int i = 0; i <= 8; ++i)
        {
            const float a = 0.5f * kPi * float(i) / 8.0f;
            profile.emplace_back(0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a), std::cos(a), std::sin(a));
        }
        b.Revolve(profile, 24);
    }
}
} // namespace

const std::vector<std::string>& GetGeneratedMeshShapes()
{
    static const std::vector<std::string> shapes = {"quad",     "plane",   "cube",        "sphere",
                                                      "cylinder", "capsule", "icosahedron", "icosphere",
                                                      "pyramid"};
    return shapes;
}

bool BuildGeneratedMesh(const std::string& shape, Mesh& mesh, std::string& error)
{
    const std::vector<std::string>& shapes = GetGeneratedMeshShapes();
    // The check comes before anything is built, so an unknown name leaves the mesh as it was. A
    // new shape needs an entry in the list, a branch in BuildShape and its name in this message.
    if (std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
    {
        error = "there is no generated shape '" + shape + "' (quad, plane, cube, sphere, cylinder, capsule, icosahedron, icosphere, pyramid)";
        return false;
    }
    ShapeBuilder b;
    BuildShape(shape, b);
    // A generated shape takes the same way through Fill as a model. The channels left empty here,
    // such as tangents and colours, are skipped there, and the empty pose list sets no bind poses.
    GltfGeometry g;
    g.positions = b.positions;
    g.normals = b.normals;
    g.uv[0] = b.uv;
    g.subMeshes.push_back(b.indices);
    g.topologies.push_back(kMeshTopologyTriangles);
    if (!Fill(mesh, g, {}, error))
        return false;
    mesh.SetName(shape.c_str());
    return true;
}

namespace
{
// Only the first mesh and the first skin of the model are used. All primitives are read before the
// target is touched, so a refusal while reading leaves it unchanged.
bool BuildMeshFromModel(const tinygltf::Model& model, const std::string& fallbackName, Mesh& mesh, std::string& error)
{
    if (model.meshes.empty())
        return Refuse(error, "holds no mesh");
    const tinygltf::Mesh& source = model.meshes[0];
    if (source.primitives.empty())
        return Refuse(error, "mesh 0 has no primitives");
    const size_t jointCount = model.skins.empty() ? 0 : model.skins[0].joints.size();
    if (jointCount > kMaxGltfVertices)
        return Refuse(error, "skin 0 has too many joints");
    // The sum of all buffers is the most that the morph targets may read together.
    size_t modelBytes = 0;
    for (const tinygltf::Buffer& buffer : model.buffers)
        modelBytes += buffer.data.size();
    GltfGeometry g;
    for (size_t p = 0; p < source.primitives.size(); ++p)
        if (!ReadPrimitive(model, source.primitives[p], p, jointCount, modelBytes, g, error))
            return false;
    // A skin has to end up with one pose per joint, since joint numbers are checked against the
    // joint count. Without the accessor, glTF takes every inverse bind matrix as the identity, and
    // so does the last branch.
    std::vector<Matrix4x4f> poses;
    if (!model.skins.empty())
    {
        const tinygltf::Skin& skin = model.skins[0];
        if (skin.inverseBindMatrices >= 0)
        {
            GltfAccessorReader reader(model);
            std::vector<double> values;
            if (!reader.Read(skin.inverseBindMatrices, "skin 0 inverse bind matrices", 16, values, error))
                return false;
            if (reader.GetCount() != jointCount)
                return Refuse(error, "skin 0 has " + std::to_string(reader.GetCount()) + " inverse bind matrices for " +
                                         std::to_string(jointCount) + " joints");
            poses.resize(reader.GetCount());
            // The 16 numbers are copied in the accessor's order, which glTF defines as column by
            // column, with no transposing.
            for (size_t j = 0; j < poses.size(); ++j)
                for (int e = 0; e < 16; ++e)
                    poses[j].m_Data[e] = float(values[j * 16 + size_t(e)]);
        }
        else
            poses.assign(jointCount, Matrix4x4f::identity);
    }
    // A dry run on a mesh of its own first, so that a setter's refusal leaves the target as it was.
    Mesh* scratch = CreateObjectFromCode<Mesh>(kMemMesh);
    if (scratch == nullptr)
        return Refuse(error, "a mesh could not be made");
    // The result is kept so that the scratch mesh can be destroyed on both outcomes. Only when the
    // trial succeeds is the same data put into the target.
    const bool filled = Fill(*scratch, g, poses, error);
    DestroySingleObject(scratch);
    if (!filled || !Fill(mesh, g, poses, error))
        return false;
    mesh.SetName(!source.name.empty() ? source.name.c_str() : fallbackName.c_str());
    return true;
}
} // namespace

bool BuildMeshFromGltf(const std::string& path, Mesh& mesh, std::string& error)
{
    tinygltf::Model model;
    if (!LoadGltfModel(path, model, error))
        return false;
    return BuildMeshFromModel(model, GltfModelFileStem(path), mesh, error);
}

bool BuildMeshFromGltfBytes(const uint8_t* bytes, size_t size, const std::string& baseFolder, Mesh& mesh,
                            std::string& error)
{
    tinygltf::Model model;
    if (!LoadGltfModelFromBytes(bytes, size, baseFolder, model, error))
        return false;
    // Bytes in memory have no file name to fall back on, so a nameless mesh gets a fixed one.
    return BuildMeshFromModel(model, "Model", mesh, error);
}

bool WriteMeshAsset(Mesh& mesh, const MeshAssetOptions& options, std::vector<uint8_t>& out, std::string& error,
                    std::vector<uint8_t>* streamOut)
{
    // Writing changes the mesh it is given: its readable flag and compression level are set, and
    // with an external stream its vertex bytes are released. A caller that still needs those bytes
    // in the mesh must keep a copy.
    if (options.compression < 0 || options.compression > 3)
    {
        error = "the compression level must be 0 to 3";
        return false;
    }
    if (!options.externalStreamPath.empty())
    {
        if (options.compression != 0 || streamOut == nullptr)
        {
            error = "a packed mesh keeps no vertex bytes to stream";
            return false;
        }
        // The bytes go to their own file; the stored form keeps only their layout.
        VertexData& data = mesh.GetWritableSharedMeshData().m_VertexData;
        // The order matters: the bytes are copied and their size is noted in stream while data
        // still holds them, and only then are they released.
        streamOut->assign(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
        StreamingInfo stream;
        stream.offset = 0;
        stream.size = uint32_t(data.GetDataSize());
        stream.path = options.externalStreamPath.c_str();
        mesh.SetStreamData(stream);
        data.Deallocate();
    }
    mesh.SetIsReadable(options.readable);
    mesh.SetMeshCompression(options.compression);
    SerializedFileWriter::Settings settings;
    settings.bigEndian = options.bigEndian;
    SerializedFileWriter writer(settings);
    // The mesh is the only object in the file, stored under the fixed local ID. If this fails,
    // streamOut may already hold the vertex bytes, so the caller should use it only when the
    // result is true.
    if (!writer.AddObject(mesh, kMeshAssetLocalID) || !writer.Write(out))
    {
        error = "the mesh could not be written";
        return false;
    }
    return true;
}
