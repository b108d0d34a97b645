// The scene mapping's checks, terrain chunk and renderer scale-offset queries, and the merging and cutting of the parts
// that additively loaded scenes contribute.
#include <algorithm>
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The constant false lets a check store its message and leave Validate in one return statement. A
// null error means that the caller wants just the verdict.
bool SceneMappingFail(core::string* error, const core::string& text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

// Erases [first, last) clamped to the array, so a damaged span can never reach past it.
template <class T>
void SceneMappingEraseClamped(dynamic_array<T>& array, int64_t first, int64_t last)
{
    const int64_t size = int64_t(array.size());
    // last is clamped against the already clamped first, so a reversed span becomes empty instead
    // of a negative length. With 10 elements, [8, 14) removes elements 8 and 9, while [12, 15)
    // becomes [10, 10) and removes nothing.
    first = std::clamp<int64_t>(first, 0, size);
    last = std::clamp<int64_t>(last, first, size);
    if (last > first)
        array.erase(array.begin() + first, array.begin() + last);
}
} // namespace

// Checks the indices that the arrays hold into one another and stops at the first that does not
// fit, so error describes a single problem and is left untouched on success.
bool EnlightenSceneMapping::Validate(core::string* error) const
{
    const int64_t rendererCount = int64_t(m_Renderers.size());
    const int64_t systemCount = int64_t(m_Systems.size());
    const int64_t atlasCount = int64_t(m_SystemAtlases.size());
    const int64_t probeSetCount = int64_t(m_Probesets.size());
    for (int64_t i = 0; i < rendererCount; ++i)
    {
        const int32_t system = m_Renderers[i].systemId;
        // -1 is the one negative value allowed and marks a renderer without a system. Merge and
        // RemoveScene leave it alone when they shift system ids.
        if (system != -1 && (system < 0 || system >= systemCount))
            return SceneMappingFail(error, FormatString("renderer %lld names system %d of %lld", (long long)i, system,
                                                        (long long)systemCount));
    }
    for (int64_t i = 0; i < systemCount; ++i)
    {
        const EnlightenSystemInformation& s = m_Systems[i];
        // Widened before adding: in 32 bits an index of 4294967295 plus a size of 2 would wrap to
        // 1 and pass.
        if (uint64_t(s.rendererIndex) + s.rendererSize > uint64_t(rendererCount))
            return SceneMappingFail(error, FormatString("system %lld spans renderers %u + %u of %lld", (long long)i,
                                                        s.rendererIndex, s.rendererSize, (long long)rendererCount));
        if (s.atlasIndex < 0 || s.atlasIndex >= atlasCount)
            return SceneMappingFail(error, FormatString("system %lld names atlas %d of %lld", (long long)i,
                                                        s.atlasIndex, (long long)atlasCount));
    }
    for (int64_t i = 0; i < atlasCount; ++i)
    {
        const int32_t first = m_SystemAtlases[i].firstSystemId;
        if (first < 0 || first >= systemCount)
            return SceneMappingFail(error, FormatString("atlas %lld starts at system %d of %lld", (long long)i, first,
                                                        (long long)systemCount));
        // An atlas belongs to the systems that name it: one whose first system names another is
        // left over from a cut and would shift the lightmap indices of the atlases behind it.
        if (m_Systems[first].atlasIndex != i)
            return SceneMappingFail(error, FormatString("atlas %lld starts at system %d, which names atlas %d",
                                                        (long long)i, first, m_Systems[first].atlasIndex));
    }
    for (size_t i = 0; i < m_TerrainChunks.size(); ++i)
    {
        const EnlightenTerrainChunksInformation& t = m_TerrainChunks[i];
        // Widened before multiplying, as 65536 x 65536 would overflow 32 bits. The chunks take
        // consecutive systems from firstSystemId, so among 10 systems a 4 x 2 grid can start at
        // system 2 at the latest.
        const int64_t chunks = int64_t(t.numChunksInX) * int64_t(t.numChunksInY);
        if (t.firstSystemId < 0 || t.numChunksInX <= 0 || t.numChunksInY <= 0 || t.firstSystemId + chunks > systemCount)
            return SceneMappingFail(error, FormatString("terrain chunks %zu (%d, %d x %d) do not fit %lld systems", i,
                                                        t.firstSystemId, t.numChunksInX, t.numChunksInY,
                                                        (long long)systemCount));
    }
    for (size_t i = 0; i < m_SceneRanges.size(); ++i)
    {
        const SceneRange& r = m_SceneRanges[i];
        // firstIndex and count span systems, while the second pair spans probe sets, so each pair
        // is held against its own array.
        if (r.firstIndex < 0 || r.count < 0 || int64_t(r.firstIndex) + r.count > systemCount || r.secondFirstIndex < 0 ||
            r.secondCount < 0 || int64_t(r.secondFirstIndex) + r.secondCount > probeSetCount)
            return SceneMappingFail(error, FormatString("scene range %zu does not fit %lld systems and %lld probe sets",
                                                        i, (long long)systemCount, (long long)probeSetCount));
    }
    return true;
}

// The arrays refer to each other by index, so they are emptied together, and the renderer id map
// with them.
void EnlightenSceneMapping::Clear()
{
    m_Renderers.clear();
    m_Systems.clear();
    m_Probesets.clear();
    m_SceneRanges.clear();
    m_SystemAtlases.clear();
    m_TerrainChunks.clear();
    m_RendererIdMap.clear();
}

// Identifies a terrain by one renderer: firstSystemId leads to a system, and that system's
// rendererIndex to the renderer whose instance ID is compared. Gives null when none matches. The
// result points into m_TerrainChunks, so do not keep it across Merge, RemoveScene or Clear.
const EnlightenTerrainChunksInformation* EnlightenSceneMapping::FindTerrainChunks(int32_t rendererInstanceID) const
{
    for (const EnlightenTerrainChunksInformation& t : m_TerrainChunks)
    {
        if (t.firstSystemId < 0 || size_t(t.firstSystemId) >= m_Systems.size())
            continue;
        const uint32_t first = m_Systems[t.firstSystemId].rendererIndex;
        if (first < m_Renderers.size() && m_Renderers[first].renderer == rendererInstanceID)
            return &t;
    }
    return nullptr;
}

// Finds the chunk whose system has the given hash and expresses its place in the terrain's grid as
// scale (x, y) and offset (z, w). out is written only when the result is true.
bool EnlightenSceneMapping::GetTerrainChunkScaleOffset(int32_t rendererInstanceID, const Hash128& inputSystemHash,
                                                       Vector4f& out) const
{
    const EnlightenTerrainChunksInformation* t = FindTerrainChunks(rendererInstanceID);
    if (t == nullptr || t->numChunksInX <= 0 || t->numChunksInY <= 0)
        return false;
    const int64_t chunks = int64_t(t->numChunksInX) * t->numChunksInY;
    for (int64_t j = 0; j < chunks; ++j)
    {
        const int64_t system = t->firstSystemId + j;
        // Chunk j uses system firstSystemId + j, so once one lies past the array the later ones do
        // too, and the search can end.
        if (system >= int64_t(m_Systems.size()))
            break;
        if (!(m_Systems[system].inputSystemHash == inputSystemHash))
            continue;
        const float x = float(t->numChunksInX);
        const float y = float(t->numChunksInY);
        // Chunks run row by row along X: the remainder is the column and the quotient the row. In
        // a 4 x 2 grid, j = 6 is column 2, row 1, which gives scale (0.25, 0.5) and offset (0.5,
        // 0.5).
        out = Vector4f(1.0f / x, 1.0f / y, float(j % t->numChunksInX) / x, float(j / t->numChunksInX) / y);
        return true;
    }
    return false;
}

// Takes the renderer's own scale and offset back out of the in-system transform, so that applying
// the renderer's first and the result second equals st. With scale 0.5, offset 0.25, st.x 0.4 and
// st.z 0.1 the result is 0.8 and -0.1, and (0.5u + 0.25) * 0.8 - 0.1 = 0.4u + 0.1.
Vector4f GetRendererDynamicScaleOffset(const Renderer* renderer, const EnlightenRendererInformation& info)
{
    const Vector4f& st = info.dynamicLightmapSTInSystem;
    Vector2f scale, offset;
    // The scale is a divisor below, so a zero in either axis falls back to the unchanged st, as a
    // null renderer does.
    if (renderer == nullptr || !renderer->GetDynamicLightmapScaleOffset(scale, offset) || scale.x == 0.0f ||
        scale.y == 0.0f)
        return st;
    return Vector4f(st.x / scale.x, st.y / scale.y, st.z - offset.x / scale.x * st.x,
                    st.w - offset.y / scale.y * st.y);
}

// The result is a position in merge order, fit for RemoveScene, which treats -1 as nothing to do.
// A removal moves the later positions down, so look it up again afterwards.
int EnlightenSceneMapping::FindSceneRange(int32_t scene) const
{
    for (size_t i = 0; i < m_SceneRanges.size(); ++i)
        if (m_SceneRanges[i].scene == scene)
            return int(i);
    return -1;
}

// Appends the source's arrays behind the existing ones and then shifts the indices inside the new
// entries by the old array sizes. Each merged scene thereby forms one block per array, which
// RemoveScene relies on to cut it out again.
void EnlightenSceneMapping::Merge(int32_t scene, const EnlightenSceneMapping& source)
{
    // The sizes must be taken before the inserts, because they are both the start of the new
    // entries and the amount to shift them by.
    const int32_t b = int32_t(m_Renderers.size());
    const int32_t c = int32_t(m_Systems.size());
    const int32_t p = int32_t(m_Probesets.size());
    const int32_t i = int32_t(m_SystemAtlases.size());
    const size_t j = m_TerrainChunks.size();
    m_SceneRanges.push_back(SceneRange{scene, c, int32_t(source.m_Systems.size()), p, int32_t(source.m_Probesets.size())});

    m_Renderers.insert(m_Renderers.end(), source.m_Renderers.begin(), source.m_Renderers.end());
    m_Systems.insert(m_Systems.end(), source.m_Systems.begin(), source.m_Systems.end());
    m_SystemAtlases.insert(m_SystemAtlases.end(), source.m_SystemAtlases.begin(), source.m_SystemAtlases.end());
    m_TerrainChunks.insert(m_TerrainChunks.end(), source.m_TerrainChunks.begin(), source.m_TerrainChunks.end());
    m_Probesets.insert(m_Probesets.end(), source.m_Probesets.begin(), source.m_Probesets.end());

    // Entries before the old size already hold final indices and must not move. With 10 renderers,
    // 3 systems and 2 atlases present, an incoming systemId 1 becomes 4, rendererIndex 0 becomes
    // 10 and atlasIndex 0 becomes 2.
    for (size_t k = size_t(b); k < m_Renderers.size(); ++k)
        if (m_Renderers[k].systemId != -1)
            m_Renderers[k].systemId += c;
    for (size_t k = size_t(c); k < m_Systems.size(); ++k)
    {
        m_Systems[k].rendererIndex += uint32_t(b);
        m_Systems[k].atlasIndex += i;
    }
    for (size_t k = size_t(i); k < m_SystemAtlases.size(); ++k)
        m_SystemAtlases[k].firstSystemId += c;
    for (size_t k = j; k < m_TerrainChunks.size(); ++k)
        m_TerrainChunks[k].firstSystemId += c;
    BuildRendererIdMap();
}

// Cuts one scene's block out of each array and moves the indices behind it down. The result tells
// the caller which lightmap indices shift and by how much, or None when none do.
LightmapIndexRemap EnlightenSceneMapping::RemoveScene(int rangeIndex)
{
    if (rangeIndex < 0 || size_t(rangeIndex) >= m_SceneRanges.size())
        return LightmapIndexRemap::None();
    // Taken by value, since the erase below would leave a reference pointing at the next range.
    // wasLast also has to be worked out before that erase.
    const SceneRange range = m_SceneRanges[rangeIndex];
    const bool wasLast = size_t(rangeIndex) + 1 == m_SceneRanges.size();
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);

    // Every span is clamped to the arrays: a damaged range cuts what exists and nothing past it.
    const int64_t a = std::clamp<int64_t>(range.firstIndex, 0, int64_t(m_Systems.size()));
    const int64_t b = std::clamp<int64_t>(range.count, 0, int64_t(m_Systems.size()) - a);
    LightmapIndexRemap result = LightmapIndexRemap::None();
    if (b > 0)
    {
        // The cut systems' renderers are treated as one span, from the first system's
        // rendererIndex to the end of the last system's. This relies on systems and renderers
        // being stored in the same order.
        const int64_t h = m_Systems[a].rendererIndex;
        const EnlightenSystemInformation& last = m_Systems[a + b - 1];
        const int64_t l = std::max<int64_t>(h, int64_t(last.rendererIndex) + last.rendererSize);
        // Counts the renderers that the clamped erase will really remove, so it must be worked out
        // while the array still has its old size.
        const int64_t rendererCut = std::clamp<int64_t>(l, 0, int64_t(m_Renderers.size())) -
                                    std::clamp<int64_t>(h, 0, int64_t(m_Renderers.size()));
        // The atlases the cut systems name or start may go with them.
        const int64_t atlasCount = int64_t(m_SystemAtlases.size());
        // Marked before the erase, because afterwards the cut systems' atlas indices are gone.
        dynamic_array<uint8_t> cutNamed(size_t(atlasCount), uint8_t(0), kMemGI);
        for (int64_t s = a; s < a + b; ++s)
            if (m_Systems[s].atlasIndex >= 0 && m_Systems[s].atlasIndex < atlasCount)
                cutNamed[m_Systems[s].atlasIndex] = 1;
        for (int64_t k = 0; k < atlasCount; ++k)
            if (m_SystemAtlases[k].firstSystemId >= a && m_SystemAtlases[k].firstSystemId < a + b)
                cutNamed[k] = 1;
        SceneMappingEraseClamped(m_Renderers, h, l);
        SceneMappingEraseClamped(m_Systems, a, a + b);

        // After the erase, the renderers that followed the cut begin at h. Their systems moved
        // down by b, so their ids follow.
        for (size_t k = size_t(std::min<int64_t>(h, int64_t(m_Renderers.size()))); k < m_Renderers.size(); ++k)
            if (m_Renderers[k].systemId != -1)
                m_Renderers[k].systemId -= int32_t(b);
        for (size_t k = size_t(a); k < m_Systems.size(); ++k)
            m_Systems[k].rendererIndex -= uint32_t(std::max<int64_t>(rendererCut, 0));
        // k advances only past a kept entry, as an erase brings the next one into its place. For a
        // cut of systems 3 and 4, chunks starting at 4 go and chunks starting at 7 start at 5.
        for (size_t k = 0; k < m_TerrainChunks.size();)
        {
            EnlightenTerrainChunksInformation& t = m_TerrainChunks[k];
            if (t.firstSystemId >= a && t.firstSystemId < a + b)
            {
                m_TerrainChunks.erase(m_TerrainChunks.begin() + k);
                continue;
            }
            if (t.firstSystemId >= a + b)
                t.firstSystemId -= int32_t(b);
            ++k;
        }
        // Has to run after the systems are erased, since it takes whatever is still in m_Systems
        // as remaining.
        const AtlasCut atlases = DropCutAtlases(a, b, cutNamed);
        // If atlases 2 and 3 were dropped, this gives 4 and -2: indices from 4 on move down by
        // two. Nothing lies behind the last scene, so no shift is reported for it.
        if (atlases.count > 0 && !wasLast)
            result = LightmapIndexRemap{uint32_t(atlases.last + 1), -int32_t(atlases.count)};
    }
    // Stands outside the block above because a scene can bring probe sets without any systems.
    const int64_t e = std::clamp<int64_t>(range.secondFirstIndex, 0, int64_t(m_Probesets.size()));
    const int64_t q = std::clamp<int64_t>(range.secondCount, 0, int64_t(m_Probesets.size()) - e);
    if (q > 0)
        SceneMappingEraseClamped(m_Probesets, e, e + q);
    // The erase moved the next range into rangeIndex, so starting there visits just the ranges
    // merged later.
    for (size_t k = size_t(rangeIndex); k < m_SceneRanges.size(); ++k)
    {
        SceneRange& r = m_SceneRanges[k];
        if (r.count > 0)
            r.firstIndex -= int32_t(b);
        if (r.secondCount > 0)
            r.secondFirstIndex -= int32_t(q);
    }
    BuildRendererIdMap();
    return result;
}

// Compacts the atlas array in place, repairs firstSystemId for the kept atlases and renumbers the
// systems' atlasIndex. Expects m_Systems already cut, with atlas numbers still the old ones, and
// cutFirst and cutCount in the numbering before the cut.
EnlightenSceneMapping::AtlasCut EnlightenSceneMapping::DropCutAtlases(int64_t cutFirst, int64_t cutCount,
                                                                      const dynamic_array<uint8_t>& cutNamed)
{
    // An atlas goes with the cut when a cut system named it or started it and no remaining system
    // names it; the rest stay, renumbered in order. A scene's atlases form one block behind the
    // scenes merged before it, so the dropped ones are consecutive and one shift moves the rest.
    const int64_t atlasCount = int64_t(m_SystemAtlases.size());
    dynamic_array<uint8_t> named(size_t(atlasCount), uint8_t(0), kMemGI);
    for (const EnlightenSystemInformation& s : m_Systems)
        if (s.atlasIndex >= 0 && s.atlasIndex < atlasCount)
            named[s.atlasIndex] = 1;
    dynamic_array<int32_t> newIndex(size_t(atlasCount), -1, kMemGI);
    AtlasCut cut;
    int32_t kept = 0;
    for (int64_t i = 0; i < atlasCount; ++i)
    {
        if (cutNamed[i] != 0 && named[i] == 0)
        {
            cut.last = i;
            ++cut.count;
            continue;
        }
        newIndex[i] = kept;
        // The atlas's first system moved past the cut; the first remaining system that names it
        // when the cut took that one.
        const int64_t first = m_SystemAtlases[i].firstSystemId;
        // For a cut of systems 3 and 4, a first system of 1 stays, 6 becomes 4, and 4 gives -1,
        // meaning that a replacement is needed.
        int64_t moved = first < cutFirst ? first : first >= cutFirst + cutCount ? first - cutCount : -1;
        if (named[i] != 0 &&
            (moved < 0 || moved >= int64_t(m_Systems.size()) || m_Systems[moved].atlasIndex != int32_t(i)))
        {
            moved = 0;
            // Ends without a bounds test because named[i] says that a remaining system names atlas
            // i. That holds only while the systems keep their old numbers, so they are rewritten
            // after this loop.
            while (m_Systems[moved].atlasIndex != int32_t(i))
                ++moved;
        }
        m_SystemAtlases[i].firstSystemId = int32_t(moved);
        // kept never exceeds i, so this overwrites only entries already dealt with.
        m_SystemAtlases[kept++] = m_SystemAtlases[i];
    }
    m_SystemAtlases.resize_uninitialized(size_t(kept));
    // A remaining system's atlas was marked in named and therefore kept, so no -1 is picked up
    // here. With atlases 1 and 2 of five dropped, 0 stays, 3 becomes 1 and 4 becomes 2.
    for (EnlightenSystemInformation& s : m_Systems)
        if (s.atlasIndex >= 0 && s.atlasIndex < atlasCount)
            s.atlasIndex = newIndex[s.atlasIndex];
    return cut;
}
