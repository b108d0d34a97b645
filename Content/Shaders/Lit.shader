#pragma tevra shader "Lit/Diffuse"
// Per-pixel diffuse lighting for the forward path: the base pass adds the main directional light,
// up to four per-vertex lights and the ambient or probe SH (the lightmap for lightmapped objects)
// to the albedo, plus, for a material with the "REFLECTIONS_ON" keyword, the object's reflection
// probes (two blended, box-projected where a probe asks) scaled by the reflectivity (a variant of its
// own: a software rasteriser runs both sides of a branch, so a run-time test would make every lit
// pixel pay for two cube map reads); the additive pass adds one more light per draw (spot, point or
// directional), blended on top. With the main light's shadows collected into a screen-space mask
// the base pass darkens that light by the mask, and without a mask it compares the light's shadow
// map itself (its cascade chosen by view depth, or by the split spheres of a stable fit; four
// comparisons averaged, spread for soft shadows); the additive pass compares a shadowed spot
// light's map the same way, or a point light's cube of distances. The caster pass writes the depth
// of shadow casters into a light's shadow map (and, into a point light's cube faces, their
// distance from the light). A vertex-lit camera draws the fallback.
#pragma tevra property _Color color "Color" 1 1 1 1
#pragma tevra property _MainTex texture "Albedo" 2D white
#pragma tevra property _Reflectivity range "Reflectivity" 0 1 0
#pragma tevra fallback "Standard"

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags RenderType=Opaque Queue=Geometry
#pragma tevra lod 200

#pragma tevra pass "FORWARDBASE"
#pragma tevra tags LightMode=ForwardBase
#pragma tevra keywords _ DIRECTIONAL
#pragma tevra keywords _ VERTEXLIGHT_ON
#pragma tevra keywords _ LIGHTMAP_ON
#pragma tevra keywords _ SHADOWS_SCREEN SHADOWS_DEPTH
#pragma tevra keywords _ REFLECTIONS_ON
#ifdef VERTEX
uniform vec4 _MainTex_ST;
#ifdef LIGHTMAP_ON
uniform vec4 tevra_LightmapST;
in vec2 in_TEXCOORD1;
out vec2 vs_TEXCOORD1;
#endif
#ifdef VERTEXLIGHT_ON
uniform vec4 tevra_4LightPosX0;
uniform vec4 tevra_4LightPosY0;
uniform vec4 tevra_4LightPosZ0;
uniform vec4 tevra_4LightAtten0;
uniform vec4 tevra_LightColor0;
uniform vec4 tevra_LightColor1;
uniform vec4 tevra_LightColor2;
uniform vec4 tevra_LightColor3;
#endif
in vec4 in_POSITION0;
in vec3 in_NORMAL0;
in vec2 in_TEXCOORD0;
out vec2 vs_TEXCOORD0;
out vec3 vs_NORMAL0;
out vec3 vs_COLOR0;
// The world position: the probes' box projection and the main light's shadow read it.
out vec3 vs_TEXCOORD2;

#ifdef VERTEXLIGHT_ON
// The four vertex lights in world space, each attenuated by 1 / (1 + d^2 * atten).
vec3 VertexLights(vec3 world, vec3 normal)
{
    vec4 dx = tevra_4LightPosX0 - world.x;
    vec4 dy = tevra_4LightPosY0 - world.y;
    vec4 dz = tevra_4LightPosZ0 - world.z;
    vec4 lengthSq = max(dx * dx + dy * dy + dz * dz, vec4(0.000001));
    vec4 ndotl = max((dx * normal.x + dy * normal.y + dz * normal.z) * inversesqrt(lengthSq), vec4(0.0));
    vec4 atten = ndotl / (1.0 + lengthSq * tevra_4LightAtten0);
    return tevra_LightColor0.rgb * atten.x + tevra_LightColor1.rgb * atten.y + tevra_LightColor2.rgb * atten.z +
           tevra_LightColor3.rgb * atten.w;
}
#endif

void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vec3 normal = normalize(mat3(tevra_ObjectToWorld) * in_NORMAL0);
    vs_NORMAL0 = normal;
    vs_TEXCOORD2 = world.xyz;
    vs_COLOR0 = vec3(0.0);
#ifdef VERTEXLIGHT_ON
    vs_COLOR0 = VertexLights(world.xyz, normal);
#endif
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef LIGHTMAP_ON
    vs_TEXCOORD1 = in_TEXCOORD1 * tevra_LightmapST.xy + tevra_LightmapST.zw;
#endif
    gl_Position = tevra_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
#ifdef LIGHTMAP_ON
// The renderer's baked light, from its tile of the lightmap.
uniform sampler2D tevra_Lightmap;
in vec2 vs_TEXCOORD1;
#endif
#ifdef SHADOWS_SCREEN
// The main light's shadows resolved for the camera: 1 lit, 0 in shadow, one texel per pixel.
uniform sampler2D _ShadowMapTexture;
#endif
#ifdef SHADOWS_DEPTH
// The main light's shadow map (its raw depths), compared at the fragment: its cascades'
// world-to-shadow matrices, their view-depth ranges and (stable fit) their spheres, and the shadow
// darkness in x of the data.
uniform highp sampler2D _ShadowMapTexture;
uniform mat4 tevra_MatrixV;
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
// Four comparisons are averaged at these offsets: half a texel around the point for a soft
// light, all at the point for a hard one.
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
uniform vec4 tevra_ShadowFadeCenterAndType;

// 0 where shadows are whole, 1 where they have faded out: by the distance from the stable fit's
// sphere centre (w 1) or by the view depth (w 0), scaled and offset by z and w of the data.
float ShadowFade(vec3 world)
{
    float viewDepth = -(tevra_MatrixV * vec4(world, 1.0)).z;
    float sphereDistance = distance(world, tevra_ShadowFadeCenterAndType.xyz);
    float d = mix(viewDepth, sphereDistance, tevra_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}

float CompareMainShadow(vec3 coord)
{
    return 0.25 * ((coord.z <= texture(_ShadowMapTexture, coord.xy + _ShadowOffsets0.xy).r ? 1.0 : 0.0) +
                   (coord.z <= texture(_ShadowMapTexture, coord.xy + _ShadowOffsets1.xy).r ? 1.0 : 0.0) +
                   (coord.z <= texture(_ShadowMapTexture, coord.xy + _ShadowOffsets2.xy).r ? 1.0 : 0.0) +
                   (coord.z <= texture(_ShadowMapTexture, coord.xy + _ShadowOffsets3.xy).r ? 1.0 : 0.0));
}

// 1 lit, the shadow darkness in shadow; nothing beyond the last cascade.
float MainLightShadow(vec3 world)
{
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
    {
        float viewDepth = -(tevra_MatrixV * vec4(world, 1.0)).z;
        weights = vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) *
                  vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
    }
    vec4 p = vec4(world, 1.0);
    vec3 coord = (tevra_WorldToShadow0 * p).xyz * weights.x + (tevra_WorldToShadow1 * p).xyz * weights.y +
                 (tevra_WorldToShadow2 * p).xyz * weights.z + (tevra_WorldToShadow3 * p).xyz * weights.w;
    float lit = CompareMainShadow(coord);
    return dot(weights, vec4(1.0)) > 0.0 ? mix(mix(_LightShadowData.x, 1.0, lit), 1.0, ShadowFade(world)) : 1.0;
}
#endif
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 tevra_SHAr;
uniform vec4 tevra_SHAg;
uniform vec4 tevra_SHAb;
uniform vec4 tevra_SHBr;
uniform vec4 tevra_SHBg;
uniform vec4 tevra_SHBb;
uniform vec4 tevra_SHC;
#ifdef REFLECTIONS_ON
uniform float _Reflectivity;
uniform vec3 _WorldSpaceCameraPos;
// The object's two reflection probes: the first one's blend weight is its box minimum's w, and
// a probe position's w asks for box projection.
uniform samplerCube tevra_SpecCube0;
uniform samplerCube tevra_SpecCube1;
uniform vec4 tevra_SpecCube0_HDR;
uniform vec4 tevra_SpecCube0_BoxMin;
uniform vec4 tevra_SpecCube0_BoxMax;
uniform vec4 tevra_SpecCube0_ProbePosition;
uniform vec4 tevra_SpecCube1_HDR;
uniform vec4 tevra_SpecCube1_BoxMin;
uniform vec4 tevra_SpecCube1_BoxMax;
uniform vec4 tevra_SpecCube1_ProbePosition;
#endif
in vec2 vs_TEXCOORD0;
in vec3 vs_NORMAL0;
in vec3 vs_COLOR0;
in vec3 vs_TEXCOORD2;
layout(location = 0) out vec4 SV_Target0;

#ifdef REFLECTIONS_ON

// A probe texel in linear light: the decode values scale it, raised by the alpha when w is 1.
vec3 DecodeProbeHDR(vec4 texel, vec4 decode)
{
    float alpha = decode.w * (texel.a - 1.0) + 1.0;
    return decode.x * pow(max(alpha, 0.0), decode.y) * texel.rgb;
}

// The reflection direction bent so that it meets the probe's box where the ray from the surface
// does.
vec3 BoxProjectedDirection(vec3 direction, vec3 world, vec4 probePosition, vec4 boxMin, vec4 boxMax)
{
    if (probePosition.w <= 0.0)
        return direction;
    vec3 towardsMax = (boxMax.xyz - world) / direction;
    vec3 towardsMin = (boxMin.xyz - world) / direction;
    vec3 far = max(towardsMax, towardsMin);
    float distance = min(min(far.x, far.y), far.z);
    return world + direction * distance - probePosition.xyz;
}

vec3 ProbeReflection(vec3 n, vec3 world)
{
    vec3 direction = reflect(normalize(world - _WorldSpaceCameraPos), n);
    vec3 first = DecodeProbeHDR(
        texture(tevra_SpecCube0, BoxProjectedDirection(direction, world, tevra_SpecCube0_ProbePosition,
                                                       tevra_SpecCube0_BoxMin, tevra_SpecCube0_BoxMax)),
        tevra_SpecCube0_HDR);
    float blend = tevra_SpecCube0_BoxMin.w;
    if (blend >= 0.99999)
        return first;
    vec3 second = DecodeProbeHDR(
        texture(tevra_SpecCube1, BoxProjectedDirection(direction, world, tevra_SpecCube1_ProbePosition,
                                                       tevra_SpecCube1_BoxMin, tevra_SpecCube1_BoxMax)),
        tevra_SpecCube1_HDR);
    return mix(second, first, blend);
}
#endif

// Second-order spherical harmonics at the normal: the ambient probe, or the object's probes.
vec3 ShadeSH(vec3 n)
{
    vec4 n1 = vec4(n, 1.0);
    vec3 result = vec3(dot(tevra_SHAr, n1), dot(tevra_SHAg, n1), dot(tevra_SHAb, n1));
    vec4 b = n.xyzz * n.yzzx;
    result += vec3(dot(tevra_SHBr, b), dot(tevra_SHBg, b), dot(tevra_SHBb, b));
    result += tevra_SHC.rgb * (n.x * n.x - n.y * n.y);
    return max(result, vec3(0.0));
}

void main()
{
    vec3 n = normalize(vs_NORMAL0);
    vec4 albedo = texture(_MainTex, vs_TEXCOORD0) * _Color;
#ifdef LIGHTMAP_ON
    // A lightmapped object takes its ambient from the lightmap instead of the probes.
    vec3 light = texture(tevra_Lightmap, vs_TEXCOORD1).rgb + vs_COLOR0;
#else
    vec3 light = ShadeSH(n) + vs_COLOR0;
#endif
#ifdef DIRECTIONAL
    float attenuation = 1.0;
#ifdef SHADOWS_SCREEN
    attenuation = texture(_ShadowMapTexture, gl_FragCoord.xy / vec2(textureSize(_ShadowMapTexture, 0))).r;
#endif
#ifdef SHADOWS_DEPTH
    attenuation = MainLightShadow(vs_TEXCOORD2);
#endif
    light += _LightColor0.rgb * (max(dot(n, _WorldSpaceLightPos0.xyz), 0.0) * attenuation);
#endif
    vec3 color = albedo.rgb * light;
#ifdef REFLECTIONS_ON
    color = mix(color, ProbeReflection(n, vs_TEXCOORD2), _Reflectivity);
#endif
    SV_Target0 = vec4(color, albedo.a);
}
#endif

#pragma tevra pass "FORWARDADD"
#pragma tevra tags LightMode=ForwardAdd
#pragma tevra state blend one one
#pragma tevra state zwrite off
#pragma tevra state ztest lequal
#pragma tevra keywords POINT SPOT DIRECTIONAL
#pragma tevra keywords _ SHADOWS_DEPTH SHADOWS_CUBE
#ifdef VERTEX
uniform vec4 _MainTex_ST;
in vec4 in_POSITION0;
in vec3 in_NORMAL0;
in vec2 in_TEXCOORD0;
out vec2 vs_TEXCOORD0;
out vec3 vs_NORMAL0;
out vec3 vs_TEXCOORD1;
void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_NORMAL0 = normalize(mat3(tevra_ObjectToWorld) * in_NORMAL0);
    vs_TEXCOORD1 = world.xyz;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = tevra_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform mat4 tevra_WorldToLight;
#if defined(SHADOWS_DEPTH) && defined(SPOT)
// A shadowed spot light's map (its raw depths), compared through its projection; x of the data
// is the darkness.
uniform highp sampler2D _ShadowMapTexture;
uniform mat4 tevra_WorldToShadow0;
uniform vec4 _LightShadowData;
// Four comparisons averaged, as in the base pass: spread for a soft light, together for a hard one.
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;

float CompareSpotShadow(vec3 point)
{
    return 0.25 * ((point.z <= texture(_ShadowMapTexture, point.xy + _ShadowOffsets0.xy).r ? 1.0 : 0.0) +
                   (point.z <= texture(_ShadowMapTexture, point.xy + _ShadowOffsets1.xy).r ? 1.0 : 0.0) +
                   (point.z <= texture(_ShadowMapTexture, point.xy + _ShadowOffsets2.xy).r ? 1.0 : 0.0) +
                   (point.z <= texture(_ShadowMapTexture, point.xy + _ShadowOffsets3.xy).r ? 1.0 : 0.0));
}
#endif
#if defined(SHADOWS_CUBE) && defined(POINT)
// A shadowed point light's cube: each texel holds the distance of the nearest caster along its
// direction over the light's range. The light's position and inverse range, the projection
// values (w shortens the receiver's distance a little, against acne) and the darkness in x.
uniform highp samplerCube _ShadowMapTexture;
uniform vec4 _LightPositionRange;
uniform vec4 _LightProjectionParams;
uniform vec4 _LightShadowData;
#endif
#if (defined(SHADOWS_DEPTH) && defined(SPOT)) || (defined(SHADOWS_CUBE) && defined(POINT))
uniform mat4 tevra_MatrixV;
uniform vec4 tevra_ShadowFadeCenterAndType;

// 0 where shadows are whole, 1 where they have faded out: by the distance from the stable fit's
// sphere centre (w 1) or by the view depth (w 0), scaled and offset by z and w of the data.
float ShadowFade(vec3 world)
{
    float viewDepth = -(tevra_MatrixV * vec4(world, 1.0)).z;
    float sphereDistance = distance(world, tevra_ShadowFadeCenterAndType.xyz);
    float d = mix(viewDepth, sphereDistance, tevra_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
#endif
in vec2 vs_TEXCOORD0;
in vec3 vs_NORMAL0;
in vec3 vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;

// The light's falloff over its squared normalised distance: 1 / (1 + 25 d^2), faded out over the
// last fifth of the range so that the light ends at its range.
float Falloff(float distanceSq)
{
    return distanceSq < 1.0 ? clamp((1.0 - distanceSq) * 5.0, 0.0, 1.0) / (1.0 + 25.0 * distanceSq) : 0.0;
}

void main()
{
    vec3 n = normalize(vs_NORMAL0);
    vec3 world = vs_TEXCOORD1;
#ifdef DIRECTIONAL
    vec3 toLight = _WorldSpaceLightPos0.xyz;
    float atten = 1.0;
#else
    vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - world);
    vec4 lightCoord = tevra_WorldToLight * vec4(world, 1.0);
    float atten = Falloff(dot(lightCoord.xyz, lightCoord.xyz));
#endif
#ifdef SPOT
    // Inside the cone the projected coordinates lie within half a unit of the axis.
    vec2 cone = lightCoord.w > 0.0 ? lightCoord.xy / lightCoord.w : vec2(1.0);
    atten *= lightCoord.z > 0.0 ? clamp((0.5 - length(cone)) * 10.0, 0.0, 1.0) : 0.0;
#ifdef SHADOWS_DEPTH
    vec4 shadowCoord = tevra_WorldToShadow0 * vec4(world, 1.0);
    vec3 shadowPoint = shadowCoord.xyz / max(shadowCoord.w, 1e-6);
    float shadowLit = CompareSpotShadow(shadowPoint);
    atten *= shadowCoord.w > 0.0 ? mix(mix(_LightShadowData.x, 1.0, shadowLit), 1.0, ShadowFade(world)) : 1.0;
#endif
#endif
#if defined(SHADOWS_CUBE) && defined(POINT)
    vec3 fromLight = world - _LightPositionRange.xyz;
    float receiverDistance = length(fromLight) * _LightPositionRange.w * _LightProjectionParams.w;
    float cubeLit = receiverDistance <= texture(_ShadowMapTexture, fromLight).r ? 1.0 : 0.0;
    atten *= mix(mix(_LightShadowData.x, 1.0, cubeLit), 1.0, ShadowFade(world));
#endif
    vec4 albedo = texture(_MainTex, vs_TEXCOORD0) * _Color;
    SV_Target0 = vec4(albedo.rgb * _LightColor0.rgb * (max(dot(n, toLight), 0.0) * atten), 0.0);
}
#endif

#pragma tevra pass "DEFERRED"
#pragma tevra tags LightMode=Deferred
#pragma tevra keywords _ TEVRA_HDR_ON
#ifdef VERTEX
uniform vec4 _MainTex_ST;
in vec4 in_POSITION0;
in vec3 in_NORMAL0;
in vec2 in_TEXCOORD0;
out vec2 vs_TEXCOORD0;
out vec3 vs_NORMAL0;
void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_NORMAL0 = normalize(mat3(tevra_ObjectToWorld) * in_NORMAL0);
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = tevra_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 tevra_SHAr;
uniform vec4 tevra_SHAg;
uniform vec4 tevra_SHAb;
in vec2 vs_TEXCOORD0;
in vec3 vs_NORMAL0;
// The G-buffer: albedo, specular (none: diffuse only), the normal in 0..1, and the light the
// object starts with (its ambient), exponentially encoded for the LDR light buffer.
layout(location = 0) out vec4 SV_Target0;
layout(location = 1) out vec4 SV_Target1;
layout(location = 2) out vec4 SV_Target2;
layout(location = 3) out vec4 SV_Target3;
void main()
{
    vec3 n = normalize(vs_NORMAL0);
    vec4 albedo = texture(_MainTex, vs_TEXCOORD0) * _Color;
    vec4 n1 = vec4(n, 1.0);
    vec3 ambient = albedo.rgb * max(vec3(dot(tevra_SHAr, n1), dot(tevra_SHAg, n1), dot(tevra_SHAb, n1)), vec3(0.0));
    SV_Target0 = vec4(albedo.rgb, 1.0);
    SV_Target1 = vec4(0.0);
    SV_Target2 = vec4(n * 0.5 + 0.5, 1.0);
#ifdef TEVRA_HDR_ON
    SV_Target3 = vec4(ambient, 1.0);
#else
    SV_Target3 = vec4(exp2(-ambient), 1.0);
#endif
}
#endif

#pragma tevra pass "PREPASSBASE"
#pragma tevra tags LightMode=PrePassBase
#ifdef VERTEX
in vec4 in_POSITION0;
in vec3 in_NORMAL0;
out vec3 vs_NORMAL0;
void main()
{
    vs_NORMAL0 = normalize(mat3(tevra_ObjectToWorld) * in_NORMAL0);
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
in vec3 vs_NORMAL0;
layout(location = 0) out vec4 SV_Target0;
// The normal in 0..1 and no specular power: diffuse only.
void main()
{
    SV_Target0 = vec4(normalize(vs_NORMAL0) * 0.5 + 0.5, 0.0);
}
#endif

#pragma tevra pass "PREPASSFINAL"
#pragma tevra tags LightMode=PrePassFinal
#pragma tevra keywords _ TEVRA_HDR_ON
#ifdef VERTEX
uniform vec4 _MainTex_ST;
in vec4 in_POSITION0;
in vec3 in_NORMAL0;
in vec2 in_TEXCOORD0;
out vec2 vs_TEXCOORD0;
out vec3 vs_NORMAL0;
void main()
{
    vs_NORMAL0 = normalize(mat3(tevra_ObjectToWorld) * in_NORMAL0);
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightBuffer;
uniform vec4 tevra_SHAr;
uniform vec4 tevra_SHAg;
uniform vec4 tevra_SHAb;
in vec2 vs_TEXCOORD0;
in vec3 vs_NORMAL0;
layout(location = 0) out vec4 SV_Target0;
// The albedo lit by the light buffer (exponentially encoded in LDR) and the ambient.
void main()
{
    vec3 n = normalize(vs_NORMAL0);
    vec4 albedo = texture(_MainTex, vs_TEXCOORD0) * _Color;
    vec3 encoded = texture(_LightBuffer, gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0))).rgb;
#ifdef TEVRA_HDR_ON
    vec3 light = encoded;
#else
    vec3 light = -log2(max(encoded, vec3(0.00001)));
#endif
    vec4 n1 = vec4(n, 1.0);
    light += max(vec3(dot(tevra_SHAr, n1), dot(tevra_SHAg, n1), dot(tevra_SHAb, n1)), vec3(0.0));
    SV_Target0 = vec4(albedo.rgb * light, albedo.a);
}
#endif

#pragma tevra pass "MOTIONVECTORS"
#pragma tevra tags LightMode=MotionVectors
#pragma tevra state ztest lequal
#pragma tevra state zwrite off
#ifdef VERTEX
uniform mat4 _NonJitteredVP;
uniform mat4 _PreviousVP;
uniform mat4 _PreviousM;
uniform float _MotionVectorDepthBias;
in vec4 in_POSITION0;
out vec4 vs_TEXCOORD0;
out vec4 vs_TEXCOORD1;
void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_TEXCOORD0 = _NonJitteredVP * world;
    vs_TEXCOORD1 = _PreviousVP * (_PreviousM * vec4(in_POSITION0.xyz, 1.0));
    gl_Position = tevra_MatrixVP * world;
    gl_Position.z += _MotionVectorDepthBias * gl_Position.w;
}
#endif
#ifdef FRAGMENT
uniform float _ForceNoMotion;
in vec4 vs_TEXCOORD0;
in vec4 vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;
// The object's motion on screen since the last frame, in 0..1 of the view.
void main()
{
    vec2 motion = (vs_TEXCOORD0.xy / vs_TEXCOORD0.w - vs_TEXCOORD1.xy / vs_TEXCOORD1.w) * 0.5;
    SV_Target0 = vec4(_ForceNoMotion > 0.5 ? vec2(0.0) : motion, 0.0, 1.0);
}
#endif

#pragma tevra pass "SHADOWCASTER"
#pragma tevra tags LightMode=ShadowCaster
#pragma tevra state zwrite on
#pragma tevra state ztest lequal
#pragma tevra keywords _ SHADOWS_CUBE
#ifdef VERTEX
// The light's bias of this split: x depth bias in clip space, y set to keep casters in front of
// the near plane on it (directional lights), z normal bias in world units.
uniform vec4 tevra_LightShadowBias;
uniform vec4 _WorldSpaceLightPos0;
in vec4 in_POSITION0;
in vec3 in_NORMAL0;
#ifdef SHADOWS_CUBE
// A point light's cube face: the fragment writes its distance from the light.
uniform vec4 _LightPositionRange;
out vec3 vs_TEXCOORD0;
#endif
void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
#ifdef SHADOWS_CUBE
    vs_TEXCOORD0 = world.xyz - _LightPositionRange.xyz;
    gl_Position = tevra_MatrixVP * world;
#else
    if (tevra_LightShadowBias.z != 0.0)
    {
        // Moved in along the normal, more where the surface turns away from the light.
        vec3 normal = normalize(mat3(tevra_ObjectToWorld) * in_NORMAL0);
        vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w);
        float cosine = dot(normal, toLight);
        float sine = sqrt(max(1.0 - cosine * cosine, 0.0));
        world.xyz -= normal * (tevra_LightShadowBias.z * sine);
    }
    vec4 clip = tevra_MatrixVP * world;
    clip.z += tevra_LightShadowBias.x;
    if (tevra_LightShadowBias.y > 0.0)
        clip.z = max(clip.z, -clip.w);
    gl_Position = clip;
#endif
}
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 SV_Target0;
#ifdef SHADOWS_CUBE
// The distance from the light, biased by x of the bias, over the light's range.
uniform vec4 tevra_LightShadowBias;
uniform vec4 _LightPositionRange;
in vec3 vs_TEXCOORD0;
#endif
void main()
{
#ifdef SHADOWS_CUBE
    SV_Target0 = vec4((length(vs_TEXCOORD0) + tevra_LightShadowBias.x) * _LightPositionRange.w);
#else
    SV_Target0 = vec4(0.0);
#endif
}
#endif
