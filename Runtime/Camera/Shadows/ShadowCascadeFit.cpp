/*
 * Fits an orthographic shadow camera to each cascade's slice of the view frustum and builds the
 * matrix that takes world positions into that cascade's tile. The fit unprojects the frustum's
 * corners, cuts the edges between them at the split fractions, and boxes each slice in the light's
 * axes: around its bounding sphere in stable fit, around its corners in close fit. That box then
 * gives the projection's size, the camera's snapped position and its depth range. The stable fit's
 * depth scale is an input, so a caller works it out before the fit. The functions keep no state
 * between calls.
 */
#include "Runtime/Camera/Shadows/ShadowCascadeFit.h"
#include <algorithm>
#include <cmath>

namespace
{
// A clip-space point brought to world space (with the perspective divide); false when it lies at
// infinity.
bool CascadeFitUnproject(const Matrix4x4f& clipToWorld, float x, float y, float z, Vector3f& out)
{
    const Matrix4x4f& m = clipToWorld;
    const float w = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 2) * z + m.Get(3, 3);
    // Written as a negated comparison so that a NaN w is rejected too; out is then left unwritten.
    if (!(std::fabs(w) > 1e-7f))
        return false;
    out = Vector3f((m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 2) * z + m.Get(0, 3)) / w,
                   (m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 2) * z + m.Get(1, 3)) / w,
                   (m.Get(2, 0) * x + m.Get(2, 1) * y + m.Get(2, 2) * z + m.Get(2, 3)) / w);
    return true;
}

// Scales and offsets x, y and z by one half: clip space to texture space.
Matrix4x4f CascadeFitTextureBias()
{
    Matrix4x4f m = Matrix4x4f::identity;
    for (int i = 0; i < 3; ++i)
    {
        m.Get(i, i) = 0.5f;
        m.Get(i, 3) = 0.5f;
    }
    return m;
}

// An orthonormal basis through the world origin, without translation. ToWorld undoes ToLight only
// because the axes are perpendicular and of unit length.
struct CascadeFitLightAxes
{
    Vector3f right;
    Vector3f up;
    Vector3f forward;

    Vector3f ToLight(const Vector3f& p) const { return Vector3f(Dot(p, right), Dot(p, up), Dot(p, forward)); }
    Vector3f ToWorld(const Vector3f& p) const { return right * p.x + up * p.y + forward * p.z; }
};

// Takes only directions from the matrix: its scale is normalized away, and any part of Y along the
// forward axis is removed so that the basis stays perpendicular.
CascadeFitLightAxes CascadeFitAxesOf(const Matrix4x4f& lightToWorld)
{
    CascadeFitLightAxes axes;
    const Vector3f z = lightToWorld.GetAxisZ();
    axes.forward = Magnitude(z) > 1e-6f ? Normalize(z) : Vector3f(0, 0, 1);
    Vector3f y = lightToWorld.GetAxisY();
    y = y - axes.forward * Dot(y, axes.forward);
    // Y is zero or parallel to the light here. World Y replaces it, or world X when the light runs
    // almost along world Y, so that the vector normalized next is never close to zero.
    if (!(Magnitude(y) > 1e-6f))
        y = std::fabs(axes.forward.y) < 0.99f ? Vector3f(0, 1, 0) - axes.forward * axes.forward.y
                                             : Vector3f(1, 0, 0) - axes.forward * axes.forward.x;
    axes.up = Normalize(y);
    axes.right = Cross(axes.up, axes.forward);
    return axes;
}

// The light-space box of the eight corners of a world box.
MinMaxAABB CascadeFitLightBox(const CascadeFitLightAxes& axes, const MinMaxAABB& world)
{
    MinMaxAABB box = MinMaxAABB::Empty();
    for (int i = 0; i < 8; ++i)
    {
        // The bits of i choose min or max per axis: i = 5 (binary 101) gives max.x, min.y, max.z.
        const Vector3f corner((i & 1) ? world.max.x : world.min.x, (i & 2) ? world.max.y : world.min.y,
                              (i & 4) ? world.max.z : world.min.z);
        box.Encapsulate(axes.ToLight(corner));
    }
    return box;
}

// Leaves tile, splitNear and splitFar as they are; the fit sets those separately, for skipped
// cascades too.
void SetCascadeFallback(ShadowCascade& cascade)
{
    cascade.valid = false;
    cascade.view = Matrix4x4f::identity;
    cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    cascade.worldToShadow = Matrix4x4f::identity;
    cascade.texelSizeX = cascade.texelSizeY = 0.0f;
}
} // namespace

float CalculateStableFitDepthScale(const Matrix4x4f& projection, float sphereFactor)
{
    Matrix4x4f inverse;
    if (!projection.Invert_Full(inverse))
        return 1.0f;
    // The far plane's corner in camera space; h = (its distance / its depth)^2.
    Vector3f corner;
    if (!CascadeFitUnproject(inverse, 1.0f, 1.0f, 1.0f, corner) || !(std::fabs(corner.z) > 1e-7f))
        return 1.0f;
    const float g = sphereFactor;
    // A corner ray at depth s (in shadow distances) meets the sphere where s^2 * (h - 1) + (s -
    // g)^2 = (1 - g)^2. The larger root is the value returned. With g = 0.5 and h = 2, root is
    // 0.25 and the result (0.5 + 0.5) / 2 = 0.5.
    const float h = SqrMagnitude(corner) / (corner.z * corner.z);
    const float root = g * g + (1.0f - g) * (1.0f - g) * h - g * g * h;
    // A negative root means that the corner ray misses the sphere; NaN fails these tests as well.
    if (!(h > 0.0f) || !(root >= 0.0f))
        return 1.0f;
    return (g + std::sqrt(root)) / h;
}

Vector4f CalculateFrustumSliceSphere(const Vector3f nearCorners[4], const Vector3f farCorners[4])
{
    Vector3f nearCentre(0, 0, 0);
    Vector3f farCentre(0, 0, 0);
    for (int i = 0; i < 4; ++i)
    {
        nearCentre = nearCentre + nearCorners[i] * 0.25f;
        farCentre = farCentre + farCorners[i] * 0.25f;
    }
    float a = 0.0f;
    float b = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        a = std::max(a, Magnitude(nearCorners[i] - nearCentre));
        b = std::max(b, Magnitude(farCorners[i] - farCentre));
    }
    const Vector3f axis = farCentre - nearCentre;
    const float length = Magnitude(axis);
    if (!(length > 1e-6f))
        return Vector4f(farCentre.x, farCentre.y, farCentre.z, std::max(a, b));
    // Where (x^2 + a^2) = ((L - x)^2 + b^2) along the axis, kept within the slice.
    const float x = std::clamp((length * length + b * b - a * a) / (2.0f * length), 0.0f, length);
    // The two distances are equal unless x was clamped, when the larger one is needed to hold all
    // corners. With a = 1, b = 3 and length 4, x is 3 and both are sqrt(10). With b = 6, x would
    // be 6.4, is clamped to 4, and the radius is 6.
    const float radius = std::max(std::sqrt(x * x + a * a), std::sqrt((length - x) * (length - x) + b * b));
    const Vector3f centre = nearCentre + axis * (x / length);
    return Vector4f(centre.x, centre.y, centre.z, radius);
}

int FitDirectionalShadowCascades(const ShadowCascadeFitInput& input, ShadowCascade cascades[4],
                                 float splitDistances[5], Vector4f splitSpheres[4])
{
    // Any count other than 2 or 4, including 3, is fitted as a single cascade.
    const int count = input.cascadeCount == 2 || input.cascadeCount == 4 ? input.cascadeCount : 1;
    const float nearClip = input.nearClip;
    const float farClip = input.farClip;
    const float depthRange = farClip - nearClip;
    // These values last only if the function returns early; otherwise the loops at the end
    // overwrite all five.
    for (int i = 0; i < 5; ++i)
        splitDistances[i] = nearClip + (input.shadowDistance - nearClip) * input.splitFractions[i];
    for (int k = 0; k < 4; ++k)
    {
        SetCascadeFallback(cascades[k]);
        splitSpheres[k] = Vector4f(0, 0, 0, 0);
    }

    // The camera frustum's corners on its near and far planes; a slice at view depth d lies at
    // the same fraction (d - near) / (far - near) along each corner edge.
    Vector3f nearCorners[4];
    Vector3f farCorners[4];
    const float cornerXY[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The tile sizes are divisors further down, so zero must be stopped here.
    bool cornersOk = depthRange > 0.0f && input.tileWidth > 0 && input.tileHeight > 0;
    for (int i = 0; i < 4 && cornersOk; ++i)
        cornersOk = CascadeFitUnproject(input.clipToWorld, cornerXY[i][0], cornerXY[i][1], -1.0f, nearCorners[i]) &&
                    CascadeFitUnproject(input.clipToWorld, cornerXY[i][0], cornerXY[i][1], 1.0f, farCorners[i]);
    const bool hasCasters = input.casterBounds.min.x <= input.casterBounds.max.x &&
                            input.casterBounds.min.y <= input.casterBounds.max.y &&
                            input.casterBounds.min.z <= input.casterBounds.max.z;
    // A stable fit covers the view only as deep as its sphere reaches at the view's corners.
    const float reach = input.projectionMode == 1 ? input.stableFitDepthScale : 1.0f;
    // The slices' depth as a fraction of the near-to-far range, since the corner edges span that
    // range. With near 0, far 1000, distance 50 and reach 1, e is 0.05, and a split fraction of
    // 0.25 ends its slice at depth 12.5.
    const float e = depthRange > 0.0f ? (reach * input.shadowDistance - nearClip) / depthRange : 0.0f;
    if (!cornersOk || !hasCasters || e <= 0.00001f)
        return 0;

    const CascadeFitLightAxes axes = CascadeFitAxesOf(input.lightToWorld);
    const MinMaxAABB casters = CascadeFitLightBox(axes, input.casterBounds);
    const MinMaxAABB& receiversWorld = input.receiverBounds;
    const bool hasReceivers = receiversWorld.min.x <= receiversWorld.max.x &&
                              receiversWorld.min.y <= receiversWorld.max.y &&
                              receiversWorld.min.z <= receiversWorld.max.z;
    const MinMaxAABB receivers = hasReceivers ? CascadeFitLightBox(axes, receiversWorld) : casters;
    const Matrix4x4f textureBias = CascadeFitTextureBias();
    int valid = 0;
    for (int k = 0; k < count; ++k)
    {
        ShadowCascade& cascade = cascades[k];
        // Tiles fill row by row: with two columns, cascade 3 lands in column 1, row 1.
        const int column = k % std::max(input.columns, 1);
        const int row = k / std::max(input.columns, 1);
        cascade.tile = Rectf(float(column * input.tileWidth), float(row * input.tileHeight), float(input.tileWidth),
                             float(input.tileHeight));
        const float t0 = e * input.splitFractions[k];
        const float t1 = e * input.splitFractions[k + 1];
        cascade.splitNear = nearClip + depthRange * t0;
        cascade.splitFar = nearClip + depthRange * t1;
        Vector3f sliceNear[4];
        Vector3f sliceFar[4];
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f edge = farCorners[i] - nearCorners[i];
            sliceNear[i] = nearCorners[i] + edge * t0;
            sliceFar[i] = nearCorners[i] + edge * t1;
        }

        MinMaxAABB box = MinMaxAABB::Empty();
        if (input.projectionMode == 1)
        {
            const Vector4f sphere = CalculateFrustumSliceSphere(sliceNear, sliceFar);
            const Vector3f centre(sphere.x, sphere.y, sphere.z);
            const float radius = sphere.w;
            // The cascade ends where its sphere does (measured from the camera along the view).
            const Vector3f nearMid = (sliceNear[0] + sliceNear[1] + sliceNear[2] + sliceNear[3]) * 0.25f;
            const Vector3f farMid = (sliceFar[0] + sliceFar[1] + sliceFar[2] + sliceFar[3]) * 0.25f;
            const Vector3f view = farMid - nearMid;
            const float viewLength = Magnitude(view);
            const float centreDepth =
                viewLength > 1e-6f ? cascade.splitNear + Dot(centre - nearMid, view) / viewLength : cascade.splitNear;
            // Receivers past the slice but still inside the sphere can use this cascade. A radius
            // of 10 around depth 15 ends it at 25, or at the shadow distance if that is nearer.
            cascade.splitFar = std::min(input.shadowDistance, radius + std::fabs(centreDepth));
            splitSpheres[k] = sphere;
            const Vector3f light = axes.ToLight(centre);
            // A cube of side 2 * radius has the same width whichever way the light or camera
            // turns, which keeps the texel size constant for the snapping below.
            box.Encapsulate(light - Vector3f(radius, radius, radius));
            box.Encapsulate(light + Vector3f(radius, radius, radius));
        }
        else
        {
            for (int i = 0; i < 4; ++i)
            {
                box.Encapsulate(axes.ToLight(sliceNear[i]));
                box.Encapsulate(axes.ToLight(sliceFar[i]));
            }
            // Across the light only the part of the slice where shadows are received (or, without
            // receivers, where casters can throw them).
            box.min.x = std::max(box.min.x, receivers.min.x);
            box.max.x = std::min(box.max.x, receivers.max.x);
            box.min.y = std::max(box.min.y, receivers.min.y);
            box.max.y = std::min(box.max.y, receivers.max.y);
            // Skipped when nothing is left across the light, or when even the first caster lies
            // beyond the slice, where its shadow falls away from it. The fallback matrices stay,
            // and splitFar is already set for the final loop.
            if (!(box.min.x <= box.max.x && box.min.y <= box.max.y) || casters.min.z > box.max.z)
                continue;
        }
        // Along the light, back to the casters that lie between it and the slice.
        box.min.z = std::min(box.min.z, casters.min.z);

        float w = box.max.x - box.min.x;
        float h = box.max.y - box.min.y;
        // The floor keeps the near and far planes apart when the box is flat.
        const float d = std::max(box.max.z - box.min.z, 1e-4f);
        // The box grows around its centre, so about five texels fall on each side: a width of
        // 102.4 over 1024 pixels becomes 103.4. A single cascade has no neighbouring tile and
        // keeps its size.
        if (count > 1)
        {
            // Ten texels of border, so that filtering never reads the neighbouring tile.
            w += w / float(input.tileWidth) * 10.0f;
            h += h / float(input.tileHeight) * 10.0f;
        }
        if (!(w > 0.0f) || !(h > 0.0f))
            continue;
        // Measured after the border is added, because the snapping must use the texel size of the
        // final projection.
        cascade.texelSizeX = w / float(input.tileWidth);
        cascade.texelSizeY = h / float(input.tileHeight);

        Vector3f centre = axes.ToWorld((box.min + box.max) * 0.5f);
        // Whole texels across the light: the map's content moves by texels, not fractions.
        const double sx = std::fmod(double(Dot(centre, axes.right)), double(cascade.texelSizeX));
        const double sy = std::fmod(double(Dot(centre, axes.up)), double(cascade.texelSizeY));
        centre = centre - axes.right * float(sx) - axes.up * float(sy);

        const float halfDepth = d * 0.5f;
        // Seen from the position set below, the box spans 0.2 to 2.2 half depths, which leaves 0.1
        // spare at each end before the offset. With d = 100 and an offset of 3, the camera sits 60
        // behind the centre, the box runs from 10 to 110, and the planes are at -25 and 115. A
        // negative near plane is valid for an orthographic projection.
        const float nearPlane = halfDepth * 0.1f - 10.0f * std::max(input.nearPlaneOffset, 0.0f);
        const float farPlane = halfDepth * 2.3f;
        const Vector3f position = centre - axes.forward * (halfDepth * 1.2f);
        Matrix4x4f rotation;
        // Forward is negated because the camera looks down -z.
        rotation.SetBasisTransposed(axes.right, axes.up, -axes.forward);
        Matrix4x4f translate;
        translate.SetTranslate(-position);
        cascade.view = rotation * translate;
        cascade.projection.SetOrtho(-w * 0.5f, w * 0.5f, -h * 0.5f, h * 0.5f, nearPlane, farPlane);
        Matrix4x4f device = cascade.projection;
        // Only the sampling matrix is flipped; cascade.projection keeps its usual depth. After the
        // texture bias, the near plane then reads 1 and the far plane 0.
        if (input.reversedDepth)
            for (int c = 0; c < 4; ++c)
                device.Get(2, c) = -device.Get(2, c);
        // Into the cascade's tile of the map.
        Matrix4x4f atlas = Matrix4x4f::identity;
        const float columns = float(std::max(input.columns, 1));
        const float rows = float(std::max(input.rows, 1));
        // Shrinks the 0 to 1 range to one tile and shifts it: column 1 of 2 covers x from 0.5 to
        // 1.
        atlas.Get(0, 0) = 1.0f / columns;
        atlas.Get(0, 3) = float(column) / columns;
        atlas.Get(1, 1) = 1.0f / rows;
        atlas.Get(1, 3) = float(row) / rows;
        // Applied right to left. The bias must come before the atlas step, which expects
        // coordinates from 0 to 1.
        cascade.worldToShadow = atlas * (textureBias * device * cascade.view);
        cascade.valid = true;
        ++valid;
    }
    // The stored split distances follow the fitted cascades.
    for (int k = 0; k < count; ++k)
    {
        // Skipped cascades count too, so the distances have no gaps.
        splitDistances[k] = k == 0 ? nearClip : cascades[k - 1].splitFar;
        splitDistances[k + 1] = cascades[k].splitFar;
    }
    // Unused entries keep rising past the last split: one cascade ending at 50 is followed by
    // 50.5, then 51.005.
    for (int i = count + 1; i < 5; ++i)
        splitDistances[i] = splitDistances[i - 1] * 1.01f;
    return valid;
}
