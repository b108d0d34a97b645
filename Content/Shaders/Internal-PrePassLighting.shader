#pragma tevra shader "Hidden/Internal-PrePassLighting"
// The light pre-pass path's lights: one light over the normals texture into the light buffer,
// the diffuse light alone (the final pass multiplies in the albedo), darkened by the light's
// shadows as in the deferred shading shader. Pass 0 multiplies the LDR
// buffer by exp2(-light) (it starts at 1, no light); pass 1 adds light to the HDR buffer. The
// loop sets the stencil, culling and depth states.
#pragma tevra property _LightTexture0 texture "Cookie" 2D white
#pragma tevra property _LightTextureB0 texture "Attenuation" 2D white
#pragma tevra property _ShadowMapTexture texture "Shadow map" 2D white

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

// The light's shadows, for the fragment stage of both light passes.
#ifdef FRAGMENT
#if defined(SHADOWS_SCREEN) && defined(DIRECTIONAL)
// The light's cascades resolved for the camera: 1 lit, 0 in shadow, one texel per pixel.
#define DEFERRED_SHADOWS 1
uniform sampler2D _ShadowMapTexture;
#endif
#if defined(SHADOWS_DEPTH) && (defined(DIRECTIONAL) || defined(SPOT))
// The light's shadow map (its raw depths), compared at the pixel: the world-to-shadow matrices
// (one per cascade of a directional light), the cascades' view-depth ranges and (stable fit) their
// spheres; x of the data is the shadow darkness. Four comparisons are averaged at the offsets:
// half a texel around the point for a soft light, all at the point for a hard one.
#define DEFERRED_SHADOWS 1
uniform highp sampler2D _ShadowMapTexture;
uniform mat4 tevra_WorldToShadow0;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
#ifdef DIRECTIONAL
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
#endif

float CompareShadow(vec3 coord)
{
    return 0.25 * ((coord.z <= texture(_ShadowMapTexture, coord.xy + _ShadowOffsets0.xy).r ? 1.0 : 0.0) +
                   (coord.z <= texture(_ShadowMapTexture, coord.xy + _ShadowOffsets1.xy).r ? 1.0 : 0.0) +
                   (coord.z <= texture(_ShadowMapTexture, coord.xy + _ShadowOffsets2.xy).r ? 1.0 : 0.0) +
                   (coord.z <= texture(_ShadowMapTexture, coord.xy + _ShadowOffsets3.xy).r ? 1.0 : 0.0));
}
#endif
#if defined(SHADOWS_CUBE) && defined(POINT)
// The light's cube: each texel holds the distance of the nearest caster along its direction over
// the light's range. The light's position and inverse range, the projection values (w shortens
// the receiver's distance a little, against acne) and the darkness in x.
#define DEFERRED_SHADOWS 1
uniform highp samplerCube _ShadowMapTexture;
uniform vec4 _LightPositionRange;
uniform vec4 _LightProjectionParams;
uniform vec4 _LightShadowData;
#endif
#ifdef DEFERRED_SHADOWS
// 1 lit, the shadow darkness in shadow; a directional light's shadows end with its last cascade.
float LightShadowTerm(vec3 world, float viewDepth, vec2 uv)
{
#if defined(SHADOWS_SCREEN)
    return texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_CUBE)
    vec3 fromLight = world - _LightPositionRange.xyz;
    float receiverDistance = length(fromLight) * _LightPositionRange.w * _LightProjectionParams.w;
    float lit = receiverDistance <= texture(_ShadowMapTexture, fromLight).r ? 1.0 : 0.0;
    return mix(_LightShadowData.x, 1.0, lit);
#elif defined(SPOT)
    vec4 shadowCoord = tevra_WorldToShadow0 * vec4(world, 1.0);
    if (shadowCoord.w <= 0.0)
        return 1.0;
    return mix(_LightShadowData.x, 1.0, CompareShadow(shadowCoord.xyz / shadowCoord.w));
#else
    vec4 weights;
    if (tevra_ShadowSplitSqRadii.x > 0.0)
    {
        // Stable fit: the first split sphere that holds the point.
        vec3 d0 = world - tevra_ShadowSplitSpheres0.xyz;
        vec3 d1 = world - tevra_ShadowSplitSpheres1.xyz;
        vec3 d2 = world - tevra_ShadowSplitSpheres2.xyz;
        vec3 d3 = world - tevra_ShadowSplitSpheres3.xyz;
        vec4 distances = vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3));
        weights = vec4(lessThan(distances, tevra_ShadowSplitSqRadii));
        weights.yzw = clamp(weights.yzw - weights.xyz, 0.0, 1.0);
        weights.zw = clamp(weights.zw - weights.xx, 0.0, 1.0);
        weights.w = clamp(weights.w - weights.y, 0.0, 1.0);
    }
    else
        weights = vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) *
                  vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
    vec4 p = vec4(world, 1.0);
    vec3 coord = (tevra_WorldToShadow0 * p).xyz * weights.x + (tevra_WorldToShadow1 * p).xyz * weights.y +
                 (tevra_WorldToShadow2 * p).xyz * weights.z + (tevra_WorldToShadow3 * p).xyz * weights.w;
    return dot(weights, vec4(1.0)) > 0.0 ? mix(_LightShadowData.x, 1.0, CompareShadow(coord)) : 1.0;
#endif
}

#ifndef SHADOWS_SCREEN
// 0 where shadows are whole, 1 where they have faded out: by the distance from the stable fit's
// sphere centre (w 1) or by the view depth (w 0), scaled and offset by z and w of the data. A
// resolved mask has faded already.
uniform vec4 tevra_ShadowFadeCenterAndType;
#endif

float LightShadow(vec3 world, float viewDepth, vec2 uv)
{
    float shadow = LightShadowTerm(world, viewDepth, uv);
#ifndef SHADOWS_SCREEN
    float d = mix(viewDepth, distance(world, tevra_ShadowFadeCenterAndType.xyz), tevra_ShadowFadeCenterAndType.w);
    shadow = mix(shadow, 1.0, clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
#endif
    return shadow;
}
#endif
#endif

#pragma tevra subshader

#pragma tevra pass "LIGHTLDR"
#pragma tevra state blend dstcolor zero
#pragma tevra state zwrite off
#pragma tevra keywords POINT DIRECTIONAL SPOT
#pragma tevra keywords _ SHADOWS_SCREEN SHADOWS_DEPTH SHADOWS_CUBE
#ifdef VERTEX
uniform mat4 tevra_MatrixV;
uniform vec4 _WorldSpaceCameraPos;
uniform float _LightAsQuad;
in vec4 in_POSITION0;
in vec3 in_TEXCOORD0;
out vec3 vs_TEXCOORD0;
out float vs_TEXCOORD1;
void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    gl_Position = tevra_MatrixVP * world;
    // The ray from the camera to the drawn point and its view depth: a quad carries its world
    // position on the plane at the near distance as its coordinate, a volume is in the world.
    vec3 point = _LightAsQuad != 0.0 ? in_TEXCOORD0 : world.xyz;
    vs_TEXCOORD0 = point - _WorldSpaceCameraPos.xyz;
    vs_TEXCOORD1 = _LightAsQuad != 0.0 ? -in_POSITION0.z : -(tevra_MatrixV * world).z;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ProjectionParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef SPOT
uniform mat4 tevra_WorldToLight;
#endif
in vec3 vs_TEXCOORD0;
in float vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;

// The light's falloff over the squared distance in units of its range, ending at the range.
float Falloff(float distanceSq)
{
    return distanceSq < 1.0 ? clamp((1.0 - distanceSq) * 5.0, 0.0, 1.0) / (1.0 + 25.0 * distanceSq) : 0.0;
}

void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    float depth = texture(_CameraDepthTexture, uv).r;
    // The depth buffer of clip depth -1 to 1 back to the distance along the view axis.
    float n = _ProjectionParams.y;
    float f = _ProjectionParams.z;
    float eyeDepth = 2.0 * n * f / ((f + n) - (depth * 2.0 - 1.0) * (f - n));
    vec3 world = _WorldSpaceCameraPos.xyz + vs_TEXCOORD0 * (eyeDepth / vs_TEXCOORD1);
    vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef DIRECTIONAL
    vec3 toLight = -_LightDir.xyz;
    float atten = 1.0;
#else
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float atten = Falloff(dot(offset, offset) * _LightPos.w);
#endif
#ifdef SPOT
    // The light's projection puts its cone inside the unit square: a soft disc within it. The
    // projection looks down its -z, the light down its +z: w is negative in front of the light.
    vec4 lightCoord = tevra_WorldToLight * vec4(world, 1.0);
    vec2 cone = lightCoord.w < 0.0 ? lightCoord.xy / lightCoord.w - 0.5 : vec2(1.0);
    atten *= clamp((0.5 - length(cone)) * 10.0, 0.0, 1.0);
#endif
#ifdef DEFERRED_SHADOWS
    atten *= LightShadow(world, eyeDepth, uv);
#endif
    vec3 light = _LightColor.rgb * (max(dot(normal, toLight), 0.0) * atten);
    SV_Target0 = vec4(exp2(-light), 1.0);
}
#endif

#pragma tevra pass "LIGHTHDR"
#pragma tevra state blend one one
#pragma tevra state zwrite off
#pragma tevra keywords POINT DIRECTIONAL SPOT
#pragma tevra keywords _ SHADOWS_SCREEN SHADOWS_DEPTH SHADOWS_CUBE
#ifdef VERTEX
uniform mat4 tevra_MatrixV;
uniform vec4 _WorldSpaceCameraPos;
uniform float _LightAsQuad;
in vec4 in_POSITION0;
in vec3 in_TEXCOORD0;
out vec3 vs_TEXCOORD0;
out float vs_TEXCOORD1;
void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    gl_Position = tevra_MatrixVP * world;
    // The ray from the camera to the drawn point and its view depth: a quad carries its world
    // position on the plane at the near distance as its coordinate, a volume is in the world.
    vec3 point = _LightAsQuad != 0.0 ? in_TEXCOORD0 : world.xyz;
    vs_TEXCOORD0 = point - _WorldSpaceCameraPos.xyz;
    vs_TEXCOORD1 = _LightAsQuad != 0.0 ? -in_POSITION0.z : -(tevra_MatrixV * world).z;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ProjectionParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef SPOT
uniform mat4 tevra_WorldToLight;
#endif
in vec3 vs_TEXCOORD0;
in float vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;

// The light's falloff over the squared distance in units of its range, ending at the range.
float Falloff(float distanceSq)
{
    return distanceSq < 1.0 ? clamp((1.0 - distanceSq) * 5.0, 0.0, 1.0) / (1.0 + 25.0 * distanceSq) : 0.0;
}

void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    float depth = texture(_CameraDepthTexture, uv).r;
    // The depth buffer of clip depth -1 to 1 back to the distance along the view axis.
    float n = _ProjectionParams.y;
    float f = _ProjectionParams.z;
    float eyeDepth = 2.0 * n * f / ((f + n) - (depth * 2.0 - 1.0) * (f - n));
    vec3 world = _WorldSpaceCameraPos.xyz + vs_TEXCOORD0 * (eyeDepth / vs_TEXCOORD1);
    vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef DIRECTIONAL
    vec3 toLight = -_LightDir.xyz;
    float atten = 1.0;
#else
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float atten = Falloff(dot(offset, offset) * _LightPos.w);
#endif
#ifdef SPOT
    // The light's projection puts its cone inside the unit square: a soft disc within it. The
    // projection looks down its -z, the light down its +z: w is negative in front of the light.
    vec4 lightCoord = tevra_WorldToLight * vec4(world, 1.0);
    vec2 cone = lightCoord.w < 0.0 ? lightCoord.xy / lightCoord.w - 0.5 : vec2(1.0);
    atten *= clamp((0.5 - length(cone)) * 10.0, 0.0, 1.0);
#endif
#ifdef DEFERRED_SHADOWS
    atten *= LightShadow(world, eyeDepth, uv);
#endif
    vec3 light = _LightColor.rgb * (max(dot(normal, toLight), 0.0) * atten);
    SV_Target0 = vec4(light, 1.0);
}
#endif

