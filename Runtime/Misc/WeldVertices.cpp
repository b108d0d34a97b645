#include "Runtime/Misc/WeldVertices.h"
#include <cmath>
#include <cstring>
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The largest difference of two attribute floats that still welds: 1e-6 in single precision.
constexpr float kAttributeTolerance = 1e-6f;

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Buckets of the table: the smallest power of two not below the count (1 for 0 and 1).
uint32_t BucketCount(uint32_t count)
{
    if (count <= 1)
        return 1;
    uint32_t v = count - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

uint32_t HashPosition(const Vector3f& position)
{
    const uint32_t x = FloatBits(position.x);
    const uint32_t y = FloatBits(position.y);
    const uint32_t z = FloatBits(position.z);
    uint32_t h = (x + 11u * y - 17u * z) & 0x7FFFFFFFu;
    return h ^ (h >> 12) ^ (h >> 22);
}

bool AttributesMatch(const WeldVertexAttributes& a, const WeldVertexAttributes& b)
{
    for (int k = 0; k < 4; ++k)
    {
        if (a.words[k] != b.words[k])
            return false;
        // Written so that a NaN never matches.
        if (!(std::fabs(a.values[k] - b.values[k]) <= kAttributeTolerance))
            return false;
    }
    return true;
}
} // namespace

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<WeldVertexAttributes>& attributes,
                  dynamic_array<uint32_t>& indices, dynamic_array<uint32_t>& remap)
{
    const size_t vertexCount = positions.size();
    const bool hasAttributes = !attributes.empty();
    remap.clear();
    // Chain links are signed 32-bit vertex numbers.
    FAIL_IF_V(vertexCount > 0x7FFFFFFFu, false, "WeldVertices: %zu vertices are more than an index can name",
              vertexCount);
    FAIL_IF_V(hasAttributes && attributes.size() < vertexCount, false,
              "WeldVertices: %zu attribute records for %zu vertices", attributes.size(), vertexCount);
    for (size_t i = 0; i < indices.size(); ++i)
        FAIL_IF_V(indices[i] >= vertexCount, false, "WeldVertices: index %u at position %zu is beyond the %zu vertices",
                  indices[i], i, vertexCount);

    const uint32_t n = static_cast<uint32_t>(vertexCount);
    const uint32_t bucketCount = BucketCount(n);
    const uint32_t mask = bucketCount - 1;
    // One block for the bucket heads and the chain links of the unique vertices.
    int32_t* table = new int32_t[static_cast<size_t>(bucketCount) + n];
    int32_t* heads = table;
    int32_t* links = table + bucketCount;
    for (uint32_t b = 0; b < bucketCount; ++b)
        heads[b] = -1;

    remap.resize_uninitialized(n);
    Vector3f* position = positions.data();
    WeldVertexAttributes* attribute = hasAttributes ? attributes.data() : nullptr;
    uint32_t unique = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector3f p = position[i];
        const uint32_t bucket = HashPosition(p) & mask;
        int32_t match = -1;
        for (int32_t g = heads[bucket]; g >= 0; g = links[g])
        {
            // Component-wise float comparison: a NaN component never matches.
            if (position[g].x == p.x && position[g].y == p.y && position[g].z == p.z &&
                (attribute == nullptr || AttributesMatch(attribute[g], attribute[i])))
            {
                match = g;
                break;
            }
        }
        if (match >= 0)
        {
            remap[i] = static_cast<uint32_t>(match);
            continue;
        }
        // A unique vertex moves down to its compacted slot; unique <= i, so nothing unvisited
        // is overwritten.
        remap[i] = unique;
        position[unique] = p;
        if (attribute != nullptr)
            attribute[unique] = attribute[i];
        links[unique] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(unique);
        ++unique;
    }
    delete[] table;

    if (unique >= n)
        return false;
    positions.resize_uninitialized(unique);
    if (hasAttributes)
        attributes.resize_uninitialized(unique);
    for (uint32_t& index : indices)
        index = remap[index];
    return true;
}

bool WeldVertexPositions(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices,
                         dynamic_array<uint32_t>& remap)
{
    dynamic_array<WeldVertexAttributes> noAttributes(kMemDynamicArray);
    return WeldVertices(positions, noAttributes, indices, remap);
}
