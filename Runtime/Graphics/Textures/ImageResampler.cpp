/*
 * Resizes an image with two separable filters, horizontal then vertical, working in floats. Each
 * axis first gets its geometry, then a table of pixel ranges and weights, all kept in one scratch
 * block whose size depends on that geometry. Rows are decoded with repeated edges, filtered
 * horizontally, and combined through a ring of rows, so the whole image is never held as floats.
 * When enlarging, an output pixel gathers from input pixels and the ring holds input rows;
 * otherwise an input pixel scatters into output pixels and the ring holds unfinished output rows.
 */
#include "Runtime/Graphics/Textures/ImageResampler.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Format/TextureFormat.h"

namespace
{
// Kernels over the distance x in pixels; s is the scale, used by the box only.
float KernelBox(float x, float s)
{
    const float a = std::fabs(x);
    if (a >= 0.5f + s / 2)
        return 0;
    if (a <= 0.5f - s / 2)
        return 1;
    return ((0.5f + s / 2) - a) / s;
}

float KernelTriangle(float x, float)
{
    const float a = std::fabs(x);
    return a <= 1 ? 1 - a : 0;
}

// Never negative, but it smooths even at pixel centres: distances 0 and 1 weigh 4/6 and 1/6.
float KernelCubicBSpline(float x, float)
{
    const float a = std::fabs(x);
    if (a < 1)
        return (4 + x * x * (3 * a - 6)) / 6;
    if (a < 2)
        return (8 + a * (-12 + a * (6 - a))) / 6;
    return 0;
}

// It is 1 at distance 0 and 0 at 1 and 2, so samples at pixel centres are kept. Between 1 and 2 it
// is negative, about -0.06 at 1.5, which sharpens and can overshoot.
float KernelCatmullRom(float x, float)
{
    const float a = std::fabs(x);
    if (a < 1)
        return 1 - x * x * (2.5f - 1.5f * a);
    if (a < 2)
        return 2 - a * (4 + a * (0.5f * a - 2.5f));
    return 0;
}

// A compromise between smoothing and sharpening: 16/18 at distance 0, 1/18 at 1, and a shallow
// negative lobe that reaches about -0.036 before it returns to 0 at 2.
float KernelMitchell(float x, float)
{
    const float a = std::fabs(x);
    if (a < 1)
        return (16 + x * x * (21 * a - 36)) / 18;
    if (a < 2)
        return (32 + a * (-60 + a * (36 - 7 * a))) / 18;
    return 0;
}

// Adding 2/27 lifts the negative lobe above zero. Over the width of 4 this raises the area from 1
// to 1 + 8/27 = 35/27, and the factor 27/35 brings it back to 1.
float KernelMitchellNonNegative(float x, float s)
{
    if (std::fabs(x) < 2)
        return (KernelMitchell(x, s) + 0.074074075f) * 27 / 35;
    return 0;
}

using Kernel = float (*)(float, float);

struct FilterInfo
{
    Kernel kernel;
    bool box;
    float radius; // for every filter but the box
};

// Indexed directly by the filter value, so the order has to follow the enum. The first entry has
// no kernel and must not reach the weight computation; SetUpAxis replaces the default filter
// before the lookup.
const FilterInfo kFilters[] = {
    {nullptr, false, 0},
    {KernelBox, true, 0},
    {KernelTriangle, false, 1},
    {KernelCubicBSpline, false, 2},
    {KernelCatmullRom, false, 2},
    {KernelMitchell, false, 2},
    {KernelMitchellNonNegative, false, 2},
};

// Half the filter's reach in the kernel's own pixels: input pixels when enlarging, where callers
// pass 1 / scale, and output pixels otherwise, where they pass the scale.
float Radius(const FilterInfo& filter, float s)
{
    return filter.box ? 0.5f + s / 2 : filter.radius;
}

// An inclusive pixel range; last below first means it is empty. When enlarging, entry j lists the
// input pixels that feed output pixel j. Otherwise it lists the output pixels fed by input pixel j
// - margin.
struct Contributor
{
    int32_t first;
    int32_t last;
};

// The filter geometry of one axis.
struct Axis
{
    int inputSize = 0;
    int outputSize = 0;
    // Output size over input size; exactly 1 takes the downsampling path.
    float scale = 1;
    bool upsampled = false;
    const FilterInfo* filter = nullptr;
    // How many input pixels the filter spans.
    int pixelWidth = 0;       // W
    // Input pixels read beyond each edge, half of pixelWidth.
    int margin = 0;           // m
    // Weights reserved for each contributor, and so the stride of the coefficient table.
    int coefficientWidth = 0; // Wc
    // The output size when enlarging, otherwise the input size plus both margins.
    int contributorCount = 0; // N
    Contributor* contributors = nullptr;
    float* coefficients = nullptr;

    // Slot 0 belongs to the contributor's first pixel, so weights must be moved whenever first
    // changes.
    float* CoefficientsOf(int j) const { return coefficients + size_t(j) * size_t(coefficientWidth); }
};

// Does no allocation; the two table pointers stay null until the scratch block exists. 8 to 4
// pixels with Mitchell gives scale 0.5, pixelWidth 4 / 0.5 = 8, coefficientWidth 4, margin 4 and 8
// + 2 x 4 = 16 contributors. 4 to 8 with Catmull-Rom gives widths of 4, margin 2 and 8
// contributors.
bool SetUpAxis(Axis* axis, int inputSize, int outputSize, ResampleFilter value)
{
    axis->inputSize = inputSize;
    axis->outputSize = outputSize;
    axis->scale = float(outputSize) / float(inputSize);
    axis->upsampled = axis->scale > 1;
    if (value == kFilterDefault)
        value = axis->upsampled ? kFilterCatmullRom : kFilterMitchell;
    axis->filter = &kFilters[value];
    const float s = axis->scale;
    if (axis->upsampled)
    {
        axis->pixelWidth = int(std::ceil(2 * Radius(*axis->filter, 1 / s)));
        axis->coefficientWidth = axis->pixelWidth;
        axis->contributorCount = outputSize;
    }
    else
    {
        axis->pixelWidth = int(std::ceil(2 * Radius(*axis->filter, s) / s));
        axis->coefficientWidth = int(std::ceil(2 * Radius(*axis->filter, s)));
    }
    // Tiny scales widen the filter past anything a scratch block could hold.
    if (axis->pixelWidth <= 0 || axis->coefficientWidth <= 0 || axis->pixelWidth >= (1 << 24))
        return false;
    axis->margin = axis->pixelWidth / 2;
    // Keeps the padded width, and the contributor count taken from it, well inside an int.
    if (int64_t(inputSize) + 2 * int64_t(axis->margin) >= (int64_t(1) << 30))
        return false;
    if (!axis->upsampled)
        axis->contributorCount = inputSize + 2 * axis->margin;
    return true;
}

int FloorPlusHalf(float value)
{
    return int(std::floor(double(value) + 0.5));
}

int FloorMinusHalf(float value)
{
    return int(std::floor(double(value) - 0.5));
}

// Shortens the range so the filter loops skip useless work. If all weights are zero, last ends at
// first - 1, an empty range.
void TrimTrailingZeros(Contributor* contributor, const float* coefficients)
{
    for (int i = contributor->last - contributor->first; i >= 0; --i)
    {
        if (coefficients[i] != 0)
            break;
        contributor->last = contributor->first + i - 1;
    }
}

// For each output pixel, finds the input pixels under the filter and weighs them by centre
// distance. Going from 4 to 8 with Catmull-Rom, output pixel 0 has its centre at input position
// 0.25 and covers pixels -2 to 1, with weights of about -0.023, 0.227, 0.867 and -0.070.
void ComputeUpsampledCoefficients(Axis* axis)
{
    const float s = axis->scale;
    const Kernel kernel = axis->filter->kernel;
    // The radius is converted to output pixels here, because the interval is built around an
    // output centre and then divided by the scale.
    const float r = Radius(*axis->filter, 1 / s) * s;
    for (int j = 0; j < axis->contributorCount; ++j)
    {
        Contributor& contributor = axis->contributors[j];
        float* coefficients = axis->CoefficientsOf(j);
        const float center = float(j) + 0.5f;
        contributor.first = FloorPlusHalf((center - r) / s);
        contributor.last = FloorMinusHalf((center + r) / s);
        // Float rounding must never widen a contributor past its coefficients.
        if (contributor.last - contributor.first + 1 > axis->coefficientWidth)
            contributor.last = contributor.first + axis->coefficientWidth - 1;
        const float t = center / s;
        float total = 0;
        for (int i = 0; i <= contributor.last - contributor.first;)
        {
            const float value = kernel(t - (float(contributor.first + i) + 0.5f), 1 / s);
            coefficients[i] = value;
            // A leading zero is dropped by advancing first while i stays 0, so the next weight
            // overwrites slot 0 and the table still starts at first.
            if (i == 0 && value == 0)
            {
                ++contributor.first;
                continue;
            }
            total += value;
            ++i;
        }
        // Dividing by the total keeps flat areas flat. A zero total gives zero weights, which the
        // trim turns into an empty range.
        const float inverse = total != 0 ? 1 / total : 0;
        for (int i = 0; i <= contributor.last - contributor.first; ++i)
            coefficients[i] *= inverse;
        TrimTrailingZeros(&contributor, coefficients);
    }
}

// Works from the input side, margins included, in three passes: raw weights, normalisation per
// output pixel, then clipping to the output. From 8 to 4 with Mitchell, input pixel 0 is entry 4
// and covers output pixels -2 to 1.
void ComputeDownsampledCoefficients(Axis* axis)
{
    const float s = axis->scale;
    const Kernel kernel = axis->filter->kernel;
    const float r = Radius(*axis->filter, s) / s;
    const int width = axis->coefficientWidth;
    for (int j = 0; j < axis->contributorCount; ++j)
    {
        Contributor& contributor = axis->contributors[j];
        float* coefficients = axis->CoefficientsOf(j);
        const float center = float(j - axis->margin) + 0.5f;
        contributor.first = FloorPlusHalf((center - r) * s);
        contributor.last = FloorMinusHalf((center + r) * s);
        if (contributor.last - contributor.first + 1 > width)
            contributor.last = contributor.first + width - 1;
        const float t = center * s;
        // The factor s makes the weights that meet in one output pixel sum to roughly 1 already;
        // the next pass corrects the remainder.
        for (int i = 0; i <= contributor.last - contributor.first; ++i)
            coefficients[i] = kernel((float(contributor.first + i) + 0.5f) - t, s) * s;
        TrimTrailingZeros(&contributor, coefficients);
    }
    // Each output pixel's weights sum to 1. The walk for pixel o starts past the leading
    // contributors that end before it (they end before every later pixel too), which leaves the
    // sums and their order as they are.
    int start = 0;
    for (int o = 0; o < axis->outputSize; ++o)
    {
        while (start < axis->contributorCount && axis->contributors[start].last < o &&
               axis->contributors[start].first <= o)
            ++start;
        // The weights of one output pixel are spread over many contributors, at slot o - first in
        // each, so they are summed across entries before they can be scaled.
        float sum = 0;
        for (int j = start; j < axis->contributorCount && axis->contributors[j].first <= o; ++j)
            if (o <= axis->contributors[j].last)
                sum += axis->CoefficientsOf(j)[o - axis->contributors[j].first];
        if (sum == 0)
            continue;
        const float inverse = 1 / sum;
        for (int j = start; j < axis->contributorCount && axis->contributors[j].first <= o; ++j)
            if (o <= axis->contributors[j].last)
                axis->CoefficientsOf(j)[o - axis->contributors[j].first] *= inverse;
    }
    // Clips ranges to the output and moves the surviving weights to slot 0. A range of -2 to 1
    // becomes 0 to 1, with slots 2 and 3 moved to 0 and 1. The horizontal filter writes to these
    // pixels without a bounds check and depends on this. Ranges wholly outside become empty.
    for (int j = 0; j < axis->contributorCount; ++j)
    {
        Contributor& contributor = axis->contributors[j];
        float* coefficients = axis->CoefficientsOf(j);
        int skip = 0;
        const int span = contributor.last - contributor.first + 1;
        while (skip < span && skip < width && coefficients[skip] == 0)
            ++skip;
        contributor.first += skip;
        while (contributor.first < 0)
        {
            ++contributor.first;
            ++skip;
        }
        const int count = std::min(width, contributor.last - contributor.first + 1);
        for (int i = 0; i < count && i + skip < width; ++i)
            coefficients[i] = coefficients[i + skip];
        contributor.last = std::min(contributor.last, axis->outputSize - 1);
    }
}

size_t ChannelBytes(ResampleChannelType type)
{
    return type == kResampleChannelUInt8 ? 1 : type == kResampleChannelUInt16 ? 2 : 4;
}

// Reads row y (clamped) into decode, pixels -margin to width + margin - 1, edges repeated.
void DecodeRow(const uint8_t* input, int width, int height, ptrdiff_t rowBytes, int channels,
               ResampleChannelType type, int margin, int y, float* decode)
{
    const int row = y < 0 ? 0 : y >= height ? height - 1 : y;
    const uint8_t* pixels = input + ptrdiff_t(row) * rowBytes;
    for (int x = -margin; x < width + margin; ++x)
    {
        const int source = x < 0 ? 0 : x >= width ? width - 1 : x;
        float* out = decode + size_t(x + margin) * size_t(channels);
        for (int c = 0; c < channels; ++c)
        {
            const size_t index = size_t(source) * size_t(channels) + size_t(c);
            if (type == kResampleChannelUInt8)
                out[c] = float(pixels[index]) / 255.0f;
            else if (type == kResampleChannelUInt16)
            {
                uint16_t value;
                std::memcpy(&value, pixels + index * 2, 2);
                out[c] = float(value) / 65535.0f;
            }
            else
                std::memcpy(&out[c], pixels + index * 4, 4);
        }
    }
}

// The negated comparison sends NaN to 0 along with negative values, and the minimum caps at 1, so
// the conversion never leaves the range of T. Adding 0.5 rounds: 0.5 in 8 bits is 127.5 + 0.5 =
// 128.
template <typename T>
T EncodeChannel(float value, float scale)
{
    if (!(value > 0))
        return 0;
    return T(double(std::min(value, 1.0f) * scale) + 0.5);
}

// Float output is neither clamped nor rounded, so values above 1 and any undershoot from negative
// weights are kept.
void EncodeRow(const float* row, int width, int channels, ResampleChannelType type, uint8_t* output)
{
    const size_t count = size_t(width) * size_t(channels);
    for (size_t i = 0; i < count; ++i)
    {
        if (type == kResampleChannelUInt8)
            output[i] = EncodeChannel<uint8_t>(row[i], 255.0f);
        else if (type == kResampleChannelUInt16)
        {
            const uint16_t value = EncodeChannel<uint16_t>(row[i], 65535.0f);
            std::memcpy(output + i * 2, &value, 2);
        }
        else
            std::memcpy(output + i * 4, &row[i], 4);
    }
}

// destination += weight x source over one pixel; the forms for 1 to 4 channels compute the same
// sums in the same order as the general one.
template <int kChannels>
inline void AddWeighted(float* destination, const float* source, float weight, int channels)
{
    if constexpr (kChannels > 0)
    {
        for (int c = 0; c < kChannels; ++c)
            destination[c] += weight * source[c];
    }
    else
    {
        for (int c = 0; c < channels; ++c)
            destination[c] += weight * source[c];
    }
}

// A channel count of 0 as the template argument means the count is taken from the parameter at run
// time.
template <int kChannels>
void FilterRowHorizontally(const Axis& axis, const float* decode, float* destination, int channels)
{
    const int n = kChannels > 0 ? kChannels : channels;
    // Both branches add into the destination, so it has to start at zero.
    std::memset(destination, 0, size_t(axis.outputSize) * size_t(n) * sizeof(float));
    // Offset by the margin so that pixel numbers from -margin upwards can be used directly as
    // indices.
    const float* decoded = decode + size_t(axis.margin) * size_t(n); // pixel 0
    if (axis.upsampled)
    {
        for (int x = 0; x < axis.contributorCount; ++x)
        {
            const Contributor& contributor = axis.contributors[x];
            const float* coefficients = axis.CoefficientsOf(x);
            float* out = destination + size_t(x) * size_t(n);
            // Pixels past the decode row's margins repeat the edge, as the margins do.
            for (int p = contributor.first; p <= contributor.last; ++p)
            {
                const int read = std::clamp(p, -axis.margin, axis.inputSize + axis.margin - 1);
                AddWeighted<kChannels>(out, decoded + ptrdiff_t(read) * n, coefficients[p - contributor.first], n);
            }
        }
        return;
    }
    // Each decoded pixel, margins included, is spread over the output pixels in its range. The
    // ranges were clipped beforehand, so p stays inside the row.
    for (int j = 0; j < axis.contributorCount; ++j)
    {
        const Contributor& contributor = axis.contributors[j];
        const float* coefficients = axis.CoefficientsOf(j);
        const float* in = decoded + ptrdiff_t(j - axis.margin) * n;
        for (int p = contributor.first; p <= contributor.last; ++p)
            AddWeighted<kChannels>(destination + size_t(p) * size_t(n), in, coefficients[p - contributor.first], n);
    }
}

// Turns the common channel counts into compile-time loop bounds; other counts take the general
// form.
void FilterRow(const Axis& axis, const float* decode, float* destination, int channels)
{
    switch (channels)
    {
        case 1: FilterRowHorizontally<1>(axis, decode, destination, channels); break;
        case 2: FilterRowHorizontally<2>(axis, decode, destination, channels); break;
        case 3: FilterRowHorizontally<3>(axis, decode, destination, channels); break;
        case 4: FilterRowHorizontally<4>(axis, decode, destination, channels); break;
        default: FilterRowHorizontally<0>(axis, decode, destination, channels); break;
    }
}

// row += weight x source over a whole row.
void AddWeightedRow(float* row, const float* source, float weight, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        row[i] += weight * source[i];
}

// The rows in the vertical filter's reach, by row number.
struct RowRing
{
    float* entries = nullptr;
    int capacity = 0;
    size_t floatsPerRow = 0;
    // Slot of the oldest row, or -1 while the ring is empty.
    int begin = -1;
    int firstRow = 0;
    int lastRow = 0;

    bool Empty() const { return begin < 0; }
    // Valid only for rows from firstRow to lastRow; other numbers would land on another row's
    // slot.
    float* Entry(int row) const
    {
        return entries + size_t((begin + (row - firstRow)) % capacity) * floatsPerRow;
    }
    // On a ring in use, the row must be lastRow + 1. There is no check for a full ring: one row
    // too many would overwrite the oldest, so callers limit their window to the capacity. The slot
    // is zeroed because downsampling accumulates into it.
    float* Add(int row)
    {
        lastRow = row;
        if (Empty())
        {
            begin = 0;
            firstRow = row;
        }
        float* entry = Entry(row);
        std::memset(entry, 0, floatsPerRow * sizeof(float));
        return entry;
    }
    void DropFirst()
    {
        if (firstRow == lastRow)
        {
            begin = -1;
            firstRow = 0;
            lastRow = 0;
            return;
        }
        ++firstRow;
        begin = (begin + 1) % capacity;
    }
};

// Everything one resize needs. The float buffers, the ring's entries and the axis tables all point
// into a single scratch block that the job does not free itself.
struct Job
{
    const uint8_t* input;
    int inputWidth;
    int inputHeight;
    ptrdiff_t inputRowBytes;
    uint8_t* output;
    int outputHeight;
    ptrdiff_t outputRowBytes;
    int channels;
    ResampleChannelType type;
    Axis horizontal;
    Axis vertical;
    float* decode;
    // Used only when the vertical axis is downsampled; its size is 0 otherwise.
    float* horizontalRow;
    // Used only when the vertical axis is upsampled; its size is 0 otherwise.
    float* encode;
    RowRing ring;
};

// The row may lie outside the image, in which case the nearest edge row is decoded. The decode
// buffer is overwritten by each call, so only the destination keeps a result.
void DecodeAndFilter(Job& job, int row, float* destination)
{
    DecodeRow(job.input, job.inputWidth, job.inputHeight, job.inputRowBytes, job.channels, job.type,
              job.horizontal.margin, row, job.decode);
    FilterRow(job.horizontal, job.decode, destination, job.channels);
}

void EncodeOutputRow(Job& job, const float* row, int y)
{
    EncodeRow(row, job.horizontal.outputSize, job.channels, job.type, job.output + ptrdiff_t(y) * job.outputRowBytes);
}

// The ring holds horizontally filtered input rows. Its window only moves down, so a row is
// normally decoded once and reused by several output rows. From 4 to 8 with Catmull-Rom, output
// row 0 needs rows -2 to 1 and output row 1 needs -1 to 2: one is dropped and one added.
void ResampleUpsampledVertically(Job& job)
{
    const Axis& axis = job.vertical;
    const float s = axis.scale;
    const float r = Radius(*axis.filter, 1 / s) * s;
    RowRing& ring = job.ring;
    for (int y = 0; y < job.outputHeight; ++y)
    {
        const float center = float(y) + 0.5f;
        const int first = FloorPlusHalf((center - r) / s);
        // The window is limited to the ring's capacity, so adding rows cannot overwrite one still
        // in use.
        const int last = std::min(FloorMinusHalf((center + r) / s), first + ring.capacity - 1);
        while (!ring.Empty() && ring.firstRow < first)
            ring.DropFirst();
        if (ring.Empty())
            DecodeAndFilter(job, first, ring.Add(first));
        while (ring.lastRow < last)
        {
            const int next = ring.lastRow + 1;
            DecodeAndFilter(job, next, ring.Add(next));
        }
        std::memset(job.encode, 0, ring.floatsPerRow * sizeof(float));
        const Contributor& contributor = axis.contributors[y];
        const float* coefficients = axis.CoefficientsOf(y);
        // The contributor range may differ from the window after trimming and rounding, so rows
        // not held by the ring are passed over.
        for (int q = contributor.first; q <= contributor.last; ++q)
            if (q >= ring.firstRow && q <= ring.lastRow)
                AddWeightedRow(job.encode, ring.Entry(q), coefficients[q - contributor.first], ring.floatsPerRow);
        EncodeOutputRow(job, job.encode, y);
    }
}

// Writes finished output rows in order and releases their slots. Rows before 0 or past the output
// can be in the ring because the filter reaches over the edges; they are dropped unwritten.
void FlushRowsBelow(Job& job, int limit)
{
    RowRing& ring = job.ring;
    while (!ring.Empty() && ring.firstRow < limit)
    {
        if (ring.firstRow >= 0 && ring.firstRow < job.outputHeight)
            EncodeOutputRow(job, ring.Entry(ring.firstRow), ring.firstRow);
        ring.DropFirst();
    }
}

// The ring holds output rows still being summed, and each input row is added to all rows in its
// reach. From 8 to 4 with Mitchell, output row 0 collects input rows -3 to 4 and is written when
// row 5 arrives, whose reach starts at output row 1.
void ResampleDownsampledVertically(Job& job)
{
    const Axis& axis = job.vertical;
    const float s = axis.scale;
    const float r = Radius(*axis.filter, s) / s;
    RowRing& ring = job.ring;
    // Starting and ending in the margins lets the repeated edge rows contribute, which the
    // normalised weights count on.
    for (int y = -axis.margin; y < job.inputHeight + axis.margin; ++y)
    {
        const float center = float(y) + 0.5f;
        const int first = FloorPlusHalf((center - r) * s);
        const int last = std::min(FloorMinusHalf((center + r) * s), first + ring.capacity - 1);
        // Margin rows that reach no output row are skipped before the costly decode.
        if (last < 0 || first >= job.outputHeight)
            continue;
        // The reach never moves back up, so rows above first are complete. They must leave before
        // new ones are added, or the ring could run out of slots.
        FlushRowsBelow(job, first);
        DecodeAndFilter(job, y, job.horizontalRow);
        if (ring.Empty())
            ring.Add(first);
        while (ring.lastRow < last)
            ring.Add(ring.lastRow + 1);
        // Contributor 0 stands for input row -margin, hence the offset.
        const Contributor& contributor = axis.contributors[y + axis.margin];
        const float* coefficients = axis.CoefficientsOf(y + axis.margin);
        for (int q = contributor.first; q <= contributor.last; ++q)
            if (q >= ring.firstRow && q <= ring.lastRow)
                AddWeightedRow(ring.Entry(q), job.horizontalRow, coefficients[q - contributor.first],
                               ring.floatsPerRow);
    }
    // No later input row pushes out the last output rows, so they are written here.
    FlushRowsBelow(job, job.outputHeight);
}

// Adds bytes to a running scratch size; false once it no longer fits.
bool AddBytes(size_t* total, uint64_t count, uint64_t each)
{
    if (each != 0 && count > (uint64_t(SIZE_MAX / 2) - *total) / each)
        return false;
    *total += size_t(count * each);
    *total = (*total + 15) & ~size_t(15);
    return true;
}

// Asks for null on exhaustion, which ResamplePixels turns into a false result.
void* AllocateTemporary(size_t size, void*)
{
    return AllocateAligned(size, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void FreeTemporary(void* pointer, void*)
{
    FreeWithLabel(pointer, kMemTempAlloc);
}
} // namespace

// All refusals happen before the first output byte is written, so a false result leaves the
// destination unchanged. Geometry comes first because it sets the scratch sizes, then the single
// allocation, the weight tables and finally the rows.
bool ResamplePixels(const ResampleAllocator& allocator, const void* input, int inputWidth, int inputHeight,
                    int inputRowBytes, void* output, int outputWidth, int outputHeight, int outputRowBytes,
                    int channels, ResampleChannelType type, ResampleFilter horizontalFilter,
                    ResampleFilter verticalFilter)
{
    if (channels < 0 || channels > kResampleMaxChannels)
        return false;
    if (horizontalFilter < 0 || horizontalFilter > kFilterMitchellNonNegative || verticalFilter < 0 ||
        verticalFilter > kFilterMitchellNonNegative)
        return false;
    if (type != kResampleChannelUInt8 && type != kResampleChannelUInt16 && type != kResampleChannelFloat)
        return false;
    // Placed before the pointer and size checks, so zero channels succeed even with null images,
    // though not with a bad filter or type.
    if (channels == 0)
        return true; // no channel to write
    if (input == nullptr || output == nullptr || allocator.allocate == nullptr ||
        allocator.free == nullptr)
        return false;
    if (inputWidth <= 0 || inputHeight <= 0 || outputWidth <= 0 || outputHeight <= 0)
        return false;
    const uint64_t pixelBytes = uint64_t(channels) * ChannelBytes(type);
    const uint64_t inputRow = uint64_t(inputWidth) * pixelBytes;
    const uint64_t outputRow = uint64_t(outputWidth) * pixelBytes;
    if (inputRow > uint64_t(INT32_MAX) || outputRow > uint64_t(INT32_MAX))
        return false;
    // Row bytes of 0 mean tightly packed rows. A negative pitch walks backwards through memory and
    // only has to be long enough in magnitude.
    const ptrdiff_t inputPitch = inputRowBytes == 0 ? ptrdiff_t(inputRow) : inputRowBytes;
    const ptrdiff_t outputPitch = outputRowBytes == 0 ? ptrdiff_t(outputRow) : outputRowBytes;
    if (uint64_t(std::abs(inputPitch)) < inputRow || uint64_t(std::abs(outputPitch)) < outputRow)
        return false;

    // Empty braces zero the plain fields but keep the member defaults, so the ring starts with
    // begin at -1, meaning empty.
    Job job{};
    job.input = static_cast<const uint8_t*>(input);
    job.inputWidth = inputWidth;
    job.inputHeight = inputHeight;
    job.inputRowBytes = inputPitch;
    job.output = static_cast<uint8_t*>(output);
    job.outputHeight = outputHeight;
    job.outputRowBytes = outputPitch;
    job.channels = channels;
    job.type = type;
    if (!SetUpAxis(&job.horizontal, inputWidth, outputWidth, horizontalFilter) ||
        !SetUpAxis(&job.vertical, inputHeight, outputHeight, verticalFilter))
        return false;

    const Axis& h = job.horizontal;
    const Axis& v = job.vertical;
    const uint64_t floatsPerOutputRow = uint64_t(outputWidth) * uint64_t(channels);
    size_t total = 0;
    size_t offsets[8] = {};
    // Element counts and sizes of the eight buffers, in the order in which the offsets are
    // assigned to pointers below; both lists have to change together. The ring gets pixelWidth + 1
    // rows, matching its capacity.
    const uint64_t counts[8][2] = {
        {uint64_t(h.contributorCount), sizeof(Contributor)},
        {uint64_t(h.contributorCount) * uint64_t(h.coefficientWidth), sizeof(float)},
        {uint64_t(v.contributorCount), sizeof(Contributor)},
        {uint64_t(v.contributorCount) * uint64_t(v.coefficientWidth), sizeof(float)},
        {(uint64_t(inputWidth) + 2 * uint64_t(h.margin)) * uint64_t(channels), sizeof(float)},
        {v.upsampled ? 0 : floatsPerOutputRow, sizeof(float)},
        {(uint64_t(v.pixelWidth) + 1) * floatsPerOutputRow, sizeof(float)},
        {v.upsampled ? floatsPerOutputRow : 0, sizeof(float)},
    };
    for (int i = 0; i < 8; ++i)
    {
        offsets[i] = total;
        if (!AddBytes(&total, counts[i][0], counts[i][1]))
            return false;
    }
    // One block for everything means one failure point and one release.
    uint8_t* scratch = static_cast<uint8_t*>(allocator.allocate(total, allocator.userData));
    if (scratch == nullptr)
        return false;
    std::memset(scratch, 0, total);
    job.horizontal.contributors = reinterpret_cast<Contributor*>(scratch + offsets[0]);
    job.horizontal.coefficients = reinterpret_cast<float*>(scratch + offsets[1]);
    job.vertical.contributors = reinterpret_cast<Contributor*>(scratch + offsets[2]);
    job.vertical.coefficients = reinterpret_cast<float*>(scratch + offsets[3]);
    job.decode = reinterpret_cast<float*>(scratch + offsets[4]);
    job.horizontalRow = reinterpret_cast<float*>(scratch + offsets[5]);
    job.ring.entries = reinterpret_cast<float*>(scratch + offsets[6]);
    job.ring.capacity = v.pixelWidth + 1;
    job.ring.floatsPerRow = size_t(floatsPerOutputRow);
    job.encode = reinterpret_cast<float*>(scratch + offsets[7]);

    // Both tables must be complete before any row is filtered, as the vertical pass also runs the
    // horizontal filter.
    for (Axis* axis : {&job.horizontal, &job.vertical})
        if (axis->upsampled)
            ComputeUpsampledCoefficients(axis);
        else
            ComputeDownsampledCoefficients(axis);
    if (v.upsampled)
        ResampleUpsampledVertically(job);
    else
        ResampleDownsampledVertically(job);
    allocator.free(scratch, allocator.userData);
    return true;
}

// Channel order does not matter, since channels are filtered alike. Unsupported formats give -1,
// which ResamplePixels refuses.
int GetResampleChannelCount(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8:
        case kTexFormatR16: return 1;
        case kTexFormatRGB24:
        case kTexFormatBGR24:
        case kTexFormatRGBFloat: return 3;
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatARGBFloat:
        case kTexFormatBGRA32:
        case kTexFormatRGBAFloat: return 4;
        default: return -1;
    }
}

// Picks the filter per axis, so an image can grow in one direction and shrink in the other. An
// unchanged size also gets the B-spline and is slightly smoothed, with weights 1/6, 4/6 and 1/6.
bool ResampleImage(const void* source, int sourceWidth, int sourceHeight, int sourceRowBytes, void* destination,
                   int destinationWidth, int destinationHeight, int destinationRowBytes, TextureFormat format)
{
    ResampleChannelType type = kResampleChannelUInt8;
    if (format == kTexFormatARGBFloat || format == kTexFormatRGBAFloat || format == kTexFormatRGBFloat)
        type = kResampleChannelFloat;
    else if (format == kTexFormatR16)
        type = kResampleChannelUInt16;
    // HDR formats shrink without negative weights, which could otherwise leave dark rings below
    // zero around very bright pixels.
    const ResampleFilter shrink = IsHDRTextureFormat(format) ? kFilterMitchellNonNegative : kFilterMitchell;
    const ResampleFilter horizontal = destinationWidth >= sourceWidth ? kFilterCubicBSpline : shrink;
    const ResampleFilter vertical = destinationHeight >= sourceHeight ? kFilterCubicBSpline : shrink;
    ResampleAllocator allocator;
    allocator.allocate = &AllocateTemporary;
    allocator.free = &FreeTemporary;
    return ResamplePixels(allocator, source, sourceWidth, sourceHeight, sourceRowBytes, destination,
                          destinationWidth, destinationHeight, destinationRowBytes, GetResampleChannelCount(format),
                          type, horizontal, vertical);
}

// Both images are interpreted with the destination's format; the source's own format is not
// consulted, so its pixels must have the same layout.
bool ResampleImage(const ImageReference& source, const ImageReference& destination)
{
    return ResampleImage(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                         destination.GetImageData(), destination.GetWidth(), destination.GetHeight(),
                         destination.GetRowBytes(), destination.GetFormat());
}
