/*
 * Decodes a glTF accessor into a flat array of doubles, so importers need not care how the file
 * stores its numbers. Read follows the chain from accessor to buffer view to buffer, testing each
 * link before using the next, then hands each stored value to Decode. The two size functions drive
 * both the bounds arithmetic and the refusals: a 0 from either means a layout that Read turns
 * down. A successful Read also leaves the element count and size in the reader, where they stay
 * until the next success.
 */
#include "DataBuilder/GltfAccessorReader.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tiny_gltf.h>

namespace
{
// Four to a vertex of the largest model a mesh takes, and far more keys than any animation
// needs: keeps a hostile count from asking for gigabytes.
constexpr size_t kMaxElements = size_t(1u << 22) * 4;

// Returns false so that a caller can store the reason and leave in one statement.
bool Fail(std::string& error, std::string reason)
{
    error = std::move(reason);
    return false;
}

// Reads one value at p, which need not be aligned for its type; that is why the wider types are
// copied out with memcpy instead of through a cast pointer. The normalized flag has no effect on
// floats and 32-bit integers.
double Decode(const unsigned char* p, int type, bool normalized)
{
    switch (type)
    {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
        {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0 : p[0];
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        {
            // Signed bytes reach one step further down than up: -128 / 127 is about -1.008, so the
            // result is clamped to -1. The 16-bit case below does the same for -32768.
            const int8_t v = int8_t(p[0]);
            return normalized ? std::max(v / 127.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.0 : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        {
            int16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? std::max(v / 32767.0, -1.0) : v;
        }
        // Unsigned int lands here. Read has already refused component types of unknown size, so a
        // type added to GltfComponentSize needs its own case above or it is read as four bytes.
        default:
        {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}
} // namespace

// The 2x2 and 3x3 matrix types fall to 0 and are therefore refused by Read.
int GltfComponentCount(int type)
{
    switch (type)
    {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;
    }
}

int GltfComponentSize(int componentType)
{
    switch (componentType)
    {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

bool GltfAccessorReader::Read(int index, const std::string& what, int wantedComponents, std::vector<double>& out,
                              std::string& error)
{
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    if (index < 0 || size_t(index) >= m_Model.accessors.size())
        return Fail(error, what + " names accessor " + std::to_string(index) + ", which does not exist");
    const std::string name = what + ": accessor " + std::to_string(index);
    const tinygltf::Accessor& accessor = m_Model.accessors[size_t(index)];
    if (accessor.sparse.isSparse)
        return Fail(error, name + " is sparse, which is not supported");
    const int components = GltfComponentCount(accessor.type);
    // An unknown type is refused even when the caller takes any component count, because an
    // element size of 0 would make the bounds checks below meaningless.
    if (components == 0 || (wantedComponents != 0 && components != wantedComponents))
        return Fail(error, name + " has " + std::to_string(components) + " components where " +
                               std::to_string(wantedComponents) + " are needed");
    const int size = GltfComponentSize(accessor.componentType);
    if (size == 0)
        return Fail(error, name + " has an unknown component type " + std::to_string(accessor.componentType));
    // Tested before out is resized, so the count in the file cannot decide the allocation by
    // itself.
    if (accessor.count > kMaxElements)
        return Fail(error, name + " has " + std::to_string(accessor.count) + " elements, too many");
    if (accessor.bufferView < 0 || size_t(accessor.bufferView) >= m_Model.bufferViews.size())
        return Fail(error, name + " names buffer view " + std::to_string(accessor.bufferView) + ", which does not exist");
    const tinygltf::BufferView& view = m_Model.bufferViews[size_t(accessor.bufferView)];
    const std::string viewName = name + "'s buffer view " + std::to_string(accessor.bufferView);
    if (view.buffer < 0 || size_t(view.buffer) >= m_Model.buffers.size())
        return Fail(error, viewName + " names buffer " + std::to_string(view.buffer) + ", which does not exist");
    const std::vector<unsigned char>& data = m_Model.buffers[size_t(view.buffer)].data;
    const uint64_t element = uint64_t(components) * uint64_t(size);
    // A stride of 0 means the elements are tightly packed.
    const uint64_t stride = view.byteStride != 0 ? view.byteStride : element;
    if (stride < element)
        return Fail(error, name + " has elements of " + std::to_string(element) + " bytes every " +
                               std::to_string(stride) + ", a stride shorter than its elements");
    // Offsets and lengths are compared with what remains, never summed: a stored offset near the
    // top of the range would wrap around to a small total.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
        return Fail(error, viewName + " (offset " + std::to_string(view.byteOffset) + ", " +
                               std::to_string(view.byteLength) + " bytes) lies past the end of buffer " +
                               std::to_string(view.buffer) + " (" + std::to_string(data.size()) + " bytes)");
    bool fits = accessor.byteOffset <= view.byteLength;
    if (fits && accessor.count > 0)
    {
        // The last element needs only its own bytes, not a full stride. With a view of 32 bytes,
        // offset 0, elements of 12 bytes and a stride of 16, (32 - 12) / 16 = 1, so a count of 2
        // fits (it ends at byte 28) and a count of 3 does not. Testing element against room first
        // keeps the subtraction from wrapping.
        const uint64_t room = view.byteLength - accessor.byteOffset;
        fits = element <= room && uint64_t(accessor.count - 1) <= (room - element) / stride;
    }
    if (!fits)
        return Fail(error, name + " (offset " + std::to_string(accessor.byteOffset) + ", " +
                               std::to_string(accessor.count) + " elements of " + std::to_string(element) +
                               " bytes every " + std::to_string(stride) + ") reaches past the end of buffer view " +
                               std::to_string(accessor.bufferView) + " (" + std::to_string(view.byteLength) + " bytes)");
    out.resize(accessor.count * size_t(components));
    const unsigned char* base = data.data() + view.byteOffset + accessor.byteOffset;
    const bool floats = accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
    for (size_t e = 0; e < accessor.count; ++e)
        for (int c = 0; c < components; ++c)
        {
            // Elements lie stride bytes apart in the buffer but are packed without gaps in out.
            const double value =
                Decode(base + e * stride + size_t(c) * size_t(size), accessor.componentType, accessor.normalized);
            if (floats && !std::isfinite(value))
                return Fail(error, name + " holds a value that is not finite (element " + std::to_string(e) + ")");
            out[e * size_t(components) + size_t(c)] = value;
        }
    // Set only on success: after a refusal the getters still tell of the accessor read before.
    m_Count = accessor.count;
    m_ElementBytes = size_t(element);
    return true;
}
