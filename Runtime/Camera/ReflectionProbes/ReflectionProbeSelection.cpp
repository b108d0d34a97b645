/*
 * Turns the probes near a renderer into two probe slots and a blend weight.
 * GatherVisibleReflectionProbes copies the manager's records under its lock, so that
 * GetRendererReflectionProbes can then work from plain arrays without touching the manager. That
 * function starts from the sky defaults, collects candidates, sorts them, overwrites one or both
 * slots and derives the weight from the overlap volumes. A blend of 1 means the first slot alone
 * counts.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeSelection.h"
#include <algorithm>
#include <mutex>
#include "Runtime/Camera/Culling/PerObjectReflectionProbeCulling.h"
#include "Runtime/Containers/DynamicArray.h"

namespace
{
// One probe in the running for a slot; sorting these small records leaves the culled array
// untouched.
struct ReflectionProbeSelectionCandidate
{
    uint32_t culledIndex;
    float volume;
    int32_t importance;
};

// Shared faces count as inside, so two equal boxes each lie inside the other.
bool ReflectionProbeSelectionBoxInside(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    return innerMin.x >= outerMin.x && innerMin.y >= outerMin.y && innerMin.z >= outerMin.z &&
           innerMax.x <= outerMax.x && innerMax.y <= outerMax.y && innerMax.z <= outerMax.z;
}

void ReflectionProbeSelectionFillSlot(const CulledReflectionProbe& probe, ReflectionProbeDefaultRecord& slot)
{
    slot.center = probe.bounds.m_Center;
    slot.extents = probe.bounds.m_Extent;
    slot.textureID = probe.data.textureID;
    slot.decodeValues = probe.data.decodeValues;
    slot.position = probe.data.worldMatrix.GetPosition();
    slot.boxProjection = probe.data.boxProjection != 0 ? 1.0f : 0.0f;
}

// Replaces the slot's box with the smallest box around both. On one axis, a slot from -2 to 2 and
// a renderer from 1 to 5 give -2 to 5, which is centre 1.5 and extent 3.5.
void ReflectionProbeSelectionGrow(ReflectionProbeDefaultRecord& slot, const AABB& renderer)
{
    const Vector3f slotMin = slot.center - slot.extents, slotMax = slot.center + slot.extents;
    const Vector3f rMin = renderer.GetMin(), rMax = renderer.GetMax();
    const Vector3f lo(std::min(slotMin.x, rMin.x), std::min(slotMin.y, rMin.y), std::min(slotMin.z, rMin.z));
    const Vector3f hi(std::max(slotMax.x, rMax.x), std::max(slotMax.y, rMax.y), std::max(slotMax.z, rMax.z));
    slot.center = (lo + hi) * 0.5f;
    slot.extents = (hi - lo) * 0.5f;
}
} // namespace

void GatherVisibleReflectionProbes(const VisibleReflectionProbe* visible, uint32_t count,
                                   dynamic_array<CulledReflectionProbe>& out, ReflectionProbeBlendInfo& defaults)
{
    out.clear();
    const ReflectionProbes* probes = GetReflectionProbes();
    if (probes == nullptr)
    {
        ReflectionProbeDefaultRecord sky[2];
        defaults = MakeDefaultReflectionProbeBlend(sky);
        return;
    }
    // Held until the return, so that the defaults and the probe records come from the same state
    // of the arrays.
    std::lock_guard<std::recursive_mutex> lock(probes->GetDataMutex());
    defaults = MakeDefaultReflectionProbeBlend(probes->GetDefaultData());
    const dynamic_array<ReflectionProbeDataRecord>& data = probes->GetProbeData();
    for (uint32_t i = 0; i < count; ++i)
    {
        CulledReflectionProbe& record = out.emplace_back();
        record.bounds = visible[i].bounds;
        record.probeIndex = int32_t(visible[i].sceneIndex);
        record.visible = true;
        // An index outside the data still leaves an entry, with default data, so that out stays
        // parallel to visible and a position in one is valid in the other.
        if (visible[i].sceneIndex >= 0 && uint64_t(visible[i].sceneIndex) < data.size())
            record.data = data[size_t(visible[i].sceneIndex)];
    }
}

ReflectionProbeBlendInfo MakeDefaultReflectionProbeBlend(const ReflectionProbeDefaultRecord defaults[2])
{
    ReflectionProbeBlendInfo info;
    info.probes[0] = defaults[0];
    info.probes[1] = defaults[1];
    info.blend = 1.0f;
    return info;
}

void GetRendererReflectionProbes(const ReflectionProbeBlendInfo& defaults, const CulledReflectionProbe* culled,
                                 uint32_t culledCount, const int32_t* probeList, uint32_t probeListCount,
                                 const AABB& rendererBounds, uint8_t usage, int32_t forcedProbe,
                                 int32_t forcedImportance, ReflectionProbeBlendInfo& out)
{
    // The sky goes in first: every early return below leaves a complete result, and a slot that
    // gets no probe keeps its default.
    out = defaults;
    if (usage == kReflectionProbeUsageOff)
        return;
    dynamic_array<ReflectionProbeSelectionCandidate> candidates(kMemTempAlloc);
    const bool forced = forcedProbe >= 0;
    if (forced)
    {
        // A forced probe is looked up by its manager index, not by its position in culled. If
        // culling did not list it, no candidate is added and the sky stays.
        for (uint32_t i = 0; i < culledCount; ++i)
        {
            if (culled[i].probeIndex == forcedProbe)
            {
                // The volume is a placeholder, since a forced probe never reaches the volume-based
                // weights.
                candidates.push_back({i, 1.0f, forcedImportance});
                break;
            }
        }
        usage = kReflectionProbeUsageSimple;
    }
    else
    {
        for (uint32_t i = 0; i < probeListCount; ++i)
        {
            const int32_t index = probeList[i];
            // Indices outside culled are skipped rather than read.
            if (index < 0 || uint32_t(index) >= culledCount)
                continue;
            const float volume = GetBoxIntersectionVolume(rendererBounds, culled[index].bounds);
            // A probe whose box does not overlap the renderer is no candidate, so from here on a
            // second candidate of an unforced renderer has a volume above zero.
            if (volume > 0.0f)
                candidates.push_back({uint32_t(index), volume, culled[index].data.importance});
        }
    }
    if (candidates.empty())
        return;
    if (candidates.size() > 1)
    {
        const Vector3f centre = rendererBounds.m_Center;
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](const ReflectionProbeSelectionCandidate& a, const ReflectionProbeSelectionCandidate& b) {
                             if (a.importance != b.importance)
                                 return a.importance > b.importance;
                             const float dv = a.volume - b.volume;
                             // The squared difference must exceed 1e-5, so volumes less than about
                             // 0.0032 apart count as equal and the nearer box centre decides.
                             if (dv * dv > 1e-5f)
                                 return a.volume > b.volume;
                             return SqrMagnitude(culled[a.culledIndex].bounds.m_Center - centre) <
                                    SqrMagnitude(culled[b.culledIndex].bounds.m_Center - centre);
                         });
    }
    const CulledReflectionProbe& first = culled[candidates[0].culledIndex];
    ReflectionProbeSelectionFillSlot(first, out.probes[0]);
    const CulledReflectionProbe* second = candidates.size() > 1 ? &culled[candidates[1].culledIndex] : nullptr;
    if (second != nullptr)
        ReflectionProbeSelectionFillSlot(*second, out.probes[1]);

    if (usage == kReflectionProbeUsageSimple || forced)
        out.blend = 1.0f;
    else
    {
        const Vector3f e = rendererBounds.m_Extent;
        // The extents are half sizes, hence the factor 8: extents of 0.5 give a volume of 1. The
        // lower limit keeps a flat renderer from dividing by zero.
        const float rendererVolume = std::max(8.0f * e.x * e.y * e.z, 1e-5f);
        const float c1 = candidates[0].volume;
        const float c2 = second != nullptr ? candidates[1].volume : 0.0f;
        // The more important probe gets the share of the renderer that it covers and the second
        // gets the rest: 0.6 of a volume of 1 gives blend 0.6.
        if (c2 > 0.0f && candidates[1].importance < candidates[0].importance)
            out.blend = c1 / rendererVolume;
        else if (c2 > 0.0f)
        {
            // With equal importance the weight depends on how the boxes nest. A first box inside
            // the second weighs by its own coverage. Boxes that do not nest share by overlap, so
            // 0.6 and 0.2 give 0.75. A second box inside the first takes its own coverage away, so
            // 0.25 of a volume of 1 leaves 0.75.
            if (ReflectionProbeSelectionBoxInside(first.bounds, second->bounds))
                out.blend = c1 / rendererVolume;
            else if (!ReflectionProbeSelectionBoxInside(second->bounds, first.bounds))
                out.blend = c1 / (c1 + c2);
            else
                out.blend = 1.0f - c2 / rendererVolume;
        }
        else if (usage == kReflectionProbeUsageBlendProbesAndSkybox)
            out.blend = std::clamp(c1 / rendererVolume, 0.0f, 1.0f);
        else
            out.blend = 1.0f;
    }
    // Done after the weights, which use the boxes as culled. Only the copies in out grow, and a
    // second slot that still holds the sky is left alone.
    for (int slot = 0; slot < 2; ++slot)
    {
        const bool filled = slot == 0 || second != nullptr;
        if (filled && out.probes[slot].boxProjection != 0.0f)
            ReflectionProbeSelectionGrow(out.probes[slot], rendererBounds);
    }
}
