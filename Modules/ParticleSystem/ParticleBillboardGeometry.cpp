/*
 * Turns particles into camera-dependent quads of four vertices. SelectBillboardMember picks the
 * quad form from the renderer's settings, and GenerateBillboardParticles takes that choice and
 * fills one range of the vertex buffer. Each particle gets a world-space centre, a size limited on
 * screen, four corners from the branch of its form, and then texture coordinates, tangent and
 * normals. The result is written either in a fixed layout or in the renderer's custom one, where a
 * block of per-particle data is prepared up front and completed for each corner. The out pointer
 * must have room for the whole range, including the zeroed lanes past the particle count.
 */
#include "Modules/ParticleSystem/ParticleBillboardGeometry.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleFrameParams.h"
#include "Modules/ParticleSystem/ParticleGeometryMath.h"
#include "Modules/ParticleSystem/ParticleRenderScratch.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleVertexStreams.h"
#include "Runtime/Allocator/MemoryMacros.h"

// Approximates sine and cosine together. The angle is turned into full turns, fold maps it to a
// quarter turn either side of zero, and poly is a series for the sine of that many turns. For a of
// pi/2, t is 0.25: fold(0.25) is 0, so the cosine is 0, and fold(0) is 0.25, so the sine is about
// 1.
void ParticleSinCos(float a, float& outSin, float& outCos)
{
    const float t = a * 0.15915494f;
    auto fold = [](float x) { return 0.25f - std::fabs(x - std::nearbyint(x)); };
    auto poly = [](float q) {
        const float q2 = q * q;
        return q * (6.283185f + q2 * (-41.34166f + q2 * (81.60182f + q2 * (-76.56862f + q2 * 39.657032f))));
    };
    outCos = poly(fold(t));
    // Sine is cosine a quarter turn later, so one folding serves both.
    outSin = poly(fold(t - 0.25f));
}

ParticleBillboardChoice SelectBillboardMember(const ParticleRendererSettings& s, const ParticleFrameParams& frame,
                                              const ParticleBuffer& particles, const UVModule* sheet)
{
    ParticleBillboardChoice choice{kBillboardNone, false};
    // The general form is needed for a pivot, a separate height or sprites. Without it the
    // generator uses a zero pivot and takes the width as height. A pivot shorter than about 0.003
    // counts as none.
    choice.general = SqrMagnitude(s.pivot) > 0.00001f || particles.has3DSize ||
                     (sheet != nullptr && sheet->enabled && sheet->mode == 1);
    const bool shadow = (frame.flags & kParticleFrameShadowView) != 0;
    const bool threeAxis = particles.has3DRotation;
    switch (s.renderMode)
    {
    case kParticleRenderBillboard:
        // In a shadow view facing alignment falls through to the axis forms, while velocity
        // alignment is kept.
        if (s.renderAlignment == kParticleAlignFacing && !shadow)
            choice.member = threeAxis ? kBillboardFacing3D : kBillboardFacing;
        else if (s.renderAlignment == kParticleAlignVelocity)
            choice.member = threeAxis ? kBillboardVelocity3D : kBillboardVelocity;
        else
            choice.member = threeAxis ? kBillboardAxis3D : kBillboardAxis;
        break;
    case kParticleRenderStretched: choice.member = kBillboardStretched; break;
    case kParticleRenderHorizontalQuad: choice.member = kBillboardHorizontal; break;
    case kParticleRenderVerticalQuad: choice.member = kBillboardVertical; break;
    // Any other render mode leaves the member at kBillboardNone.
    default: break;
    }
    return choice;
}

namespace
{
Vector3f Mul(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

// Vectors too short to normalise give the fallback, so callers get a usable direction instead of a
// division by zero.
Vector3f NormalizeOr(const Vector3f& v, const Vector3f& fallback)
{
    const float l = SqrMagnitude(v);
    return l > 1e-30f ? v * (1.0f / std::sqrt(l)) : fallback;
}

// The pointer is taken by reference and moves on, so consecutive calls lay out a vertex field by
// field.
void Write(uint8_t*& out, const void* data, size_t bytes)
{
    std::memcpy(out, data, bytes);
    out += bytes;
}

struct QuadOutput
{
    Vector3f corners[4];
    // Two directions across the quad, from which the corner normals are built.
    Vector3f q1, q2;
    Vector3f center;
    Vector3f velocity; // particle space
};

// The stream block of the custom form, with the places the generator fills.
struct CustomStreams
{
    uint8_t* base = nullptr;
    uint32_t blockBytes = 0;
    // Each entry points at a stream's place in the first block, or is null when the stream is not
    // in use.
    uint8_t* slots[kParticleVertexStreamCount] = {};
    // Set only when the stack array was too small, so the destructor frees just what was
    // allocated.
    void* heap = nullptr;
    alignas(16) uint8_t stack[2000];

    ~CustomStreams()
    {
        if (heap != nullptr)
            TEVRA_FREE(kMemTempAlloc, heap);
    }
};

void PutFloats(uint8_t* at, const float* values, int count)
{
    if (at != nullptr)
        std::memcpy(at, values, size_t(count) * 4);
}
} // namespace

void GenerateBillboardParticles(uint8_t* out, const ParticleBillboardChoice& choice, const ParticleFrameParams& frame,
                                const ParticleRendererSettings& s, const UVModule* sheet, const ParticleBuffer& p,
                                const ParticleRenderScratch& scratch, size_t first, size_t end)
{
    const size_t count = std::min(scratch.count, p.GetParticleCount());
    const size_t count4 = scratch.count4;
    const bool custom = s.useCustomVertexStreams;
    const bool threeAxisMember =
        choice.member == kBillboardFacing3D || choice.member == kBillboardVelocity3D || choice.member == kBillboardAxis3D;
    const bool general = choice.general;
    const Vector3f pivot = general ? s.pivot : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f S = frame.systemScale;
    const Matrix4x4f& M = frame.particleToWorld;
    const Matrix4x4f& C = frame.cameraMatrix;
    const Vector3f camRight = C.GetAxisX(), camUp = C.GetAxisY(), camThird = C.GetAxisZ(), camPos = C.GetPosition();
    const bool shadow = (frame.flags & kParticleFrameShadowView) != 0;
    const float bias = shadow ? s.shadowBias : 0.0f;

    // The axes of the axis members.
    Vector3f X = camRight, Y = camUp, Z = camThird;
    Vector3f scale = S;
    if (s.renderAlignment == kParticleAlignWorld)
    {
        X = Vector3f(1, 0, 0);
        Y = Vector3f(0, 1, 0);
        Z = Vector3f(0, 0, 1);
    }
    else if (s.renderAlignment == kParticleAlignLocal)
    {
        if ((frame.flags & kParticleFrameLocalWholeMatrix) != 0)
        {
            X = M.GetAxisX();
            Y = M.GetAxisY();
            Z = M.GetAxisZ();
            // The matrix axes already carry their scale; multiplying by the system scale as well
            // would apply it twice.
            scale = Vector3f(1, 1, 1);
        }
        else
        {
            Matrix4x4f r;
            QuaternionToMatrix(frame.systemRotation, r);
            X = r.GetAxisX();
            Y = r.GetAxisY();
            Z = r.GetAxisZ();
        }
    }
    const Vector3f Xs = Mul(scale, X), Ys = Mul(scale, Y), Zs = Mul(scale, Z);

    // This test depends on the order of the enum: the facing, velocity and axis forms must not
    // come after kBillboardAxis.
    const bool billboard = choice.member <= kBillboardAxis;
    float roll = 0.0f;
    if (billboard && !s.allowRoll &&
        (s.renderAlignment == kParticleAlignView || s.renderAlignment == kParticleAlignFacing))
        roll = ComputeCameraRollAngle(frame.cameraRotation);

    CustomStreams streams;
    if (custom)
    {
        streams.blockBytes = s.customBytes;
        const size_t bytes = count4 * streams.blockBytes;
        // Blocks of up to 1984 bytes in total stay on the stack: 20 particles of 90 bytes take
        // 1800 and fit, while 24 take 2160 and go to the heap. The room covers count4 particles
        // rather than the requested range, because blocks are addressed by particle index.
        if (bytes + 15 <= 1999)
            streams.base = streams.stack;
        else
            streams.base = static_cast<uint8_t*>(streams.heap = TEVRA_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
        if (bytes > 0)
            std::memset(streams.base, 0, bytes);
        WriteParticleVertexStreams(s.streams, streams.base, streams.blockBytes, threeAxisMember && p.has3DRotation, frame,
                                   0, p, scratch, streams.slots, false);
    }

    const bool sheetFrames = (frame.flags & kParticleFrameSheetFrames) != 0 && scratch.frames != nullptr;
    const uint32_t uvMask = frame.UVMask();
    // At least one tile each way, so the divisions by the tile counts below are defined.
    const float tilesX = float(std::max<uint32_t>(frame.TilesX(), 1u));
    const float tilesY = float(std::max<uint32_t>(frame.TilesY(), 1u));
    const bool flipOn = (frame.flags & kParticleFrameFlip) != 0;
    // Sprite mode: each frame is a sprite of the sheet's table, with its own rectangle, pivot and
    // size (the general form only; the table is rebuilt before the jobs run).
    const UVModule::SpriteEntry* spriteTable = nullptr;
    int32_t spriteCount = 0;
    if (general && sheetFrames && sheet != nullptr && sheet->enabled && sheet->mode == 1 && !sheet->spriteEntries.empty())
    {
        spriteTable = sheet->spriteEntries.data();
        // The count is limited by both the table and the frame count, and is at least 1 because
        // the table is not empty here. Eight entries with a frame count of 5 give 5.
        spriteCount = int32_t(std::min<size_t>(sheet->spriteEntries.size(), size_t(std::max(frame.frameCount, 1.0f))));
    }
    const float u = frame.normalBend;
    // Position 12, normal 12, colour 4 and texture coordinate 8 bytes, matching the writes of the
    // plain layout below.
    const uint32_t plainStride = 36;
    const uint32_t stride = custom ? s.stride : plainStride;

    end = std::min(end, count4);
    for (size_t k = first; k < end; ++k)
    {
        // Output is placed relative to first, so out points at the quad of the range's first slot,
        // not at the start of the whole mesh.
        uint8_t* vertex = out + (k - first) * 4 * stride;
        if (k >= count)
        {
            // Lanes past the count are never drawn; they hold zeros rather than stale memory.
            std::memset(vertex, 0, 4 * size_t(stride));
            continue;
        }
        // From here k is the place in the draw order and j the particle shown there; buffer and
        // scratch arrays are read with j.
        const uint32_t j = scratch.IndexAt(k);
        const Vector3f pos(p.position[0][j], p.position[1][j], p.position[2][j]);
        float rx = 0.0f, ry = 0.0f;
        float rz = p.rotation[2][j];
        if (threeAxisMember && p.has3DRotation)
        {
            rx = p.rotation[0][j];
            ry = p.rotation[1][j];
        }
        rz += roll;
        Vector3f v(p.velocity[0][j] + p.animatedVelocity[0][j], p.velocity[1][j] + p.animatedVelocity[1][j],
                   p.velocity[2][j] + p.animatedVelocity[2][j]);
        if (p.hasSpeedModifier)
            v = v * p.speedModifier[j];
        // The current sizes are used when the buffer keeps them, otherwise the start sizes.
        const ParticleFloatArray* sizes = p.hasSize ? p.size : p.startSize;
        const float sx = sizes[0][j];
        const float sy = general && p.has3DSize ? sizes[1][j] : sx;
        // The stored frame is a fraction of the whole sheet: 0.5 with a frame count of 8 selects
        // sprite 4.
        const UVModule::SpriteEntry* sprite =
            spriteTable != nullptr ? &spriteTable[ClampSheetFrame(scratch.frames[j] * frame.frameCount, float(spriteCount))]
                                   : nullptr;
        const float spx = sprite != nullptr ? sx * sprite->size.x : sx;
        const float spy = sprite != nullptr ? sy * sprite->size.y : sy;
        const float spriteX = sprite != nullptr ? sprite->pivotOffset.x * spx : 0.0f;
        const float spriteY = sprite != nullptr ? sprite->pivotOffset.y * spy : 0.0f;
        const float age = p.agePercent[j];
        const uint32_t seed = p.randomSeed[j];
        const float framePos = sheetFrames ? scratch.frames[j] : 0.0f;

        QuadOutput q;
        q.velocity = v;
        q.center = M.MultiplyPoint3(pos) + camThird * (bias * sx);
        const Vector3f& c = q.center;
        const float px = pivot.x * sx + spriteX, py = pivot.y * sy + spriteY, pz = pivot.z * sx;

        // Screen-size limit and the age cut.
        const float d = frame.viewDepthPlane.x * pos.x + frame.viewDepthPlane.y * pos.y + frame.viewDepthPlane.z * pos.z +
                        frame.viewDepthPlane.w;
        const float lo = frame.minConstant + d * frame.minSlope;
        const float hi = frame.maxConstant + d * frame.maxSlope;
        const float m = std::max(std::max(spx, spy), 0.000001f);
        // Here h is half the limited larger side. A negative lower limit gives size zero, and a
        // negative upper limit means no cap.
        float h = lo < 0.0f ? 0.0f : std::max(m, lo) * 0.5f;
        if (hi >= 0.0f)
            h = std::min(h, hi * 0.5f);
        // Scaling both sides by one ratio keeps the aspect. With spx 2, spy 1, lo 0 and hi 1, m is
        // 2, h is 0.5 and the ratio 0.25, so the half sides are 0.5 and 0.25. The floor on m keeps
        // the division defined for zero sizes.
        const float ratio = h / m;
        float hx = spx * ratio, hy = spy * ratio;
        // A particle at the end of its life collapses to a point but still fills its four
        // vertices, so the layout stays regular.
        if (age >= 100.0f)
            hx = hy = 0.0f;

        if (billboard)
        {
            Vector3f Xq = Xs, Yq = Ys, Zq = Zs;
            if (choice.member == kBillboardFacing || choice.member == kBillboardFacing3D)
            {
                // Each quad turns to the line from the camera to its own centre, not to the
                // camera's axis. The fallbacks cover a centre at the camera and a line parallel to
                // the camera's up axis.
                const Vector3f f = NormalizeOr(c - camPos, Vector3f(0, 0, 1));
                const Vector3f r = NormalizeOr(Cross(camUp, f), Vector3f(1, 0, 0));
                const Vector3f up = Cross(f, r);
                Xq = r * S.x;
                Yq = up * S.y;
                Zq = f * S.z;
            }
            else if (choice.member == kBillboardVelocity || choice.member == kBillboardVelocity3D)
            {
                const Vector3f vh = NormalizeOr(v, Vector3f(0, 0, 1));
                // This vector is perpendicular to the velocity within the simulation's xy plane.
                // Motion purely along z makes it zero, and the fallback axis takes over.
                const Vector3f r = NormalizeOr(M.MultiplyVector3(Vector3f(-vh.y, vh.x, 0.0f)), Vector3f(1, 0, 0));
                const Vector3f f = NormalizeOr(M.MultiplyVector3(vh), Vector3f(0, 0, 1));
                const Vector3f up = Cross(f, r);
                Xq = r * S.x;
                Yq = up * S.y;
                Zq = f * S.z;
            }
            float sxr, cxr, syr, cyr, szr, czr;
            ParticleSinCos(rx, sxr, cxr);
            ParticleSinCos(ry, syr, cyr);
            ParticleSinCos(rz, szr, czr);
            // R, U and N are the quad's right, up and normal after the three rotations. With rx
            // and ry at 0 they reduce to X cos - Y sin, X sin + Y cos and Z.
            const Vector3f R = Xq * (czr * cyr - szr * sxr * syr) - Yq * (szr * cxr) + Zq * (szr * sxr * cyr + czr * syr);
            const Vector3f U = Xq * (czr * sxr * syr + szr * cyr) + Yq * (czr * cxr) + Zq * (szr * syr - czr * sxr * cyr);
            const Vector3f N = Xq * (-(cxr * syr)) + Yq * sxr + Zq * (cxr * cyr);
            const Vector3f base = c + N * pz;
            // Corners run top left, top right, bottom right, bottom left before rotation. The
            // texture coordinate tables below use the same order.
            q.corners[0] = base + R * (px - hx) + U * (py + hy);
            q.corners[1] = base + R * (px + hx) + U * (py + hy);
            q.corners[2] = base + R * (px + hx) + U * (py - hy);
            q.corners[3] = base + R * (px - hx) + U * (py - hy);
            q.q1 = q.corners[0] - c;
            q.q2 = q.corners[1] - c;
        }
        else if (choice.member == kBillboardStretched)
        {
            const Matrix4x4f& V = frame.viewMatrix;
            // Stretched quads are built in view space, from the velocity relative to the camera's
            // scaled own velocity.
            const Vector3f w = V.MultiplyVector3(M.MultiplyVector3(v)) - frame.cameraVelocity * (s.cameraVelocityScale * S.x);
            const float wl = SqrMagnitude(w);
            const float g = wl <= 1e-30f ? 0.0f : 1.0f / std::sqrt(wl);
            Vector3f H = V.MultiplyPoint3(c) + w * (g * 2.0f * pivot.y * S.y * spy);
            // L multiplies w, so the streak is a part growing with speed plus a fixed length. At
            // speed 4 with velocityScale 0.5, lengthScale 2 and unit sizes, L is 0.5 + 2 / 4 = 1
            // and the tail lies 4 behind the head. At rest g is 0 and both ends meet.
            const float L = s.velocityScale + s.lengthScale * S.x * spy * g;
            Vector3f T = H - w * L;
            // The x and y of the cross product of tail and head, which is perpendicular to the
            // sight line, so the streak shows its width to the camera. If the ends line up with
            // the eye it vanishes and the width becomes 0.
            float a = H.z * T.y - H.y * T.z, e = H.x * T.z - H.z * T.x;
            const float ae = a * a + e * e;
            if (ae > 1e-30f)
            {
                const float inv = 1.0f / std::sqrt(ae);
                a *= inv;
                e *= inv;
            }
            else
                a = e = 0.0f;
            a *= hx;
            e *= hx;
            const float across = 2.0f * pivot.x * S.x;
            H.x += across * a;
            H.y += across * e;
            T.x += across * a;
            T.y += across * e;
            const Vector3f Hw = C.MultiplyPoint3(H), Tw = C.MultiplyPoint3(T);
            const Vector3f W = Mul(S, camRight) * a + Mul(S, camUp) * e;
            q.corners[0] = Hw + W;
            q.corners[1] = Tw + W;
            q.corners[2] = Tw - W;
            q.corners[3] = Hw - W;
            q.q1 = W;
            q.q2 = Tw - Hw;
        }
        else
        {
            float st, ct;
            // P1 and P2 are half diagonals of the quad, hence the extra 45 degrees. The four
            // corners are then plus and minus each of them around the shifted centre.
            ParticleSinCos(rz + 0.7853982f, st, ct);
            const Vector3f P1c = frame.axisA * (ct * hx) + frame.axisB * (st * hy);
            const Vector3f P2c = frame.axisB * (ct * hy) - frame.axisA * (st * hx);
            const Vector3f r1 = Mul(camRight, S), u1 = Mul(camUp, S), t1 = Mul(camThird, S);
            auto toWorld = [&](const Vector3f& x) { return r1 * x.x + u1 * x.y + t1 * x.z; };
            float sr, cr;
            ParticleSinCos(rz, sr, cr);
            Vector3f qv;
            if (choice.member == kBillboardHorizontal)
            {
                const float a = pivot.x * sx + spriteX, b = pivot.y * sy + spriteY;
                qv = Vector3f(a, cr * pz - sr * b, cr * b + sr * pz);
            }
            else
            {
                const float a = pivot.x * sy + spriteY, b = pivot.y * sx + spriteX;
                qv = Vector3f(cr * b + sr * a, cr * a - sr * b, pz);
            }
            const Vector3f P1 = toWorld(P1c), P2 = toWorld(P2c), Q = toWorld(qv);
            q.corners[0] = c + Q + P1;
            q.corners[1] = c + Q + P2;
            q.corners[2] = c + Q - P1;
            q.corners[3] = c + Q - P2;
            q.q1 = P1;
            q.q2 = P2;
        }

        // Which texture corner each vertex slot shows, and the tangent.
        int texCorner[4] = {0, 1, 2, 3};
        Vector3f copy0 = q.corners[0], copy1 = q.corners[1];
        float tangentW = -1.0f;
        Vector3f tangent(0, 0, 0);
        if (flipOn)
        {
            // Each axis adds its own offset to the particle's seed, so the two flips are drawn
            // separately.
            const bool fx = s.flip.x > ParticleRenderRandom(seed + 693089735u);
            const bool fy = s.flip.y > ParticleRenderRandom(seed + 13945730u);
            if (fx)
            {
                std::swap(texCorner[0], texCorner[1]);
                std::swap(texCorner[2], texCorner[3]);
                std::swap(copy0, copy1);
            }
            if (fy)
            {
                std::swap(texCorner[0], texCorner[3]);
                std::swap(texCorner[1], texCorner[2]);
            }
            // Mirroring one axis reverses the handedness of the tangent frame; mirroring both is a
            // half turn and leaves it unchanged.
            tangentW = fx != fy ? 1.0f : -1.0f;
            tangent = NormalizeOr(copy1 - copy0, Vector3f(0, 0, 0));
        }
        else if (custom)
            tangent = NormalizeOr(q.corners[1] - q.corners[0], Vector3f(0, 0, 0));

        // Texture coordinates of the current frame and the next one.
        float uv0[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        float uv1[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        if (sheetFrames)
        {
            const float f = framePos * frame.frameCount;
            const int32_t i = ClampSheetFrame(f, frame.frameCount);
            auto gridFrame = [&](int32_t index, float (*target)[2]) {
                const int32_t across = int32_t(tilesX);
                const int32_t row = index / across;
                // Frames run left to right from the top row, while v grows upwards. In a grid of 4
                // by 2, index 5 is in row 1 and covers u from 0.25 to 0.5 and v from 0 to 0.5.
                const float uL = float(index - across * row) / tilesX, uR = uL + 1.0f / tilesX;
                const float vB = (1.0f - 1.0f / tilesY) - float(row) / tilesY, vT = vB + 1.0f / tilesY;
                const float corners[4][2] = {{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}};
                std::memcpy(target, corners, sizeof(corners));
            };
            auto spriteFrame = [&](int32_t index, float (*target)[2]) {
                const Vector4f& r = spriteTable[index].uvRect;
                const float corners[4][2] = {{r.x, r.w}, {r.z, r.w}, {r.z, r.y}, {r.x, r.y}};
                std::memcpy(target, corners, sizeof(corners));
            };
            if (spriteTable != nullptr)
            {
                const int32_t at = ClampSheetFrame(f, float(spriteCount));
                // Bit 0 of the mask animates the first coordinate set and bit 1 the second; a set
                // whose bit is clear keeps the full texture. The plain layout has no room for a
                // second set.
                if ((uvMask & 1u) != 0)
                    spriteFrame(at, uv0);
                // After the last sprite the next frame is the first one again.
                if (custom && (uvMask & 2u) != 0)
                    spriteFrame(at + 1 < spriteCount ? at + 1 : 0, uv1);
            }
            else
            {
                if ((uvMask & 1u) != 0)
                    gridFrame(i, uv0);
                if (custom && (uvMask & 2u) != 0)
                    gridFrame(i + 1, uv1);
            }
        }

        // Corner normals: the quad's normal bent towards its corners.
        const Vector3f na = NormalizeOr(q.q1, Vector3f(1, 0, 0));
        const Vector3f nb = NormalizeOr(q.q2, Vector3f(0, 1, 0));
        // With a bend of 0 all corners share the flat normal. With 1 that part vanishes and the
        // normals point outwards along the two directions and their opposites.
        const Vector3f n = Cross(na, nb) * (1.0f - u);
        const Vector3f normals[4] = {na * u + n, nb * u + n, n - na * u, n - nb * u};
        const uint32_t colour = scratch.colors[j];

        if (!custom)
        {
            for (int slot = 0; slot < 4; ++slot)
            {
                Write(vertex, &q.corners[slot], 12);
                Write(vertex, &normals[slot], 12);
                Write(vertex, &colour, 4);
                Write(vertex, uv0[texCorner[slot]], 8);
            }
            continue;
        }
        uint8_t* block = streams.base + size_t(j) * streams.blockBytes;
        auto slotOf = [&](int stream) -> uint8_t* {
            // The slot addresses lie in the first block, so their offset from base is applied to
            // this particle's block. Unused streams stay null, and PutFloats skips them.
            return streams.slots[stream] != nullptr ? block + (streams.slots[stream] - streams.base) : nullptr;
        };
        const Vector3f worldVelocity = M.MultiplyVector3(q.velocity);
        PutFloats(slotOf(kParticleStreamCenter), &c.x, 3);
        PutFloats(slotOf(kParticleStreamVelocity), &worldVelocity.x, 3);
        const float speed = Magnitude(worldVelocity);
        PutFloats(slotOf(kParticleStreamSpeed), &speed, 1);
        for (int slot = 0; slot < 4; ++slot)
        {
            // The fields written for a corner must add up to s.stride, since the next quad is
            // placed by that stride.
            Write(vertex, &q.corners[slot], 12);
            if (streams.slots[kParticleStreamNormal] != nullptr)
                Write(vertex, &normals[slot], 12);
            if (streams.slots[kParticleStreamTangent] != nullptr)
            {
                Write(vertex, &tangent, 12);
                Write(vertex, &tangentW, 4);
            }
            if (streams.slots[kParticleStreamColor] != nullptr)
                Write(vertex, &colour, 4);
            if (streams.blockBytes != 0)
            {
                // The corners share one block. Its per-corner values are overwritten first and the
                // block is copied out after, so this order has to stay.
                PutFloats(slotOf(kParticleStreamUV0), uv0[texCorner[slot]], 2);
                PutFloats(slotOf(kParticleStreamUV1), uv1[texCorner[slot]], 2);
                const float corner = float(slot);
                PutFloats(slotOf(kParticleStreamCornerIndex), &corner, 1);
                Write(vertex, block, streams.blockBytes);
            }
        }
    }
}
