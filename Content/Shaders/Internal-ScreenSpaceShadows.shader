#pragma tevra shader "Hidden/Internal-ScreenSpaceShadows"
// Resolves a directional light's cascaded shadow map into a screen-sized mask once per camera: a
// full-screen quad whose corners carry their screen position and the camera-space ray to the far
// plane; each pixel's world position from the camera depth texture picks its cascade (split
// spheres for stable fit, split distances otherwise), and the map is compared there; an
// orthographic camera's pixels are placed through the inverse projection. Passes are
// chosen by their "ShadowmapFilter" tag: soft (3 x 3 comparisons) or hard, and variants that
// rebuild the position with the inverse projection for cameras with an explicit projection.
#pragma tevra property _ShadowMapTexture texture "Shadow map" 2D white

uniform mat4 tevra_MatrixVP;
uniform mat4 tevra_WorldToShadow0;
uniform mat4 tevra_WorldToShadow1;
uniform mat4 tevra_WorldToShadow2;
uniform mat4 tevra_WorldToShadow3;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 tevra_ShadowSplitSpheres0;
uniform vec4 tevra_ShadowSplitSpheres1;
uniform vec4 tevra_ShadowSplitSpheres2;
uniform vec4 tevra_ShadowSplitSpheres3;
uniform vec4 tevra_ShadowSplitSqRadii;
uniform vec4 _LightShadowData;
uniform vec4 _ZBufferParams;
uniform mat4 tevra_CameraToWorld;
uniform mat4 tevra_CameraInvProjection;
uniform sampler2D _CameraDepthTexture;
// The map's raw depths, compared here so that either depth format samples alike.
uniform highp sampler2D _ShadowMapTexture;
uniform vec4 _ShadowMapTexture_TexelSize;

// The camera's orthographic half sizes, and w 1 for an orthographic camera.
uniform vec4 tevra_OrthoParams;

// A pixel's camera-space position from its depth: along its corner ray for a perspective camera;
// through the inverse projection where asked and for an orthographic camera, whose rays are
// parallel (the corner rays and the perspective depth would put every pixel on the camera's axis).
vec3 CollectorViewPosition(vec2 screen, vec3 ray, float depth, bool inverse)
{
    if (inverse || tevra_OrthoParams.w > 0.5)
    {
        vec4 view = tevra_CameraInvProjection * vec4(screen * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
        return view.xyz / view.w;
    }
    float viewDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
    vec3 view = ray * (viewDepth / abs(ray.z));
    view.z = -viewDepth;
    return view;
}

// 0 where shadows are whole, 1 where they have faded out: by the distance from the stable fit's
// sphere centre (w 1) or by the view depth (w 0), scaled and offset by z and w of the data.
uniform vec4 tevra_ShadowFadeCenterAndType;
float ShadowFade(vec3 world, float viewDepth)
{
    float sphereDistance = distance(world, tevra_ShadowFadeCenterAndType.xyz);
    float d = mix(viewDepth, sphereDistance, tevra_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}

// 1 where the point is nearer the light than the map's depth there, else 0.
float CompareShadowMap(vec3 coord)
{
    return coord.z <= texture(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;
}

// The cascade a point falls in: by the split spheres (stable fit) or the view depth (close fit).
vec4 CascadeWeights(vec3 world, float viewDepth)
{
#ifdef SHADOWS_SPLIT_SPHERES
    vec3 d0 = world - tevra_ShadowSplitSpheres0.xyz;
    vec3 d1 = world - tevra_ShadowSplitSpheres1.xyz;
    vec3 d2 = world - tevra_ShadowSplitSpheres2.xyz;
    vec3 d3 = world - tevra_ShadowSplitSpheres3.xyz;
    vec4 distances = vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3));
    vec4 inside = vec4(lessThan(distances, tevra_ShadowSplitSqRadii));
    inside.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
    return inside;
#else
    vec4 nearOk = vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear));
    vec4 farOk = vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
    return nearOk * farOk;
#endif
}

vec3 ShadowCoord(vec3 world, vec4 weights)
{
#ifdef SHADOWS_SINGLE_CASCADE
    return (tevra_WorldToShadow0 * vec4(world, 1.0)).xyz;
#else
    vec3 c0 = (tevra_WorldToShadow0 * vec4(world, 1.0)).xyz;
    vec3 c1 = (tevra_WorldToShadow1 * vec4(world, 1.0)).xyz;
    vec3 c2 = (tevra_WorldToShadow2 * vec4(world, 1.0)).xyz;
    vec3 c3 = (tevra_WorldToShadow3 * vec4(world, 1.0)).xyz;
    return c0 * weights.x + c1 * weights.y + c2 * weights.z + c3 * weights.w;
#endif
}

// The passes without an explicit projection place a pixel along a line: its camera-space position
// is base + s * step, s the depth (orthographic camera) or the view depth (perspective: base 0,
// step the corner ray scaled to one unit of view depth). World positions and the cascades' map
// coordinates are affine in the camera-space position, so each is such a line too; the quad's
// corners work the lines out (one matrix product each) and the pixels interpolate them, leaving
// each pixel the depth read, one division and a multiply-add per value instead of six matrix
// products, which a software rasteriser pays at every pixel.
#ifdef VERTEX
out vec3 vs_WorldBase;
out vec3 vs_WorldStep;
out vec3 vs_ShadowBase0;
out vec3 vs_ShadowStep0;
#ifndef SHADOWS_SINGLE_CASCADE
out vec3 vs_ShadowBase1;
out vec3 vs_ShadowStep1;
out vec3 vs_ShadowBase2;
out vec3 vs_ShadowStep2;
out vec3 vs_ShadowBase3;
out vec3 vs_ShadowStep3;
#endif
// view depth = x + s * y
out vec2 vs_ViewDepthLine;

void CollectorCornerLines(vec2 screen, vec3 ray)
{
    vec3 base;
    vec3 step;
    if (tevra_OrthoParams.w > 0.5)
    {
        // The inverse of an orthographic projection keeps w at 1.
        vec4 near = tevra_CameraInvProjection * vec4(screen * 2.0 - 1.0, -1.0, 1.0);
        base = near.xyz / near.w;
        step = (tevra_CameraInvProjection * vec4(0.0, 0.0, 2.0, 0.0)).xyz / near.w;
    }
    else
    {
        base = vec3(0.0);
        step = vec3(ray.xy / abs(ray.z), -1.0);
    }
    vs_ViewDepthLine = vec2(-base.z, -step.z);
    vs_WorldBase = (tevra_CameraToWorld * vec4(base, 1.0)).xyz;
    vs_WorldStep = (tevra_CameraToWorld * vec4(step, 0.0)).xyz;
    vs_ShadowBase0 = (tevra_WorldToShadow0 * vec4(vs_WorldBase, 1.0)).xyz;
    vs_ShadowStep0 = (tevra_WorldToShadow0 * vec4(vs_WorldStep, 0.0)).xyz;
#ifndef SHADOWS_SINGLE_CASCADE
    vs_ShadowBase1 = (tevra_WorldToShadow1 * vec4(vs_WorldBase, 1.0)).xyz;
    vs_ShadowStep1 = (tevra_WorldToShadow1 * vec4(vs_WorldStep, 0.0)).xyz;
    vs_ShadowBase2 = (tevra_WorldToShadow2 * vec4(vs_WorldBase, 1.0)).xyz;
    vs_ShadowStep2 = (tevra_WorldToShadow2 * vec4(vs_WorldStep, 0.0)).xyz;
    vs_ShadowBase3 = (tevra_WorldToShadow3 * vec4(vs_WorldBase, 1.0)).xyz;
    vs_ShadowStep3 = (tevra_WorldToShadow3 * vec4(vs_WorldStep, 0.0)).xyz;
#endif
}
#endif
#ifdef FRAGMENT
in vec3 vs_WorldBase;
in vec3 vs_WorldStep;
in vec3 vs_ShadowBase0;
in vec3 vs_ShadowStep0;
#ifndef SHADOWS_SINGLE_CASCADE
in vec3 vs_ShadowBase1;
in vec3 vs_ShadowStep1;
in vec3 vs_ShadowBase2;
in vec3 vs_ShadowStep2;
in vec3 vs_ShadowBase3;
in vec3 vs_ShadowStep3;
#endif
in vec2 vs_ViewDepthLine;

// s of the pixel's line from its depth.
float CollectorLinePosition(float depth)
{
    return tevra_OrthoParams.w > 0.5 ? depth : 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
}

vec3 LineShadowCoord(float s, vec4 weights)
{
#ifdef SHADOWS_SINGLE_CASCADE
    return vs_ShadowBase0 + s * vs_ShadowStep0;
#else
    return (vs_ShadowBase0 + s * vs_ShadowStep0) * weights.x + (vs_ShadowBase1 + s * vs_ShadowStep1) * weights.y +
           (vs_ShadowBase2 + s * vs_ShadowStep2) * weights.z + (vs_ShadowBase3 + s * vs_ShadowStep3) * weights.w;
#endif
}
#endif


#pragma tevra subshader
#pragma tevra tags RenderType=Opaque

#pragma tevra pass "HARD"
#pragma tevra state zwrite off
#pragma tevra state ztest always
#pragma tevra state cull off
#pragma tevra keywords _ SHADOWS_SPLIT_SPHERES
#pragma tevra keywords _ SHADOWS_SINGLE_CASCADE
#ifdef VERTEX
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
in vec3 in_TEXCOORD1;
out vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    CollectorCornerLines(in_TEXCOORD0, in_TEXCOORD1);
    gl_Position = tevra_MatrixVP * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;

void main()
{
    float s = CollectorLinePosition(texture(_CameraDepthTexture, vs_TEXCOORD0).r);
    float viewDepth = vs_ViewDepthLine.x + s * vs_ViewDepthLine.y;
    vec3 world = vs_WorldBase + s * vs_WorldStep;
    vec4 weights = CascadeWeights(world, viewDepth);
    vec3 coord = LineShadowCoord(s, weights);
    float lit = CompareShadowMap(coord);
    // Shadow strength, and nothing beyond the last cascade.
    float shadow = mix(mix(_LightShadowData.x, 1.0, lit), 1.0, ShadowFade(world, viewDepth));
    shadow = dot(weights, vec4(1.0)) > 0.0 ? shadow : 1.0;
    SV_Target0 = vec4(shadow);
}
#endif

#pragma tevra pass "SOFT"
#pragma tevra tags ShadowmapFilter=PCF_SOFT
#pragma tevra state zwrite off
#pragma tevra state ztest always
#pragma tevra state cull off
#pragma tevra keywords _ SHADOWS_SPLIT_SPHERES
#pragma tevra keywords _ SHADOWS_SINGLE_CASCADE
#ifdef VERTEX
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
in vec3 in_TEXCOORD1;
out vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    CollectorCornerLines(in_TEXCOORD0, in_TEXCOORD1);
    gl_Position = tevra_MatrixVP * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;

void main()
{
    float s = CollectorLinePosition(texture(_CameraDepthTexture, vs_TEXCOORD0).r);
    float viewDepth = vs_ViewDepthLine.x + s * vs_ViewDepthLine.y;
    vec3 world = vs_WorldBase + s * vs_WorldStep;
    vec4 weights = CascadeWeights(world, viewDepth);
    vec3 coord = LineShadowCoord(s, weights);
    // 3 x 3 comparisons around the point, averaged.
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += CompareShadowMap(vec3(coord.xy + vec2(x, y) * _ShadowMapTexture_TexelSize.xy, coord.z));
    lit /= 9.0;
    // Shadow strength, and nothing beyond the last cascade.
    float shadow = mix(mix(_LightShadowData.x, 1.0, lit), 1.0, ShadowFade(world, viewDepth));
    shadow = dot(weights, vec4(1.0)) > 0.0 ? shadow : 1.0;
    SV_Target0 = vec4(shadow);
}
#endif

#pragma tevra pass "HARD_INVERSE"
#pragma tevra tags ShadowmapFilter=HardShadow_FORCE_INV_PROJECTION_IN_PS
#pragma tevra state zwrite off
#pragma tevra state ztest always
#pragma tevra state cull off
#pragma tevra keywords _ SHADOWS_SPLIT_SPHERES
#pragma tevra keywords _ SHADOWS_SINGLE_CASCADE
#ifdef VERTEX
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
in vec3 in_TEXCOORD1;
out vec2 vs_TEXCOORD0;
out vec3 vs_TEXCOORD1;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    vs_TEXCOORD1 = in_TEXCOORD1;
    gl_Position = tevra_MatrixVP * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vs_TEXCOORD0;
in vec3 vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;

void main()
{
    float depth = texture(_CameraDepthTexture, vs_TEXCOORD0).r;
    // The camera's projection is not the device's: the view position comes from the inverse
    // projection of the pixel and its depth.
    vec3 view = CollectorViewPosition(vs_TEXCOORD0, vs_TEXCOORD1, depth, true);
    float viewDepth = -view.z;
    vec3 world = (tevra_CameraToWorld * vec4(view, 1.0)).xyz;
    vec4 weights = CascadeWeights(world, viewDepth);
    vec3 coord = ShadowCoord(world, weights);
    float lit = CompareShadowMap(coord);
    // Shadow strength, and nothing beyond the last cascade.
    float shadow = mix(mix(_LightShadowData.x, 1.0, lit), 1.0, ShadowFade(world, viewDepth));
    shadow = dot(weights, vec4(1.0)) > 0.0 ? shadow : 1.0;
    SV_Target0 = vec4(shadow);
}
#endif

#pragma tevra pass "SOFT_INVERSE"
#pragma tevra tags ShadowmapFilter=PCF_SOFT_FORCE_INV_PROJECTION_IN_PS
#pragma tevra state zwrite off
#pragma tevra state ztest always
#pragma tevra state cull off
#pragma tevra keywords _ SHADOWS_SPLIT_SPHERES
#pragma tevra keywords _ SHADOWS_SINGLE_CASCADE
#ifdef VERTEX
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
in vec3 in_TEXCOORD1;
out vec2 vs_TEXCOORD0;
out vec3 vs_TEXCOORD1;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    vs_TEXCOORD1 = in_TEXCOORD1;
    gl_Position = tevra_MatrixVP * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vs_TEXCOORD0;
in vec3 vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;

void main()
{
    float depth = texture(_CameraDepthTexture, vs_TEXCOORD0).r;
    // The camera's projection is not the device's: the view position comes from the inverse
    // projection of the pixel and its depth.
    vec3 view = CollectorViewPosition(vs_TEXCOORD0, vs_TEXCOORD1, depth, true);
    float viewDepth = -view.z;
    vec3 world = (tevra_CameraToWorld * vec4(view, 1.0)).xyz;
    vec4 weights = CascadeWeights(world, viewDepth);
    vec3 coord = ShadowCoord(world, weights);
    // 3 x 3 comparisons around the point, averaged.
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += CompareShadowMap(vec3(coord.xy + vec2(x, y) * _ShadowMapTexture_TexelSize.xy, coord.z));
    lit /= 9.0;
    // Shadow strength, and nothing beyond the last cascade.
    float shadow = mix(mix(_LightShadowData.x, 1.0, lit), 1.0, ShadowFade(world, viewDepth));
    shadow = dot(weights, vec4(1.0)) > 0.0 ? shadow : 1.0;
    SV_Target0 = vec4(shadow);
}
#endif
