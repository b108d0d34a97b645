/*
 * Turns what the cameras see into one budgeted mip level per texture and a short list of loads.
 * TextureStreamingJob runs the steps in a fixed order: ComputeSlice fills one slice, Merge folds
 * the slices into the final entries, SortByImportance ranks them, Reduce or Improve settles
 * budgetedMip, and BuildLoadOrder compares that with the loaded levels. Each step reads what the
 * earlier ones left in the results object, so the order matters. Level 0 is the full texture, and
 * a higher number means less detail and less memory.
 */
#include "Runtime/Streaming/Textures/TextureStreamingJob.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Streaming/Textures/TextureStreamingData.h"
#include "Runtime/Streaming/Textures/TextureStreamingResults.h"

namespace
{
constexpr float kFar = TextureStreamingResults::kFarAway;
constexpr int kNoMip = 127;

bool IsFreeSlot(const StreamingTextureRecord& texture)
{
    return texture.texelCount < 0.0f;
}

bool IsReferenced(const StreamingTextureRecord& texture)
{
    return (texture.loadedMip & 0x80) != 0;
}

int LoadedMip(const StreamingTextureRecord& texture)
{
    return texture.loadedMip & 0x7F;
}

int LoadingMip(const StreamingTextureRecord& texture)
{
    return texture.loadingMip & 0x7F;
}

int64_t SizeAt(const StreamingTextureRecord& texture, int level)
{
    return level >= 0 && level < StreamingTextureRecord::kSizeLevels ? texture.sizes[level] : 0;
}

// The start of every texture's entry: its requested mip, or the master texture limit for one no
// renderer ever linked, held inside the two limits (the master texture limit wins).
uint8_t ClampRule(const StreamingTextureRecord& texture, int maxReduction, int masterLimit)
{
    int requested = int(int8_t(texture.requestedMip));
    if (IsFreeSlot(texture) || requested < 0)
        requested = kNoMip;
    // With no request, masterLimit 0 and maxReduction 2, a linked texture starts at 127 and is cut
    // to 2, so one that no camera reaches stays coarse, while a texture never linked starts at 0.
    int mip = !IsReferenced(texture) && requested == kNoMip ? masterLimit : requested;
    mip = std::min(mip, maxReduction);
    mip = std::max(mip, masterLimit);
    return uint8_t(std::clamp(mip, 0, 255));
}

// Sums the squares of how far the point lies outside the box on each axis, so a point inside gives
// 0. With the centre at the origin and extents of 1, the point (4, 0, 5) lies 3, 0 and 4 outside,
// which gives 25.
float SquaredDistanceToBox(const Vector3f& point, const Vector3f& center, const Vector3f& extents)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float outside = std::max(std::fabs(point[axis] - center[axis]) - extents[axis], 0.0f);
        sum += outside * outside;
    }
    return sum;
}

// Refills one slice from scratch. Where no level is requested, an entry keeps the lowest level and
// the shortest distance over the cameras and the linked renderers of the slice; with no camera or
// no link it stays at its ClampRule start.
void ComputeSlice(TextureStreamingJobInput& input, TextureStreamingData& data, TextureStreamingResults& results)
{
    dynamic_array<StreamingTextureRecord>& textures = data.GetTextures();
    if (input.sliceIndex < 0 || input.sliceIndex >= results.GetSliceCount())
        return;
    dynamic_array<StreamingSliceEntry>& slice = results.GetSlice(input.sliceIndex);
    const size_t count = std::min(slice.size(), textures.size());
    for (size_t t = 0; t < count; ++t)
    {
        slice[t].mip = ClampRule(textures[t], input.maxLevelReduction, input.masterTextureLimit);
        slice[t].squaredDistance = kFar;
    }
    const int perSlice = results.GetRenderersPerSlice();
    dynamic_array<StreamingRendererRecord>& renderers = data.GetRenderers();
    const int64_t first = int64_t(input.sliceIndex) * perSlice;
    const int64_t end = std::min<int64_t>(first + perSlice, int64_t(renderers.size()));
    const dynamic_array<StreamingTextureLink>& links = data.GetLinks();
    dynamic_array<uint8_t>& inUse = data.GetInUseFlags();
    for (const StreamingCameraRecord& camera : input.cameras)
    {
        const float factor = ComputeStreamingCameraFactor(camera);
        for (int64_t r = first; r < end; ++r)
        {
            const StreamingRendererRecord& renderer = renderers[size_t(r)];
            if (renderer.firstLink < 0)
                continue;
            const uint64_t linkEnd = uint64_t(renderer.firstLink) + renderer.GetLinkCount();
            for (uint64_t l = uint64_t(renderer.firstLink); l < linkEnd && l < links.size(); ++l)
            {
                const StreamingTextureLink& link = links[size_t(l)];
                const size_t t = size_t(link.textureIndex);
                // SetUpJob in the manager sets the in-use flags only for textures linked from a
                // valid renderer, so a texture linked solely from disabled ones is passed over
                // here.
                if (link.textureIndex < 0 || t >= count || t >= inUse.size() || inUse[t] == 0)
                    continue;
                const StreamingTextureRecord& texture = textures[t];
                if (texture.requestedMip != 255)
                {
                    slice[t].mip = texture.requestedMip;
                    slice[t].squaredDistance = kFar;
                    continue;
                }
                const float d2 = SquaredDistanceToBox(camera.position, renderer.boundsCenter, renderer.boundsExtents);
                const int mip =
                    ComputeStreamingMipLevel(d2, texture.texelCount, link.mipMetric * renderer.scaleMetric, factor,
                                             camera.mipBias, input.maxLevelReduction, input.masterTextureLimit);
                slice[t].mip = std::min<uint8_t>(slice[t].mip, uint8_t(mip));
                slice[t].squaredDistance = std::min(slice[t].squaredDistance, d2);
            }
        }
    }
}

// Starts each final entry again from the current limits, then takes the minimum over all slices,
// including those computed in earlier runs: a start of 3 with slices holding 2 and 1 ends at 1.
// Later steps change budgetedMip and leave desiredMip alone.
void Merge(TextureStreamingJobInput& input, TextureStreamingData& data, TextureStreamingResults& results)
{
    dynamic_array<StreamingTextureRecord>& textures = data.GetTextures();
    dynamic_array<StreamingResultEntry>& final = results.GetFinal();
    const size_t count = std::min(final.size(), textures.size());
    for (size_t t = 0; t < count; ++t)
    {
        const uint8_t start = ClampRule(textures[t], input.maxLevelReduction, input.masterTextureLimit);
        final[t].desiredMip = final[t].budgetedMip = start;
        final[t].squaredDistance = kFar;
    }
    for (int s = 0; s < results.GetSliceCount(); ++s)
    {
        const dynamic_array<StreamingSliceEntry>& slice = results.GetSlice(s);
        const size_t within = std::min(count, slice.size());
        for (size_t t = 0; t < within; ++t)
        {
            final[t].squaredDistance = std::min(final[t].squaredDistance, slice[t].squaredDistance);
            const uint8_t mip = std::min(slice[t].mip, final[t].desiredMip);
            final[t].desiredMip = final[t].budgetedMip = mip;
        }
    }
}

void SortByImportance(TextureStreamingData& data, TextureStreamingResults& results, size_t count)
{
    dynamic_array<StreamingTextureRecord>& textures = data.GetTextures();
    dynamic_array<StreamingResultEntry>& final = results.GetFinal();
    dynamic_array<int32_t>& sorted = results.GetSortedIndices();
    sorted.resize_initialized(count, 0);
    for (size_t t = 0; t < count; ++t)
    {
        // Capping at 2^24 - 1 keeps the distance in the low 24 bits, clear of the priority above
        // it. Priority 1 gives 126 in the top byte and priority 0 gives 127, so the higher
        // priority sorts first whatever the distances are.
        const float distance = std::min(final[t].squaredDistance, 16777215.0f);
        final[t].sortKey = (uint32_t(127 - int(textures[t].priority)) << 24) | uint32_t(distance);
        sorted[t] = int32_t(t);
    }
    std::sort(sorted.begin(), sorted.end(),
              [&](int32_t a, int32_t b) { return final[size_t(a)].sortKey < final[size_t(b)].sortKey; });
}

// Drops textures one level at a time, least important first, until the total fits. The first pass
// touches only the lowest priority and each later pass admits one priority more, so low priorities
// give way first. With a budget of 100 and a total of 140, taking the last texture from 80 bytes
// to 20 gives 80 and ends the work.
int64_t Reduce(TextureStreamingJobInput& input, TextureStreamingData& data, TextureStreamingResults& results,
               int64_t total, int64_t budget)
{
    dynamic_array<StreamingTextureRecord>& textures = data.GetTextures();
    dynamic_array<StreamingResultEntry>& final = results.GetFinal();
    const dynamic_array<int32_t>& sorted = results.GetSortedIndices();
    int threshold = 127;
    for (const StreamingTextureRecord& texture : textures)
        threshold = std::min(threshold, int(texture.priority));
    while (total > budget)
    {
        bool changed = false;
        bool higherWaiting = false;
        int64_t running = total;
        for (size_t i = sorted.size(); i-- > 0;)
        {
            const size_t t = size_t(sorted[i]);
            const StreamingTextureRecord& texture = textures[t];
            const int budgeted = final[t].budgetedMip;
            // Level 8 is the last in the size table, so a texture there has no counted level left
            // to drop to.
            if (budgeted > 7 || IsFreeSlot(texture))
                continue;
            if (int(texture.priority) > threshold)
            {
                higherWaiting = true;
                continue;
            }
            if (budgeted < input.maxLevelReduction)
            {
                final[t].budgetedMip = uint8_t(budgeted + 1);
                running -= SizeAt(texture, budgeted) - SizeAt(texture, budgeted + 1);
                changed = true;
                if (running <= budget)
                    break;
            }
        }
        total = running;
        // Nothing moved and no higher priority is waiting, so no texture can drop further and the
        // total may stay above the budget.
        if (!changed && !higherWaiting)
            break;
        ++threshold;
    }
    return total;
}

// Spends spare budget on detail already loaded or on its way, by giving a texture its finer
// loading level back. With 60 of 100 used, going from 10 bytes to 40 gives 90 and is accepted. The
// walk ends at the first texture that does not fit, even if a later one would.
int64_t Improve(TextureStreamingData& data, TextureStreamingResults& results, int64_t total, int64_t budget)
{
    dynamic_array<StreamingTextureRecord>& textures = data.GetTextures();
    dynamic_array<StreamingResultEntry>& final = results.GetFinal();
    for (int32_t index : results.GetSortedIndices())
    {
        const StreamingTextureRecord& texture = textures[size_t(index)];
        if (IsFreeSlot(texture) || LoadingMip(texture) == kNoMip)
            continue;
        const int loading = LoadingMip(texture);
        const int budgeted = final[size_t(index)].budgetedMip;
        if (loading < budgeted)
        {
            const int64_t next = total + SizeAt(texture, loading) - SizeAt(texture, budgeted);
            if (next > budget)
                break;
            final[size_t(index)].budgetedMip = uint8_t(loading);
            total = next;
        }
    }
    return total;
}

// Merges two walks over the ranking: improvements from the most important end, reductions from the
// least important. With 10 bytes available and an improvement costing 40, a reduction that frees
// 50 is listed first, then the improvement, leaving 20. Returns how many entries it filled.
int32_t BuildLoadOrder(TextureStreamingData& data, TextureStreamingResults& results, int64_t budget, int64_t current)
{
    dynamic_array<StreamingTextureRecord>& textures = data.GetTextures();
    dynamic_array<StreamingResultEntry>& final = results.GetFinal();
    const dynamic_array<int32_t>& sorted = results.GetSortedIndices();
    dynamic_array<int32_t>& order = results.GetLoadOrder();
    dynamic_array<uint8_t>& inUse = data.GetInUseFlags();
    const size_t limit = std::min(sorted.size(), order.size());
    int64_t available = budget - current;
    // The current total counts loaded levels only, so the change each running load will make is
    // set aside here: a load from 10 bytes to 100 takes 90 from what is available.
    for (size_t t = 0; t < sorted.size(); ++t)
        if (!IsFreeSlot(textures[t]) && LoadingMip(textures[t]) != LoadedMip(textures[t]))
            available -= SizeAt(textures[t], LoadingMip(textures[t])) - SizeAt(textures[t], LoadedMip(textures[t]));
    auto candidate = [&](size_t t)
    {
        return t < inUse.size() && inUse[t] != 0 && !IsFreeSlot(textures[t]) &&
               LoadingMip(textures[t]) == LoadedMip(textures[t]);
    };
    size_t front = 0;
    size_t back = sorted.size();
    auto nextImprovement = [&]() -> int64_t
    {
        while (front < sorted.size())
        {
            const size_t t = size_t(sorted[front]);
            if (candidate(t) && final[t].budgetedMip < LoadedMip(textures[t]))
                return int64_t(front);
            ++front;
        }
        return -1;
    };
    auto nextReduction = [&]() -> int64_t
    {
        while (back > 0)
        {
            const size_t t = size_t(sorted[back - 1]);
            if (candidate(t) && LoadedMip(textures[t]) < final[t].budgetedMip)
                return int64_t(back - 1);
            --back;
        }
        return -1;
    };
    size_t taken = 0;
    while (taken < limit)
    {
        const int64_t improvement = nextImprovement();
        const int64_t reduction = nextReduction();
        if (improvement < 0 && reduction < 0)
            break;
        if (improvement >= 0)
        {
            const size_t t = size_t(sorted[size_t(improvement)]);
            const int64_t cost =
                SizeAt(textures[t], final[t].budgetedMip) - SizeAt(textures[t], LoadedMip(textures[t]));
            // When no reduction is left to make room, the improvement is listed even if available
            // falls below zero.
            if (available >= cost || reduction < 0)
            {
                order[taken++] = int32_t(t);
                available -= cost;
                ++front;
                continue;
            }
        }
        const size_t t = size_t(sorted[size_t(reduction)]);
        order[taken++] = int32_t(t);
        // The levels dropped free their memory for the improvements after it.
        available += SizeAt(textures[t], LoadedMip(textures[t])) - SizeAt(textures[t], final[t].budgetedMip);
        back = size_t(reduction);
    }
    return int32_t(taken);
}
} // namespace

float ComputeStreamingCameraFactor(const StreamingCameraRecord& camera)
{
    const float half = float(camera.pixelHeight) * 0.5f / std::tan(camera.fieldOfView / 360.0f * 6.28318530718f * 0.5f);
    float factor = half * half;
    if (camera.scale > 1.0f)
        factor *= camera.scale;
    return factor;
}

// Half the logarithm undoes the square, so doubling the distance adds one level. With 1024 x 1024
// texels, metric 1, factor 291600, no bias and squared distance 4, the quotient is about 14.4 and
// the level about 1.92, which becomes 1.
int ComputeStreamingMipLevel(float squaredDistance, float texelCount, float metric, float cameraFactor, float mipBias,
                             int maxReduction, int masterLimit)
{
    float level = 0.0f;
    if (squaredDistance >= 1e-6f)
    {
        const float m = metric < 1e-6f ? 1.0f : metric;
        level = 0.5f * std::log2(squaredDistance * texelCount / (m * cameraFactor)) + mipBias;
    }
    // Held inside the limits while still a float: a level that is not finite (a camera of no
    // height or field of view, a texture of no texels) must not reach the integer conversion.
    const float highest = float(std::max(maxReduction, masterLimit));
    if (std::isnan(level) || level > highest)
        level = highest;
    if (level < float(masterLimit))
        level = float(masterLimit);
    // The cast cuts towards zero, so a negative level is shifted first: -0.3 becomes about -1.3
    // and then -1. Only a negative masterLimit lets a negative level come this far.
    int mip = int(level < 0.0f ? level - 0.99999994f : level);
    mip = std::min(mip, maxReduction);
    mip = std::max(mip, masterLimit);
    return std::clamp(mip, 0, 255);
}

void TextureStreamingJob(void* userData)
{
    TextureStreamingJobInput& input = *static_cast<TextureStreamingJobInput*>(userData);
    TextureStreamingData* data = input.data;
    TextureStreamingResults* results = input.results;
    if (data == nullptr || results == nullptr)
        return;
    ComputeSlice(input, *data, *results);
    Merge(input, *data, *results);
    dynamic_array<StreamingTextureRecord>& textures = data->GetTextures();
    dynamic_array<StreamingResultEntry>& final = results->GetFinal();
    const size_t count = std::min(final.size(), textures.size());
    const int64_t nonStreaming = int64_t(input.nonStreamingMemory);
    int64_t full = nonStreaming, desired = nonStreaming, current = nonStreaming;
    for (size_t t = 0; t < count; ++t)
    {
        const StreamingTextureRecord& texture = textures[t];
        if (IsFreeSlot(texture))
            continue;
        full += SizeAt(texture, 0);
        desired += SizeAt(texture, final[t].desiredMip);
        current += SizeAt(texture, LoadedMip(texture));
    }
    SortByImportance(*data, *results, count);
    // The totals are signed so that differences can go below zero; a budget past INT64_MAX is cut
    // to it instead of turning negative.
    const int64_t budget = int64_t(std::min<uint64_t>(input.budget, uint64_t(INT64_MAX)));
    const int64_t target = input.forceReduce || desired > budget ? Reduce(input, *data, *results, desired, budget)
                                                                 : Improve(*data, *results, desired, budget);
    input.loadOrderCount = BuildLoadOrder(*data, *results, budget, current);
    input.statNonStreaming = input.nonStreamingMemory;
    input.statBudget = input.budget;
    input.statCurrent = uint64_t(current);
    input.statTarget = uint64_t(std::max<int64_t>(target, 0));
    input.statDesired = uint64_t(desired);
    input.statFull = uint64_t(full);
    // Gives back the reference taken in SetUpJob. It comes last because textures refers into the
    // store, and clearing the pointer keeps WaitForJob from releasing it a second time.
    TextureStreamingData::Release(data);
    input.data = nullptr;
}
