/*
 * Writes vertices into a packed output stream, taking the fastest of three routes that fits the
 * request. TransformVertices first tries the maths library's kernels, then the sprite writers, and
 * otherwise falls through to a general loop. For the loop, PrepareMatrices derives separate
 * position, normal and tangent matrices from the one input matrix, and the flags pick one of nine
 * instantiations of TransformLoop through DispatchTangent. The bytes the loop writes per vertex
 * have to agree with TransformVerticesOutputStride, so a new output attribute needs a change in
 * both.
 */
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include <cstring>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/VertexTransformKernels.h"

namespace
{
// Three matrices are kept because mirroring applies to positions alone and the inverse transpose
// to normals alone. m has four floats per column, while n and t have three, so element (row r,
// column c) is m[c * 4 + r] but t[c * 3 + r].
struct TransformMatrices
{
    float m[16];  // positions (mirrored)
    float n[9];   // normals, column-major
    float t[9];   // tangents: M's upper 3x3, not mirrored
};

// Treats the matrix as affine: the fourth row is not read and there is no divide by w. out must
// not overlap p, since out[0] is written before p[0] is read again for out[1].
inline void TransformPointTo(const float* m, const float* p, float* out)
{
    out[0] = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    out[1] = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    out[2] = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
}

// Leaves out the translation and does not normalise: under a uniform scale of 2, a unit vector
// comes out with length 2. As with points, out must not overlap v.
inline void TransformDirectionTo(const float* a, const float* v, float* out)
{
    out[0] = a[0] * v[0] + a[3] * v[1] + a[6] * v[2];
    out[1] = a[1] * v[0] + a[4] * v[1] + a[7] * v[2];
    out[2] = a[2] * v[0] + a[5] * v[1] + a[8] * v[2];
}

// The inverse transpose of a 3x3 matrix (column-major); the matrix itself when it is singular.
void InverseTranspose3(const float* a, float* out)
{
    // Columns c0, c1, c2: the inverse transpose has columns (c1 x c2, c2 x c0, c0 x c1) / det.
    const float* c0 = a;
    const float* c1 = a + 3;
    const float* c2 = a + 6;
    // For a matrix that scales x by 2, the three cross products are (1,0,0), (0,2,0) and (0,0,2)
    // and det is 2, so the result scales x by 0.5 and leaves y and z at 1.
    float r[9] = {c1[1] * c2[2] - c1[2] * c2[1], c1[2] * c2[0] - c1[0] * c2[2], c1[0] * c2[1] - c1[1] * c2[0],
                  c2[1] * c0[2] - c2[2] * c0[1], c2[2] * c0[0] - c2[0] * c0[2], c2[0] * c0[1] - c2[1] * c0[0],
                  c0[1] * c1[2] - c0[2] * c1[1], c0[2] * c1[0] - c0[0] * c1[2], c0[0] * c1[1] - c0[1] * c1[0]};
    // The determinant is c0 dot (c1 x c2), so the first cross product is reused here.
    const float det = c0[0] * r[0] + c0[1] * r[1] + c0[2] * r[2];
    // Only an exact zero takes this branch, which avoids the division below and still gives the
    // caller a usable direction matrix.
    if (det == 0.0f)
    {
        std::memcpy(out, a, sizeof(float) * 9);
        return;
    }
    const float inv = 1.0f / det;
    for (int i = 0; i < 9; ++i)
        out[i] = r[i] * inv;
}

// The order of steps matters: t is copied from m and n is derived from t before any sign changes
// in m, so mirrored positions keep unmirrored normals and tangents.
TransformMatrices PrepareMatrices(const Matrix4x4f& matrix, uint32_t flags)
{
    TransformMatrices out;
    std::memcpy(out.m, matrix.GetPtr(), sizeof(out.m));
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.t[c * 3 + r] = out.m[c * 4 + r];
    if ((flags & kTransformVerticesInverseTranspose) != 0)
        InverseTranspose3(out.t, out.n);
    else
        std::memcpy(out.n, out.t, sizeof(out.n));
    // Mirroring scales the x or y axis of the position transform only.
    if ((flags & kTransformVerticesMirrorX) != 0)
        for (int r = 0; r < 4; ++r)
            out.m[r] = -out.m[r];
    if ((flags & kTransformVerticesMirrorY) != 0)
        for (int r = 0; r < 4; ++r)
            out.m[4 + r] = -out.m[4 + r];
    return out;
}

// How a vertex's normal and tangent are written.
enum NormalMode
{
    kNormalNone,
    kNormalTransformed,
    kNormalConstant,
};
enum TangentMode
{
    kTangentNone,
    kTangentTransformed,
    kTangentConstant,
};

// The normal and tangent modes are template parameters, so their branches are settled at compile
// time and not per vertex; colour, extra words and padding stay run-time tests. Attributes are
// appended by moving out forward, so the order of the blocks below is the output format.
template <NormalMode kNormal, TangentMode kTangent>
void TransformLoop(uint8_t* out, const TransformMatrices& x, uint32_t count, const uint8_t* in, uint32_t stride,
                   const uint8_t* extra, uint32_t extraStride, uint32_t extraWords, uint32_t tangentOffset,
                   const float* constantNormal, const float* constantTangent, bool color, uint32_t colorWord,
                   bool padding)
{
    for (uint32_t v = 0; v < count; ++v, in += stride)
    {
        float p[3];
        // Every read and write goes through memcpy because the byte pointers carry no promise of
        // float alignment.
        std::memcpy(p, in, sizeof(p));
        // The fourth float is used only by the tangent, for its w; positions and normals copy 12
        // bytes out of it.
        float o[4];
        TransformPointTo(x.m, p, o);
        std::memcpy(out, o, 12);
        out += 12;
        if constexpr (kNormal == kNormalTransformed)
        {
            float n[3];
            // A transformed normal is read straight after the 12-byte position, whatever else the
            // source vertex holds.
            std::memcpy(n, in + 12, sizeof(n));
            TransformDirectionTo(x.n, n, o);
            std::memcpy(out, o, 12);
            out += 12;
        }
        else if constexpr (kNormal == kNormalConstant)
        {
            std::memcpy(out, constantNormal, 12);
            out += 12;
        }
        if constexpr (kTangent == kTangentTransformed)
        {
            float t[4];
            std::memcpy(t, in + tangentOffset, sizeof(t));
            TransformDirectionTo(x.t, t, o);
            // w is a sign and not a direction, so it passes through without the matrix.
            o[3] = t[3];
            std::memcpy(out, o, 16);
            out += 16;
        }
        else if constexpr (kTangent == kTangentConstant)
        {
            std::memcpy(out, constantTangent, 16);
            out += 16;
        }
        if (color)
        {
            std::memcpy(out, &colorWord, 4);
            out += 4;
        }
        // extra moves with its own stride, apart from in, and is not touched when there are no
        // extra words, which is the case where it may be null.
        if (extraWords != 0)
        {
            std::memcpy(out, extra, size_t(extraWords) * 4);
            out += size_t(extraWords) * 4;
            extra += extraStride;
        }
        if (padding)
        {
            std::memset(out, 0, 8);
            out += 8;
        }
    }
}

// Turns the run-time tangent mode into a template argument; the normal mode was already fixed by
// the caller's switch.
template <NormalMode kNormal>
void DispatchTangent(TangentMode tangent, uint8_t* out, const TransformMatrices& x, uint32_t count, const uint8_t* in,
                     uint32_t stride, const uint8_t* extra, uint32_t extraStride, uint32_t extraWords,
                     uint32_t tangentOffset, const float* constantNormal, const float* constantTangent, bool color,
                     uint32_t colorWord, bool padding)
{
    switch (tangent)
    {
    case kTangentNone:
        TransformLoop<kNormal, kTangentNone>(out, x, count, in, stride, extra, extraStride, extraWords, tangentOffset,
                                             constantNormal, constantTangent, color, colorWord, padding);
        break;
    case kTangentTransformed:
        TransformLoop<kNormal, kTangentTransformed>(out, x, count, in, stride, extra, extraStride, extraWords,
                                                    tangentOffset, constantNormal, constantTangent, color, colorWord,
                                                    padding);
        break;
    case kTangentConstant:
        TransformLoop<kNormal, kTangentConstant>(out, x, count, in, stride, extra, extraStride, extraWords,
                                                 tangentOffset, constantNormal, constantTangent, color, colorWord,
                                                 padding);
        break;
    }
}
} // namespace

// The colour in the high 32 bits does not disturb these tests, since each mask covers low bits
// only. Transformed and constant normals share one slot, so setting both flags still adds 12, and
// the same holds for tangents. Normal, colour and 10 extra bytes give 12 + 12 + 4 + 8 = 36.
uint32_t TransformVerticesOutputStride(uint64_t flags, uint32_t extraBytes, bool hasExtraSource)
{
    uint32_t stride = 12;
    if ((flags & (kTransformVerticesNormal | kTransformVerticesConstantNormal)) != 0)
        stride += 12;
    if ((flags & (kTransformVerticesTangent | kTransformVerticesConstantTangent)) != 0)
        stride += 16;
    if ((flags & kTransformVerticesColor) != 0)
        stride += 4;
    // Dividing before multiplying drops a partial last word, just as the copy does: 10 bytes count
    // as 8.
    if (hasExtraSource)
        stride += extraBytes / 4 * 4;
    if ((flags & kTransformVerticesZeroPadding) != 0)
        stride += 8;
    return stride;
}

void TransformVertices(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                       uint32_t sourceStride, const void* extraSource, uint32_t extraStride, uint32_t extraBytes,
                       uint64_t flags64)
{
    if (vertexCount == 0 || destination == nullptr || source == nullptr)
        return;
    const uint32_t flags = uint32_t(flags64);
    // The colour is copied as a raw word, so its byte order in the output is that of the word in
    // memory.
    const uint32_t colorWord = uint32_t(flags64 >> 32);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const uint8_t* extra = static_cast<const uint8_t*>(extraSource);
    // A null extra source forces the word count to 0 whatever extraBytes says, so later code can
    // test the count alone.
    const uint32_t extraWords = extra != nullptr ? extraBytes / 4 : 0;
    // The kernels receive a single stride for both inputs, so extra data with another stride has
    // to take the general loop.
    const bool sameStream = extra == nullptr || extraStride == sourceStride;
    const uint32_t mirror = kTransformVerticesMirrorX | kTransformVerticesMirrorY;

    // Positions only, or normals (and tangents) by M itself, with few extra bytes from the same
    // stream: the kernels of the maths library.
    const uint32_t kernelFlags = flags & ~mirror;
    // The limit of 5 words keeps the index into the kernel tables between 0 and 5 and matches the
    // last case of the switch below.
    if (extraWords <= 5 && sameStream)
    {
        // The product is formed in size_t, so on 64-bit platforms large batches do not wrap at 32
        // bits.
        const void* end = in + size_t(vertexCount) * sourceStride;
        // Without extra attributes the kernels still get a valid pointer, and the kernel for 0
        // words is chosen.
        const void* kernelExtra = extra != nullptr ? extra : in;
        if (kernelFlags == 0)
        {
            if ((flags & mirror) == 0)
            {
                TransformPositionKernels[extraWords](in, end, kernelExtra, matrix, destination, sourceStride);
                return;
            }
            // The kernel takes one matrix, so the mirroring is folded into a copy of it. This
            // works here because only positions are written; with normals present, the same matrix
            // would mirror them too, so those requests go on to the loop.
            const TransformMatrices x = PrepareMatrices(matrix, flags);
            Matrix4x4f mirrored;
            std::memcpy(mirrored.GetPtr(), x.m, sizeof(x.m));
            TransformPositionKernels[extraWords](in, end, kernelExtra, mirrored, destination, sourceStride);
            return;
        }
        // An exact comparison, so any further flag, such as the inverse transpose or a constant
        // colour, rules the kernel out.
        if ((flags & mirror) == 0 && kernelFlags == kTransformVerticesNormal)
        {
            TransformPositionNormalKernels[extraWords](in, end, kernelExtra, matrix, destination, sourceStride);
            return;
        }
        if ((flags & mirror) == 0 && kernelFlags == (kTransformVerticesNormal | kTransformVerticesTangent))
        {
            // The template argument is the size of the extra data in bytes, four times the word
            // count; default stands for 5 words.
            switch (extraWords)
            {
            case 0: TransformPositionNormalTangent<0>(in, end, kernelExtra, matrix, destination, sourceStride); return;
            case 1: TransformPositionNormalTangent<4>(in, end, kernelExtra, matrix, destination, sourceStride); return;
            case 2: TransformPositionNormalTangent<8>(in, end, kernelExtra, matrix, destination, sourceStride); return;
            case 3: TransformPositionNormalTangent<12>(in, end, kernelExtra, matrix, destination, sourceStride); return;
            case 4: TransformPositionNormalTangent<16>(in, end, kernelExtra, matrix, destination, sourceStride); return;
            default: TransformPositionNormalTangent<20>(in, end, kernelExtra, matrix, destination, sourceStride); return;
            }
        }
    }
    const bool transformsNormalOrTangent = (flags & (kTransformVerticesNormal | kTransformVerticesTangent)) != 0;
    const bool constantNormal = (flags & kTransformVerticesConstantNormal) != 0;
    const bool constantTangent = (flags & kTransformVerticesConstantTangent) != 0;
    // Sprite vertices (position and texture coordinate, flipped, coloured).
    if (sourceStride == 20 && extraBytes >= 8 && extraBytes <= 11 && extra == in + 12 && sameStream &&
        (flags & kTransformVerticesFlip) != 0 && (flags & kTransformVerticesColor) != 0 && !transformsNormalOrTangent &&
        !(constantTangent && !constantNormal) && (flags & (kTransformVerticesZeroPadding | mirror)) == 0)
    {
        const void* end = in + size_t(vertexCount) * 20;
        if (!constantNormal)
            WriteSpriteVertices(in, end, matrix, destination, colorWord);
        else if (!constantTangent)
            WriteSpriteVerticesNormal(in, end, matrix, destination, colorWord);
        else
            WriteSpriteVerticesNormalTangent(in, end, matrix, destination, colorWord);
        return;
    }

    const TransformMatrices x = PrepareMatrices(matrix, flags);
    const bool flip = (flags & kTransformVerticesFlip) != 0;
    // The third column of N is what N makes of the direction (0, 0, 1). Flip changes only the
    // constant normal and the w of the constant tangent; transformed normals and tangents ignore
    // it.
    float normal[3] = {x.n[6], x.n[7], x.n[8]};
    if (flip)
        for (float& c : normal)
            c = -c;
    const float tangent[4] = {x.t[0], x.t[1], x.t[2], flip ? -1.0f : 1.0f};
    // When both the transformed and the constant flag are set, the transformed value wins, here
    // and for the tangent below.
    const NormalMode normalMode = (flags & kTransformVerticesNormal) != 0 ? kNormalTransformed
                                  : constantNormal                     ? kNormalConstant
                                                                       : kNormalNone;
    const TangentMode tangentMode = (flags & kTransformVerticesTangent) != 0 ? kTangentTransformed
                                    : constantTangent                       ? kTangentConstant
                                                                            : kTangentNone;
    // The source tangent sits at byte 24 when a normal lies between it and the position, and at 12
    // when it follows the position directly. A source normal that is not being transformed has to
    // be announced by the after-normal flag, or its bytes would be read as the tangent.
    const uint32_t tangentOffset =
        (flags & (kTransformVerticesNormal | kTransformVerticesTangentAfterNormal)) != 0 ? 24 : 12;
    const bool color = (flags & kTransformVerticesColor) != 0;
    const bool padding = (flags & kTransformVerticesZeroPadding) != 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    switch (normalMode)
    {
    case kNormalNone:
        DispatchTangent<kNormalNone>(tangentMode, out, x, vertexCount, in, sourceStride, extra, extraStride, extraWords,
                                     tangentOffset, normal, tangent, color, colorWord, padding);
        break;
    case kNormalTransformed:
        DispatchTangent<kNormalTransformed>(tangentMode, out, x, vertexCount, in, sourceStride, extra, extraStride,
                                            extraWords, tangentOffset, normal, tangent, color, colorWord, padding);
        break;
    case kNormalConstant:
        DispatchTangent<kNormalConstant>(tangentMode, out, x, vertexCount, in, sourceStride, extra, extraStride,
                                         extraWords, tangentOffset, normal, tangent, color, colorWord, padding);
        break;
    }
}
