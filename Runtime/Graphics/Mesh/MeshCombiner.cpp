/*
 * Rebuilds a target mesh from one sub-mesh of each usable input. The inputs are filtered first,
 * before the target is touched; then a first pass over them sizes the vertex layout and a second
 * copies and converts the vertices, and only then are the indices rebased and written. Vertices
 * and indices walk the same filtered list and advance their offsets by the same vertex counts,
 * which is what keeps the indices pointing at the right vertices. The index format is fixed before
 * any index is written, and the bounds follow once both parts are in place.
 */
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Serves as the tolerance for scale comparisons and as the length below which a turned direction
// counts as zero.
constexpr float kScaleEpsilon = 0.00001f;
// The most vertices 16-bit indices can name.
constexpr uint32_t kMaxVerticesFor16BitIndices = 65535;

bool IsIdentityTilingOffset(const Vector4f& v)
{
    return v.x == 1.0f && v.y == 1.0f && v.z == 0.0f && v.w == 0.0f;
}

// The upper-left 3x3 of a matrix, by columns.
struct Basis
{
    Vector3f c[3];
    explicit Basis(const Matrix4x4f& m)
    {
        for (int col = 0; col < 3; ++col)
            c[col] = Vector3f(m.Get(0, col), m.Get(1, col), m.Get(2, col));
    }
    Basis() = default;
    Vector3f Apply(const Vector3f& v) const { return c[0] * v.x + c[1] * v.y + c[2] * v.z; }
    // Negative when the matrix mirrors: a scale of (-1, 1, 1) gives -1.
    float Determinant() const { return Dot(c[2], Cross(c[0], c[1])); }
};

// Decides how directions are turned: as they are, divided by one common length, or normalised one
// by one.
enum class ScaleClass
{
    kNone,
    kUniform,
    kNonUniform,
};

// Judges by the lengths of the columns. Scale (2, 2, 2) has squared lengths 4 and 4, a ratio of 1,
// and is uniform; scale (1, 2, 1) has 1 and 4, a ratio of 2, and is non-uniform.
ScaleClass ClassifyScale(const Basis& basis)
{
    float smallest = SqrMagnitude(basis.c[0]), largest = smallest;
    for (int col = 1; col < 3; ++col)
    {
        smallest = std::min(smallest, SqrMagnitude(basis.c[col]));
        largest = std::max(largest, SqrMagnitude(basis.c[col]));
    }
    if (smallest >= 1.0f - kScaleEpsilon && largest <= 1.0f + kScaleEpsilon)
        return ScaleClass::kNone;
    // A column of zero length skips the division and falls through to kNonUniform, whose path
    // copes with vectors that collapse to zero.
    if (smallest != 0.0f && std::sqrt(largest) / std::sqrt(smallest) < 1.0f + kScaleEpsilon)
        return ScaleClass::kUniform;
    return ScaleClass::kNonUniform;
}

// The inverse transpose of the basis (zero for a singular one).
Basis InverseTranspose(const Basis& b)
{
    // For scale (1, 2, 1) det is 2 and the columns become (1, 0, 0), (0, 0.5, 0) and (0, 0, 1): a
    // normal's y shrinks where the surface's y grows, which keeps the normal perpendicular to it.
    const float det = b.Determinant();
    Basis out;
    if (det == 0.0f)
    {
        out.c[0] = out.c[1] = out.c[2] = Vector3f(0.0f, 0.0f, 0.0f);
        return out;
    }
    // Column j of the inverse transpose is the cross product of the other two columns, over det.
    out.c[0] = Cross(b.c[1], b.c[2]) / det;
    out.c[1] = Cross(b.c[2], b.c[0]) / det;
    out.c[2] = Cross(b.c[0], b.c[1]) / det;
    return out;
}

// Turns directions by the instance's matrix as normals (or tangents) are turned.
class DirectionTransform
{
public:
    // The matrix is classified once per instance so that the per-vertex call stays cheap. Under a
    // non-uniform scale only normals need the inverse transpose; tangents lie in the surface and
    // turn with the plain basis.
    DirectionTransform(const Matrix4x4f& matrix, bool asNormal)
    {
        const Basis basis(matrix);
        m_Class = ClassifyScale(basis);
        m_Basis = basis;
        if (m_Class == ScaleClass::kUniform)
        {
            // Any column would do, since in this class all three lengths agree within the
            // tolerance.
            const float length = Magnitude(basis.c[0]);
            for (Vector3f& col : m_Basis.c)
                col = col / length;
        }
        else if (m_Class == ScaleClass::kNonUniform && asNormal)
            m_Basis = InverseTranspose(basis);
    }
    Vector3f operator()(const Vector3f& v) const
    {
        const Vector3f turned = m_Basis.Apply(v);
        // The basis keeps lengths here, so unit input stays unit without a square root per vertex;
        // input that is not of unit length is not normalised either.
        if (m_Class != ScaleClass::kNonUniform)
            return turned;
        const float length = Magnitude(turned);
        return length > kScaleEpsilon ? turned / length : Vector3f(0.0f, 0.0f, 0.0f);
    }

private:
    ScaleClass m_Class;
    Basis m_Basis;
};

bool HasSkinData(const Mesh& mesh)
{
    return mesh.GetSharedMeshData().HasBoneWeights();
}

// The valid inputs in order, and the index format the result needs; false when the call must
// end (the target is also an input).
bool CollectValidInstances(const dynamic_array<CombineInstance>& instances, const Mesh& target,
                           dynamic_array<const CombineInstance*>& valid, IndexFormat& format)
{
    // Starts from the target's own format, so a 32-bit target stays 32-bit even when the inputs
    // all use 16 bits.
    format = target.GetIndexFormat();
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const CombineInstance& instance = instances[i];
        const Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            TEVRA_LOG_WARNING("Combine mesh instance %zu is null.", i);
            continue;
        }
        // The target is cleared before the inputs are read, so its own vertices would be gone by
        // the time they were copied. Returning here comes before any change to it.
        if (mesh == &target)
        {
            TEVRA_LOG_ERROR_OBJECT(target.GetInstanceID(),
                                   "Cannot combine into a mesh that is also in the CombineInstances input: %s",
                                   target.GetName());
            return false;
        }
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= mesh->GetSubMeshCount())
        {
            TEVRA_LOG_WARNING("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh->GetName());
            continue;
        }
        if (!mesh->GetIsReadable())
        {
            TEVRA_LOG_WARNING("Cannot combine mesh that does not allow access: %s", mesh->GetName());
            continue;
        }
        if (mesh->GetVertexCount() == 0)
            continue;
        // Of the conditions tested there, only the absent vertex bytes can still fail at this
        // point.
        if (!IsValidCombineInstance(instance))
        {
            TEVRA_LOG_WARNING("Cannot combine mesh: %s", mesh->GetName());
            continue;
        }
        // Keeps a pointer into the caller's array, which must not change while the list is in use.
        // Skipped inputs leave no gap: if the second of three is skipped, the third becomes
        // sub-mesh 1 of an unmerged result.
        valid.push_back(&instance);
        if (mesh->GetIndexFormat() == kIndexFormatUInt32)
            format = kIndexFormatUInt32;
    }
    return true;
}

// The iterator points into the target's current vertex bytes, so it has to be made after the last
// resize. Callers test IsNull to find channels the target lacks.
template <class T>
StrideIterator<T> Channel(const Mesh& target, int channel)
{
    return target.GetVertexData().MakeBegin<T>(channel);
}

void CombineMeshVertices(const dynamic_array<const CombineInstance*>& valid, Mesh& target, bool transformVertices)
{
    uint32_t vertexCount = 0;
    // Positions are part of the result even when no input is valid.
    ShaderChannelMask mask = ChannelBit(kShaderChannelVertex);
    ChannelFormat formats[kShaderChannelCount];
    std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, formats);
    int uvDimensions[8] = {};
    bool skinned = false;
    size_t bindPoseTotal = 0;
    for (const CombineInstance* instance : valid)
    {
        const Mesh& mesh = *instance->mesh;
        // Counts the sub-mesh's vertex range, not the whole mesh; vertices outside the range are
        // not copied.
        vertexCount += mesh.GetSubMesh(instance->subMeshIndex).vertexCount;
        ShaderChannelMask m = mesh.GetAvailableChannels();
        int d[8];
        for (int t = 0; t < 8; ++t)
            d[t] = mesh.HasChannel(kShaderChannelTexCoord0 + t)
                       ? mesh.GetVertexData().GetChannel(kShaderChannelTexCoord0 + t).GetDimension()
                       : 0;
        const ShaderChannelMask uv0 = ChannelBit(kShaderChannelTexCoord0);
        const ShaderChannelMask uv1 = ChannelBit(kShaderChannelTexCoord0 + 1);
        const ShaderChannelMask uv2 = ChannelBit(kShaderChannelTexCoord0 + 2);
        // A lightmap transform needs coordinates to act on. An input that has only set 0 therefore
        // asks for set 1 with the same dimension, and the copy loop below fills it from set 0
        // before scaling.
        if ((m & uv0) != 0 && (m & uv1) == 0 && !IsIdentityTilingOffset(instance->lightmapTilingOffset))
            m |= uv1, d[1] = d[0];
        if ((m & uv0) != 0 && (m & uv2) == 0 && !IsIdentityTilingOffset(instance->dynamicLightmapTilingOffset))
            m |= uv2, d[2] = d[0];
        for (int t = 0; t < 8; ++t)
            uvDimensions[t] = std::max(uvDimensions[t], d[t]);
        mask |= m;
        if (HasSkinData(mesh) && !mesh.GetBindPoses().empty())
            skinned = true;
        // Inputs without weights count too, because the copy loop advances boneOffset by the pose
        // count of each input.
        bindPoseTotal += mesh.GetBindPoses().size();
    }
    int running = 0;
    for (int t = 0; t < 8; ++t)
    {
        // A set missing from an input is filled from its nearest lower set, so each set must be at
        // least as wide as those below it. Dimensions 2, 0, 3, 0 become 2, 2, 3, 3; a width of 0
        // or 1 is then stored as 2.
        running = std::max(running, uvDimensions[t]);
        uvDimensions[t] = running;
        formats[kShaderChannelTexCoord0 + t] =
            ChannelFormat{kVertexFormatFloat, static_cast<uint8_t>(std::clamp(running, 2, 4))};
    }
    // The skin channels come all together or not at all: weights without a single bind pose among
    // the weighted inputs are dropped.
    if (!skinned)
        mask &= ~kShaderChannelsSkin;
    else
        mask |= kShaderChannelsSkin;

    target.Clear(true);
    // The mask is passed a second time as the reformat mask, so channels the target already had
    // also take the formats chosen above.
    target.ResizeVertices(vertexCount, mask, mask, formats);
    if (skinned)
    {
        // Poses and hashes get their full size first, with identity and 0 as filler; each input
        // then overwrites its own slice.
        dynamic_array<Matrix4x4f> poses(bindPoseTotal, Matrix4x4f::identity, kMemTempAlloc);
        target.SetBindPoses(poses.data(), poses.size());
        target.GetBoneNameHashesForWrite().resize_initialized(bindPoseTotal, 0u);
    }

    // Positions, normals and tangents, each read converted to floats from whatever the source stores.
    uint32_t offset = 0;
    dynamic_array<Vector3f> vectors(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<float> floats(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    // These iterators are used until the copy loop ends, so nothing inside it may resize the
    // target's vertices. The skin weights are gathered in an array of their own and set after the
    // loop.
    StrideIterator<Vector3f> positions = Channel<Vector3f>(target, kShaderChannelVertex);
    StrideIterator<Vector3f> normals = Channel<Vector3f>(target, kShaderChannelNormal);
    StrideIterator<Vector4f> tangentOut = Channel<Vector4f>(target, kShaderChannelTangent);
    StrideIterator<uint8_t> colorOut = Channel<uint8_t>(target, kShaderChannelColor);
    dynamic_array<BoneWeights4> weights(kMemTempAlloc);
    if (skinned)
        weights.resize_initialized(vertexCount, BoneWeights4{});
    size_t boneOffset = 0;
    for (const CombineInstance* instance : valid)
    {
        const Mesh& mesh = *instance->mesh;
        const SubMesh& range = mesh.GetSubMesh(instance->subMeshIndex);
        const uint32_t first = range.firstVertex, count = range.vertexCount;
        const size_t n = mesh.GetVertexCount();
        // The getters write the whole mesh, so the scratch arrays hold n elements and are read at
        // first + v, while the target is written at offset + v. With first 10 and offset 24,
        // source vertex 10 lands at 24.
        vectors.resize_uninitialized(n);
        mesh.GetVertices(vectors.data());
        for (uint32_t v = 0; v < count; ++v)
        {
            const Vector3f& p = vectors[first + v];
            positions[offset + v] = transformVertices ? instance->matrix.MultiplyPoint3(p) : p;
        }
        if (!normals.IsNull())
        {
            const bool has = mesh.HasChannel(kShaderChannelNormal);
            if (has)
                mesh.GetNormals(vectors.data());
            const DirectionTransform turn(instance->matrix, true);
            // Missing normals become straight up, and this default is not turned by the matrix.
            for (uint32_t v = 0; v < count; ++v)
                normals[offset + v] =
                    !has ? Vector3f(0.0f, 1.0f, 0.0f) : transformVertices ? turn(vectors[first + v]) : vectors[first + v];
        }
        if (!tangentOut.IsNull())
        {
            const bool has = mesh.HasChannel(kShaderChannelTangent);
            if (has)
            {
                tangents.resize_uninitialized(n);
                mesh.GetTangents(tangents.data());
            }
            const DirectionTransform turn(instance->matrix, false);
            for (uint32_t v = 0; v < count; ++v)
            {
                if (!has)
                {
                    tangentOut[offset + v] = Vector4f(1.0f, 0.0f, 0.0f, 1.0f);
                    continue;
                }
                const Vector4f& t = tangents[first + v];
                const Vector3f xyz = transformVertices ? turn(Vector3f(t.x, t.y, t.z)) : Vector3f(t.x, t.y, t.z);
                // The w part is a sign and not a direction, so it is carried over as it is.
                tangentOut[offset + v] = Vector4f(xyz.x, xyz.y, xyz.z, t.w);
            }
        }
        for (int k = 0; k < 8; ++k)
        {
            const int channel = kShaderChannelTexCoord0 + k;
            StrideIterator<float> out = Channel<float>(target, channel);
            if (out.IsNull())
                continue;
            // Repeats the lower limit of 2 used for the formats, so the loop writes as many floats
            // as the channel holds.
            const int dimension = uvDimensions[k] < 2 ? 2 : uvDimensions[k];
            int source = 0;
            // Looks downwards for the nearest set the input has. With sets 0 and 2 present, set 3
            // reads from 2 and set 1 from 0. The search ends at 1, so set 0 is the last resort
            // whether it exists or not, and the next line tests that.
            for (int j = k; j >= 1; --j)
                if (mesh.HasChannel(kShaderChannelTexCoord0 + j))
                {
                    source = j;
                    break;
                }
            const bool present = mesh.HasChannel(kShaderChannelTexCoord0 + source);
            const int sourceDimension =
                present ? mesh.GetVertexData().GetChannel(kShaderChannelTexCoord0 + source).GetDimension() : 0;
            if (present)
            {
                floats.resize_uninitialized(n * static_cast<size_t>(sourceDimension));
                mesh.GetUV(source, sourceDimension, floats.data());
            }
            const Vector4f* tiling = k == 1   ? &instance->lightmapTilingOffset
                                     : k == 2 ? &instance->dynamicLightmapTilingOffset
                                              : nullptr;
            const bool scale = tiling != nullptr && dimension >= 2 && !IsIdentityTilingOffset(*tiling);
            for (uint32_t v = 0; v < count; ++v)
            {
                float* uv = &out[offset + v];
                // Components the source does not have, or all of them when no set was found,
                // become 0.
                for (int c = 0; c < dimension; ++c)
                    uv[c] = c < sourceDimension ? floats[(first + v) * static_cast<size_t>(sourceDimension) + c] : 0.0f;
                if (scale)
                {
                    // With tiling (0.5, 0.5, 0.25, 0) the coordinate (1, 1) becomes (0.75, 0.5).
                    uv[0] = uv[0] * tiling->x + tiling->z;
                    uv[1] = uv[1] * tiling->y + tiling->w;
                }
            }
        }
        if (!colorOut.IsNull())
        {
            const bool has = mesh.HasChannel(kShaderChannelColor);
            if (has)
            {
                colors.resize_uninitialized(n);
                mesh.GetColors32(colors.data());
            }
            for (uint32_t v = 0; v < count; ++v)
            {
                // White is the neutral colour for inputs that have none.
                const ColorRGBA32 c = has ? colors[first + v] : ColorRGBA32(255, 255, 255, 255);
                std::memcpy(&colorOut[offset + v], &c, 4);
            }
        }
        if (skinned)
        {
            const size_t poses = mesh.GetBindPoses().size();
            const BoneWeights4* source =
                HasSkinData(mesh) ? static_cast<const BoneWeights4*>(
                                        const_cast<SharedMeshData&>(mesh.GetSharedMeshData()).GetBoneWeights(4))
                                  : nullptr;
            // Vertices of an input without skin data keep the value-initialised weights.
            if (source != nullptr)
                for (uint32_t v = 0; v < count; ++v)
                {
                    BoneWeights4 w = source[first + v];
                    // Bone numbers move past the poses of earlier inputs: after an input with 10
                    // poses, bone 2 of the next one becomes 12.
                    for (int32_t& bone : w.boneIndex)
                        bone += static_cast<int32_t>(boneOffset);
                    weights[offset + v] = w;
                }
            // SetBindPoses takes the full array, so the poses are copied out, this input's slice
            // is replaced and the whole is set again.
            dynamic_array<Matrix4x4f> all(target.GetBindPoses(), kMemTempAlloc);
            std::copy(mesh.GetBindPoses().begin(), mesh.GetBindPoses().end(), all.begin() + boneOffset);
            target.SetBindPoses(all.data(), all.size());
            dynamic_array<uint32_t>& hashes = target.GetBoneNameHashesForWrite();
            const dynamic_array<uint32_t>& names = mesh.GetBoneNameHashes();
            // The hashes are used only when there is exactly one per pose; otherwise this input's
            // bones keep 0.
            for (size_t b = 0; b < poses; ++b)
                hashes[boneOffset + b] = names.size() == poses ? names[b] : 0u;
            boneOffset += poses;
        }
        offset += count;
    }
    if (skinned)
    {
        target.SetBoneWeights(weights.data(), vertexCount);
        // The first valid input provides the root bone. front() exists here because skinned can
        // only be set by an entry of the list.
        target.SetRootBoneNameHash(valid.front()->mesh->GetRootBoneNameHash());
    }
}

// Has to run after CombineMeshVertices, whose Clear removes the target's sub-meshes and indices.
void CombineMeshIndices(const dynamic_array<const CombineInstance*>& valid, Mesh& target, bool mergeToSingleSubMesh)
{
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    dynamic_array<uint32_t> merged(kMemTempAlloc);
    const int flags = Mesh::kSetIndicesDontCheckRange | Mesh::kSetIndicesKeepPhysics;
    target.SetSubMeshCount(mergeToSingleSubMesh ? (valid.empty() ? 0u : 1u) : static_cast<uint32_t>(valid.size()),
                           false);
    uint32_t offset = 0;
    for (size_t i = 0; i < valid.size(); ++i)
    {
        const CombineInstance& instance = *valid[i];
        const SubMesh& range = instance.mesh->GetSubMesh(instance.subMeshIndex);
        instance.mesh->GetTriangles(triangles, instance.subMeshIndex, true);
        // The indices count from the start of the source mesh and are moved to this input's place
        // in the target. With firstVertex 10 and offset 24, index 12 becomes 26.
        for (uint32_t& index : triangles)
            index = index - range.firstVertex + offset;
        // A mirroring matrix turns the triangles' winding: written back to front it turns again.
        if (Basis(instance.matrix).Determinant() < 0.0f)
            std::reverse(triangles.begin(), triangles.end());
        offset += range.vertexCount;
        if (mergeToSingleSubMesh)
            merged.insert(merged.end(), triangles.begin(), triangles.end());
        else
            target.SetIndices(triangles.data(), static_cast<uint32_t>(triangles.size()), static_cast<int>(i),
                              kMeshTopologyTriangles, flags, 0);
    }
    if (mergeToSingleSubMesh && !valid.empty())
        target.SetIndices(merged.data(), static_cast<uint32_t>(merged.size()), 0, kMeshTopologyTriangles, flags, 0);
}
} // namespace

bool IsValidCombineInstance(const CombineInstance& instance)
{
    return instance.mesh != nullptr && instance.mesh->GetVertexData().GetDataPtr() != nullptr &&
           instance.subMeshIndex >= 0 && instance.subMeshIndex < instance.mesh->GetSubMeshCount();
}

void CombineMeshes(const dynamic_array<CombineInstance>& instances, Mesh& target, bool mergeToSingleSubMesh,
                   bool transformVertices)
{
    if (!target.GetIsReadable())
    {
        TEVRA_LOG_ERROR_OBJECT(target.GetInstanceID(), "Cannot combine into mesh that does not allow access: %s",
                               target.GetName());
        return;
    }
    dynamic_array<const CombineInstance*> valid(kMemTempAlloc);
    IndexFormat format = kIndexFormatUInt16;
    if (!CollectValidInstances(instances, target, valid, format))
        return;
    // 16-bit indices cannot name more vertices; the result takes 32-bit ones instead.
    uint64_t vertexCount = 0;
    // Summed in 64 bits, so a large total cannot wrap round and pass the limit below. 65535
    // vertices still fit 16-bit indices; 65536 switch to 32 bits.
    for (const CombineInstance* instance : valid)
        vertexCount += instance->mesh->GetSubMesh(instance->subMeshIndex).vertexCount;
    if (vertexCount > kMaxVerticesFor16BitIndices)
        format = kIndexFormatUInt32;
    target.SetIndexFormat(format);
    CombineMeshVertices(valid, target, transformVertices);
    CombineMeshIndices(valid, target, mergeToSingleSubMesh);
    // Bounds need the final positions and indices, so this follows both combine steps. The device
    // adjustment stays last, as the steps before it work on the float formats chosen for the
    // combined vertices.
    target.RecalculateBoundsAndNotify();
    target.AdjustVertexFormatForDevice();
}
