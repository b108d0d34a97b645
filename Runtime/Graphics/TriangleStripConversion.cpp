/*
 * Turns 16-bit or 32-bit strip indices into 32-bit triangle lists. The public overloads forward to
 * one template per job, and appending counts the triangles first, sizes the output once and then
 * fills it.
 */
#include "Runtime/Graphics/TriangleStripConversion.h"

namespace
{
template <typename Index>
bool IsDegenerate(Index a, Index b, Index c)
{
    return a == b || b == c || a == c;
}

// Must use the same loop and degenerate test as Destripify, since its result sizes the buffer
// written there. Writing k + 2 < count keeps counts below 3 from wrapping around.
template <typename Index>
size_t CountTriangles(const Index* indices, size_t count)
{
    size_t triangles = 0;
    for (size_t k = 0; k + 2 < count; ++k)
        triangles += IsDegenerate(indices[k], indices[k + 1], indices[k + 2]) ? 0 : 1;
    return triangles;
}

template <typename Index>
void Destripify(const Index* indices, size_t count, uint32_t* destination)
{
    for (size_t k = 0; k + 2 < count; ++k)
    {
        const uint32_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
        if (IsDegenerate(a, b, c))
            continue;
        // Parity comes from the position in the strip, not from the number of triangles written,
        // so dropped joints do not disturb it. The strip 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3).
        const bool odd = (k & 1) != 0;
        *destination++ = odd ? b : a;
        *destination++ = odd ? a : b;
        *destination++ = c;
    }
}

template <typename Index>
void Append(const Index* indices, size_t count, dynamic_array<uint32_t>& output)
{
    const size_t start = output.size();
    output.resize_initialized(start + 3 * CountTriangles(indices, count), uint32_t(0));
    // The data pointer is taken after the resize, which may have moved the storage.
    Destripify(indices, count, output.data() + start);
}
} // namespace

size_t CountStripTriangles(const uint16_t* indices, size_t count)
{
    return CountTriangles(indices, count);
}

size_t CountStripTriangles(const uint32_t* indices, size_t count)
{
    return CountTriangles(indices, count);
}

void DestripifyIndices(const uint16_t* indices, size_t count, uint32_t* destination)
{
    Destripify(indices, count, destination);
}

void DestripifyIndices(const uint32_t* indices, size_t count, uint32_t* destination)
{
    Destripify(indices, count, destination);
}

void AppendStripTriangles(const uint16_t* indices, size_t count, dynamic_array<uint32_t>& output)
{
    Append(indices, count, output);
}

void AppendStripTriangles(const uint32_t* indices, size_t count, dynamic_array<uint32_t>& output)
{
    Append(indices, count, output);
}
