/*
 * Turns lights into the forms rendering needs: per-light parameters, SH contributions,
 * vertex-light constants, and the per-object forward block. SetupForwardLights does the main work:
 * it walks an object's light list in order, sorts each light into main, pixel, vertex or SH,
 * computes fades at the cut-offs, and appends a block to a byte buffer or reuses an equal one.
 * SetupRenderParams writes world-space records whose conventions (position.w of 0 for directional,
 * a spot angle of -1 for no cone) SetupVertexLights reads back when it converts them to view
 * space.
 */
#include "Runtime/Camera/Lights/LightUtil.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"

namespace
{
constexpr int kMaxForwardVertexLights = 4;
constexpr int kMaxVertexLitLights = 8;
constexpr float kRenderModeGap = 1000.0f;

// NaN fails the first comparison and so gives 0.
float Clamp01(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// The fade of the light at position p between its neighbours' scores; 1 across a render-mode gap.
float FadeAt(const PerObjectLightEntry* list, size_t p)
{
    // Reads both neighbours, so p must be at least 1 and p + 1 a valid entry; callers check this.
    // Scores 10, 6, 2 give a gap of 8 and a fade of 4 / 8.001, about 0.5. The closer the light's
    // score is to the next one's, the nearer its fade is to 0, so two lights swapping places do
    // not pop.
    const float gap = list[p - 1].score - list[p + 1].score;
    // Written as a negated comparison so that a NaN gap also ends here with 1.
    if (!(gap < kRenderModeGap))
        return 1.0f;
    // The small addend keeps the division defined when all three scores are equal; the fade is
    // then 0.
    return Clamp01((list[p].score - list[p + 1].score) / (gap + 0.001f));
}
// Whether two blocks' heads hold the same bytes, word by word (inline: most heads compared are
// equal, and a library call for each costs more than the comparison).
bool SameForwardLightsBytes(const void* a, const void* b)
{
    constexpr size_t kWords = sizeof(ForwardLightsBlock) / sizeof(uint64_t);
    static_assert(sizeof(ForwardLightsBlock) % sizeof(uint64_t) == 0, "whole words");
    // Copying into local words avoids reading the byte buffer through a pointer of another type.
    uint64_t wa[kWords], wb[kWords];
    std::memcpy(wa, a, sizeof(wa));
    std::memcpy(wb, b, sizeof(wb));
    uint64_t differing = 0;
    for (size_t i = 0; i < kWords; ++i)
        differing |= wa[i] ^ wb[i];
    return differing == 0;
}
} // namespace

void ReleaseActiveLightReferences(ActiveLight* lights, size_t count)
{
    // The pointer is cleared after the release, so a second call over the same lights releases
    // nothing twice.
    for (size_t i = 0; i < count; ++i)
    {
        if (lights[i].data != nullptr)
            lights[i].data->Release();
        lights[i].data = nullptr;
    }
}

namespace LightUtil
{
void SetupRenderParams(const SharedLightData& light, LightRenderParams& params)
{
    const int32_t type = light.m_Type;
    const Matrix4x4f& world = light.GetWorldMatrix();
    const Vector3f position = world.GetPosition();
    const Vector3f forward = world.GetAxisZ();
    // An unknown type leaves params as the caller passed it.
    if (type < kLightSpot || type > kLightDisc)
    {
        TEVRA_LOG_ERROR_OBJECT(light.m_LightInstanceID, "Unsupported light type");
        return;
    }
    const float range = light.GetReach();
    switch (type)
    {
        case kLightSpot:
            params.position = Vector4f(position.x, position.y, position.z, 1.0f);
            params.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
            params.spotAngle = light.m_SpotAngle;
            // Range 10 gives 0.25, so 1 / (1 + attenuation x distance squared) falls to 1/26 at
            // the full range.
            params.attenuation = 25.0f / (range * range);
            break;
        case kLightDirectional:
            // A directional light stores its forward axis here with w = 0, which is how
            // SetupVertexLights recognises it. The attenuation of 0 means no falloff with
            // distance.
            params.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
            params.spotDirection = Vector4f(1, 0, 0, 0);
            params.attenuation = 0.0f;
            params.spotAngle = -1.0f;
            break;
        case kLightPoint:
            params.position = Vector4f(position.x, position.y, position.z, 1.0f);
            params.spotAngle = -1.0f;
            params.attenuation = 25.0f / (range * range);
            params.spotDirection.x = 1.0f;
            params.spotDirection.z = 0.0f;
            params.spotDirection.w = 0.0f;
            break;
        default:
            params.spotAngle = -1.0f;
            break;
    }
    const ColorRGBAf& color = light.GetFinalColor();
    params.color = Vector4f(color.r, color.g, color.b, color.a);
    // In this colour space the shading values are gamma encoded, so red, green and blue are
    // converted; alpha is left as it is.
    if (GetActiveColorSpace() == 0)
    {
        params.color.x = LightLinearToGamma(color.r);
        params.color.y = LightLinearToGamma(color.g);
        params.color.z = LightLinearToGamma(color.b);
    }
    params.range = range;
    params.type = type;
}

void AddLightToSH(const Vector3f& boundsCenter, const Vector3f& boundsExtent, const SharedLightData& light,
                  SphericalHarmonicsL2& sh, float weight)
{
    const ColorRGBAf& finalColor = light.GetFinalColor();
    Vector3f direction;
    ColorRGBAf color = finalColor;
    // SH wants the direction towards the light, hence the negated forward axis. A directional
    // light has no falloff, so its colour stays unscaled.
    if (light.m_Type == kLightDirectional)
        direction = -light.GetWorldMatrix().GetAxisZ();
    else
    {
        const Vector3f toLight = light.GetWorldMatrix().GetPosition() - boundsCenter;
        const float distanceSquared = SqrMagnitude(toLight);
        // A light at the centre of the bounds has no direction; the test avoids normalizing a zero
        // vector.
        direction = distanceSquared > 1e-30f ? Normalize(toLight) : Vector3f(0, 0, 0);
        const float reach = light.GetReach();
        const float rangeSquared = reach * reach;
        const float extentSquared = SqrMagnitude(boundsExtent);
        // The distance is taken as at least the extent's length, so a light inside the bounds does
        // not become overly bright. With range 10, distance 2 and extent length 5 the larger
        // square is 25, giving 1 / (0.25 x 25 + 1), about 0.14.
        float attenuation = 1.0f / (25.0f / rangeSquared * std::max(distanceSquared, extentSquared) + 1.0f);
        // A light whose range is smaller than the object reaches only part of it and is dimmed
        // further: range 1 against extent length 2 gives a quarter.
        if (rangeSquared < extentSquared)
            attenuation *= rangeSquared / extentSquared;
        color = ColorRGBAf(finalColor.r * attenuation, finalColor.g * attenuation, finalColor.b * attenuation,
                           finalColor.a * attenuation);
    }
    sh.AddDirectionalLight(direction, ColorRGBAf(color.r * weight, color.g * weight, color.b * weight, color.a * weight));
}

// Returns the byte offset of the object's block: sharedOffset when that block is identical, else a
// newly appended one. An offset is returned, not a pointer, because growing the buffer can move
// it. The block stores pointers into lights, so that array must stay in place for as long as the
// block is read.
size_t SetupForwardLights(dynamic_array<uint8_t>& buffer, const PerObjectLightEntry* list, size_t count,
                          const ActiveLights& lights, const ForwardLightsObject& object,
                          const ForwardLightsSetup& setup, const LightProbeContext& context, float shadowFade,
                          size_t sharedOffset)
{
    const uint32_t flags = setup.flags;
    const bool vertexLit = (flags & kForwardLightsVertexLit) != 0;
    const bool lightmapped = (flags & kForwardLightsLightmapped) != 0;
    const int32_t probeMode = static_cast<int32_t>((flags & kForwardLightsProbeModeMask) >> kForwardLightsProbeModeShift);

    // Off-screen lights only matter to the vertex-lit path.
    dynamic_array<PerObjectLightEntry> filtered(kMemTempAlloc);
    // The filter also drops entries with an invalid index. From here on, list positions, including
    // those used for the fades, refer to the filtered list, which is why filtered must live to the
    // end of the function.
    if (setup.listMayHoldOffScreen && !vertexLit)
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (list[i].lightIndex < lights.count && !lights.lights[list[i].lightIndex].offScreen)
                filtered.push_back(list[i]);
        }
        list = filtered.data();
        count = filtered.size();
    }

    // Every field is set below (the block has no padding), so blocks compare by their bytes.
    ForwardLightsBlock head;
    head.probeMode = probeMode;
    head.mainLight = nullptr;
    head.mainLightOcclusion = 1.0f;
    head.lastPixelLightFade = 1.0f;
    head.lastVertexLightFade = 1.0f;
    head.pixelLightCount = 0;
    head.vertexLightCount = 0;
    // Lit objects of probe modes 0 and 1 start from the ambient probe, every other from zero.
    SphericalHarmonicsL2 sh;
    const bool shFromAmbient = !vertexLit && (probeMode == 0 || probeMode == 1);
    if (shFromAmbient)
        sh = context.ambientProbe;
    else
        sh.SetZero();
    // Whether any light or probe was added to the start.
    bool shAdded = false;

    // At most every listed light once, pixel and vertex lights together, plus one repeated light.
    dynamic_array<const ActiveLight*> pixel(kMemTempAlloc);
    dynamic_array<const ActiveLight*> vertex(kMemTempAlloc);
    auto lightAt = [&](size_t i) -> const ActiveLight* {
        return list[i].lightIndex < lights.count ? &lights.lights[list[i].lightIndex] : nullptr;
    };

    if (vertexLit)
    {
        // Takes the first eight entries, without a main light, SH lights or fades. An entry with
        // an invalid index is skipped and not replaced by a later one.
        for (size_t i = 0; i < std::min<size_t>(count, kMaxVertexLitLights); ++i)
        {
            if (const ActiveLight* light = lightAt(i))
                vertex.push_back(light);
        }
    }
    else
    {
        // The first active light becomes the main light if its culling mask includes the object's
        // layer (layer 8 tests bit 0x100) and it has no cookie. This happens even for an object
        // flagged to take no lights.
        if (lights.hasMainLight && lights.count > 0 && (lights.lights[0].cullingMask & (1u << (object.layer & 31))) != 0 &&
            !lights.lights[0].hasCookie)
            head.mainLight = &lights.lights[0];
        if ((flags & kForwardLightsNoLights) == 0)
        {
            const bool noPixelLights = (flags & kForwardLightsNoPixelLights) != 0;
            long cut = -1;
            for (size_t i = 0; i < count; ++i)
            {
                const ActiveLight* light = lightAt(i);
                if (light == nullptr || light->data == nullptr)
                    continue;
                // Already chosen as the main light above; adding it again would light the object
                // twice.
                if (list[i].lightIndex == 0 && head.mainLight != nullptr)
                    continue;
                const int32_t mode = light->renderMode;
                // Without a main light so far, the first suitable directional light in list order
                // takes the slot. It does not count against the pixel-light limit.
                if (head.mainLight == nullptr && mode != kLightRenderNotImportant && light->type == kLightDirectional &&
                    !light->hasCookie)
                {
                    head.mainLight = light;
                    continue;
                }
                // Important lights ignore the limit but still count towards it. With a limit of 2,
                // two automatic lights followed by an important one give 3 pixel lights, while a
                // third automatic light would go on to the vertex lights.
                if (!noPixelLights &&
                    (mode == kLightRenderImportant ||
                     (mode != kLightRenderNotImportant && static_cast<int32_t>(pixel.size()) < setup.pixelLightLimit)))
                {
                    pixel.push_back(light);
                    // Remembers the list position of the automatic light that fills the limit, the
                    // one that may be displaced when scores change. If an important light fills
                    // it, cut stays -1 and no pixel fade is applied.
                    if (static_cast<int32_t>(pixel.size()) == setup.pixelLightLimit && mode != kLightRenderImportant)
                        cut = static_cast<long>(i);
                    continue;
                }
                // A lightmapped object drops the lights that got neither the main nor a pixel
                // slot.
                if (lightmapped)
                    continue;
                // Directional lights do not use up vertex slots; they go to SH, as do other lights
                // once four vertex lights are taken.
                if (light->type == kLightDirectional || vertex.size() >= kMaxForwardVertexLights)
                {
                    AddLightToSH(object.boundsCenter, object.boundsExtent, *light->data, sh, 1.0f);
                    shAdded = true;
                }
                else
                    vertex.push_back(light);
            }

            // Taken before the cut light may be repeated as a vertex light, since the vertex fade
            // below needs the counts without that copy.
            const size_t pixelBefore = pixel.size();
            const size_t vertexBefore = vertex.size();
            bool dropped = false;
            // FadeAt needs an entry on both sides, so a cut at the first or last position keeps
            // the fade of 1.
            if (cut > 0 && static_cast<size_t>(cut) + 1 < count)
            {
                head.lastPixelLightFade = FadeAt(list, static_cast<size_t>(cut));
                const ActiveLight* cutLight = lightAt(static_cast<size_t>(cut));
                if (!lightmapped && cutLight != nullptr)
                {
                    if (cutLight->type == kLightDirectional)
                    {
                        // The share the pixel light loses goes to SH: a fade of 0.75 adds the
                        // light with weight 0.25, so the total stays steady.
                        AddLightToSH(object.boundsCenter, object.boundsExtent, *cutLight->data, sh,
                                     1.0f - head.lastPixelLightFade);
                        shAdded = true;
                    }
                    else
                    {
                        // The last pixel light: the cut light unless an important one came after it.
                        const ActiveLight* last = pixel.back();
                        // The repeated light goes to the front, so when the list overflows four it
                        // is the last vertex light that falls off, not the copy.
                        vertex.insert(vertex.begin(), last);
                        if (vertex.size() > kMaxForwardVertexLights)
                        {
                            vertex.resize_uninitialized(kMaxForwardVertexLights);
                            dropped = true;
                        }
                    }
                }
            }
            if (!vertex.empty())
            {
                head.lastVertexLightFade = 1.0f;
                // Uses the counts from before the copy: 2 pixel and 3 vertex lights give entry 4.
                // If the copy pushed a light out, v moves one entry back towards the front.
                long v = static_cast<long>(pixelBefore + vertexBefore) - 1 - (dropped ? 1 : 0);
                if (v > 0 && static_cast<size_t>(v) + 1 < count)
                    head.lastVertexLightFade = FadeAt(list, static_cast<size_t>(v));
            }
        }
        // Outside the light flags, so an object that takes no lights still receives its probe
        // lighting.
        if ((probeMode == 2 || probeMode == 3 || probeMode == 4) && context.interpolatedProbes != nullptr)
        {
            sh.AddWeighted(*context.interpolatedProbes, 1.0f);
            shAdded = true;
        }
    }

    head.pixelLightCount = static_cast<int32_t>(pixel.size());
    head.vertexLightCount = static_cast<int32_t>(vertex.size());
    // With nothing added, SH still equals the ambient probe, so its ready-made constants are
    // copied instead of being derived again. This relies on ambientConstants matching
    // ambientProbe.
    if (shFromAmbient && !shAdded && context.hasAmbientConstants)
        std::memcpy(head.shConstants, context.ambientConstants, sizeof(head.shConstants));
    else
        sh.GetShaderConstants(head.shConstants);

    const bool useProbeOcclusion =
        probeMode != 0 && probeMode != 1 && (context.availability & 2u) != 0 && context.probeOcclusion != nullptr;
    auto occlusionOf = [&](const ActiveLight* light) {
        if (!useProbeOcclusion)
            return 1.0f;
        const int32_t index = light != nullptr ? light->probeOcclusionLightIndex : -1;
        // The fade is added to the probe's value and clamped: 0.3 with a fade of 0.5 gives 0.8,
        // and 0.9 gives 1. A null light asks for index -1.
        return Clamp01(context.probeOcclusion(context.probeOcclusionUserData, index) + shadowFade);
    };
    // Has to be done before the comparison below, as the occlusion is part of the head; otherwise
    // it keeps its 1.
    if (useProbeOcclusion)
        head.mainLightOcclusion = occlusionOf(head.mainLight);

    const size_t lightCount = pixel.size() + vertex.size();
    const size_t tailBytes = lightCount * (sizeof(const ActiveLight*) + sizeof(float));
    // The tail holds all light pointers, then all occlusion floats. With 8-byte pointers three
    // lights need 36 bytes, rounded up to 40 so that a following block starts aligned.
    const size_t blockBytes = (sizeof(ForwardLightsBlock) + tailBytes + 7) & ~size_t(7);
    auto lightAtTail = [&](size_t i) { return i < pixel.size() ? pixel[i] : vertex[i - pixel.size()]; };
    // Alignment and room for the head are checked before anything is read. Testing the offset
    // against the size first keeps the unsigned subtraction from wrapping.
    if (sharedOffset != kNoSharedForwardLightsBlock && sharedOffset % 8 == 0 && sharedOffset <= buffer.size() &&
        buffer.size() - sharedOffset >= sizeof(ForwardLightsBlock))
    {
        // The head compares whole (its padding is zeroed like the stored one's); the tail light by
        // light, so that only a block of the same size can match.
        const uint8_t* shared = buffer.data() + sharedOffset;
        bool same = SameForwardLightsBytes(shared, &head) && buffer.size() - sharedOffset >= blockBytes;
        if (same && lightCount != 0)
        {
            const ActiveLight* const* lightsThere = reinterpret_cast<const ActiveLight* const*>(shared + sizeof(head));
            // The heads are equal, so both blocks have the same light counts and lightCount also
            // locates the floats of the stored one.
            const float* occlusionsThere = reinterpret_cast<const float*>(lightsThere + lightCount);
            for (size_t i = 0; i < lightCount && same; ++i)
            {
                const ActiveLight* light = lightAtTail(i);
                same = lightsThere[i] == light && occlusionsThere[i] == occlusionOf(light);
            }
        }
        if (same)
            return sharedOffset;
    }
    const size_t before = buffer.size();
    // Rounds up to a multiple of 8 for the pointers in the block: a buffer of 100 bytes puts it at
    // 104.
    const size_t offset = (before + 7) & ~size_t(7);
    buffer.resize_uninitialized(offset + blockBytes);
    // The bytes no field covers: the gap before the block and the padding after its tail.
    std::memset(buffer.data() + before, 0, offset - before);
    const size_t usedBytes = sizeof(ForwardLightsBlock) + tailBytes;
    std::memset(buffer.data() + offset + usedBytes, 0, blockBytes - usedBytes);
    // Taken after the resize, which may have moved the storage.
    uint8_t* out = buffer.data() + offset;
    std::memcpy(out, &head, sizeof(head));
    const ActiveLight** pointers = reinterpret_cast<const ActiveLight**>(out + sizeof(ForwardLightsBlock));
    for (size_t i = 0; i < lightCount; ++i)
        pointers[i] = lightAtTail(i);
    float* occlusions = reinterpret_cast<float*>(pointers + lightCount);
    for (size_t i = 0; i < lightCount; ++i)
        occlusions[i] = occlusionOf(pointers[i]);
    return offset;
}

// Returns 2 for baked, 1 for mixed under mixed-lighting mode 1, and 0 for everything else,
// including mixed under another mode.
int GetLightBakeState(const SharedLightData& light, bool realtimeAreaLightsAllowed)
{
    if (light.m_Type == kLightDisc)
        return 2;
    // The stored bake type counts only once the light has really been baked; until then it is
    // treated as real-time.
    int32_t bakeType = light.m_BakingOutput.isBaked ? light.m_BakingOutput.lightmapBakeType : kLightBakeRealtime;
    // Without real-time area lights a rectangle light counts as baked, whatever its settings say.
    if (light.m_Type == kLightRectangle && !realtimeAreaLightsAllowed)
        bakeType = kLightBakeBaked;
    if (bakeType == kLightBakeBaked)
        return 2;
    return bakeType == kLightBakeMixed && light.m_BakingOutput.mixedLightingMode == 1 ? 1 : 0;
}

// Converts up to kMaxLights records to view space and fills the remaining slots with black lights,
// so that no slot keeps stale values.
void SetupVertexLights(int count, const LightRenderParams* records, const Matrix4x4f& view,
                       VertexLightConstants& out)
{
    count = std::clamp(count, 0, VertexLightConstants::kMaxLights);
    bool anySpot = false, anyLocal = false;
    for (int i = 0; i < count; ++i)
    {
        const LightRenderParams& r = records[i];
        out.color[i] = r.color;
        const Vector3f p(r.position.x, r.position.y, r.position.z);
        // An exact comparison is enough, because SetupRenderParams writes w as a literal 0 or 1.
        // The position then holds the direction in which the light travels, rotated without
        // translation and negated to point towards the light.
        if (r.position.w == 0.0f)
        {
            const Vector3f d = view.MultiplyVector3(p);
            out.position[i] = Vector4f(-d.x, -d.y, -d.z, 0.0f);
        }
        else
        {
            const Vector3f v = view.MultiplyPoint3(p);
            out.position[i] = Vector4f(v.x, v.y, v.z, 1.0f);
            anyLocal = true;
        }
        const float rangeSquared = r.range * r.range;
        if (r.spotAngle > 0.0f)
        {
            const Vector3f d = view.MultiplyVector3(Vector3f(r.spotDirection.x, r.spotDirection.y, r.spotDirection.z));
            out.spotDirection[i] = Vector4f(-d.x, -d.y, -d.z, 0.0f);
            // spotAngle is the full cone in degrees. For 60, c = cos 30 = 0.866 and q = cos 15 =
            // 0.966, so the scale is about 10: a ramp that starts at 0 on the cone's edge reaches
            // 1 at half the angle to the axis.
            const float angle = r.spotAngle / 360.0f * 2.0f * 3.1415927f;
            const float c = std::cos(angle * 0.5f);
            const float q = std::cos(angle * 0.25f);
            // For a very narrow cone both cosines can round to the same value; the test avoids
            // dividing by zero.
            out.attenuation[i] = Vector4f(c, q != c ? 1.0f / (q - c) : 1.0f, r.attenuation, rangeSquared);
            anySpot = true;
        }
        else
        {
            out.spotDirection[i] = Vector4f(0, 0, 1, 0);
            out.attenuation[i] = Vector4f(-1.0f, 1.0f, r.attenuation, rangeSquared);
        }
    }
    for (int i = count; i < VertexLightConstants::kMaxLights; ++i)
    {
        out.color[i] = Vector4f(0, 0, 0, 0);
        out.position[i] = Vector4f(0, 0, 1, 0);
        out.spotDirection[i] = Vector4f(0, 0, 1, 0);
        out.attenuation[i] = Vector4f(-1, 1, 0, 0);
    }
    out.count = count;
    // A single spot light decides the flag for the whole set; 8 means positioned lights but no
    // spots, and 0 directional lights only or none.
    out.lightKindFlags = anySpot ? 1u : anyLocal ? 8u : 0u;
}
} // namespace LightUtil
