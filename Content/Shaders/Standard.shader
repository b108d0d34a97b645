#pragma tevra shader "Standard"
// Vertex-lit and textured: the ambient light and up to four lights (positions in view space, w 0
// for a directional light) summed per vertex, times the texture and the colour, with linear fog
// as a variant; an object with a real-time lightmap takes its indirect light from it (at its
// third texture coordinates) in place of the ambient; and a shadow caster that writes depth, or
// the light distance for point lights.
#pragma tevra property _Color color "Color" 1 1 1 1
#pragma tevra property _MainTex texture "Albedo" 2D white
#pragma tevra fallback "Unlit/Texture"

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags RenderType=Opaque Queue=Geometry
#pragma tevra lod 150

#pragma tevra pass "VERTEXLIT"
#pragma tevra tags LightMode=Vertex
#pragma tevra keywords _ FOG_LINEAR
#pragma tevra keywords _ DYNAMICLIGHTMAP_ON
#ifdef VERTEX
uniform mat4 tevra_MatrixV;
uniform vec4 _MainTex_ST;
uniform vec4 glstate_lightmodel_ambient;
uniform vec4 tevra_LightColor0;
uniform vec4 tevra_LightColor1;
uniform vec4 tevra_LightColor2;
uniform vec4 tevra_LightColor3;
uniform vec4 tevra_LightPosition0;
uniform vec4 tevra_LightPosition1;
uniform vec4 tevra_LightPosition2;
uniform vec4 tevra_LightPosition3;
uniform vec4 tevra_LightAtten0;
uniform vec4 tevra_LightAtten1;
uniform vec4 tevra_LightAtten2;
uniform vec4 tevra_LightAtten3;
#ifdef FOG_LINEAR
uniform vec4 tevra_FogParams;
out float vs_FOG0;
#endif
in vec4 in_POSITION0;
in vec3 in_NORMAL0;
in vec2 in_TEXCOORD0;
out vec2 vs_TEXCOORD0;
out vec3 vs_COLOR0;
#ifdef DYNAMICLIGHTMAP_ON
uniform vec4 tevra_DynamicLightmapST;
in vec2 in_TEXCOORD2;
out vec2 vs_TEXCOORD1;
#endif

vec3 Light(vec4 colour, vec4 position, vec4 atten, vec3 viewPos, vec3 viewNormal)
{
    vec3 toLight = position.xyz - viewPos * position.w;
    float distanceSq = max(dot(toLight, toLight), 0.000001);
    vec3 dir = toLight * inversesqrt(distanceSq);
    float attenuation = 1.0 / (1.0 + distanceSq * atten.z);
    return colour.rgb * max(dot(viewNormal, dir), 0.0) * attenuation;
}

void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vec3 viewPos = (tevra_MatrixV * world).xyz;
    vec3 viewNormal = normalize(mat3(tevra_MatrixV) * (mat3(tevra_ObjectToWorld) * in_NORMAL0));
#ifdef DYNAMICLIGHTMAP_ON
    // The real-time lightmap's indirect light stands in for the ambient.
    vec3 light = vec3(0.0);
    vs_TEXCOORD1 = in_TEXCOORD2 * tevra_DynamicLightmapST.xy + tevra_DynamicLightmapST.zw;
#else
    vec3 light = glstate_lightmodel_ambient.rgb * 2.0;
#endif
    light += Light(tevra_LightColor0, tevra_LightPosition0, tevra_LightAtten0, viewPos, viewNormal);
    light += Light(tevra_LightColor1, tevra_LightPosition1, tevra_LightAtten1, viewPos, viewNormal);
    light += Light(tevra_LightColor2, tevra_LightPosition2, tevra_LightAtten2, viewPos, viewNormal);
    light += Light(tevra_LightColor3, tevra_LightPosition3, tevra_LightAtten3, viewPos, viewNormal);
    vs_COLOR0 = light;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = tevra_MatrixVP * world;
#ifdef FOG_LINEAR
    // tevra_FogParams.z is -1 / (end - start), .w is end / (end - start).
    vs_FOG0 = clamp(-viewPos.z * tevra_FogParams.z + tevra_FogParams.w, 0.0, 1.0);
#endif
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
#ifdef FOG_LINEAR
uniform vec4 tevra_FogColor;
in float vs_FOG0;
#endif
in vec2 vs_TEXCOORD0;
in vec3 vs_COLOR0;
#ifdef DYNAMICLIGHTMAP_ON
// The renderer's tile of the real-time GI irradiance (linear, shared-exponent texels).
uniform sampler2D tevra_DynamicLightmap;
in vec2 vs_TEXCOORD1;
#endif
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec4 albedo = texture(_MainTex, vs_TEXCOORD0) * _Color;
    vec3 light = vs_COLOR0;
#ifdef DYNAMICLIGHTMAP_ON
    light += texture(tevra_DynamicLightmap, vs_TEXCOORD1).rgb;
#endif
    vec4 colour = vec4(albedo.rgb * light, albedo.a);
#ifdef FOG_LINEAR
    colour.rgb = mix(tevra_FogColor.rgb, colour.rgb, vs_FOG0);
#endif
    SV_Target0 = colour;
}
#endif

#pragma tevra pass "SHADOWCASTER"
#pragma tevra tags LightMode=ShadowCaster
#pragma tevra keywords SHADOWS_DEPTH SHADOWS_CUBE
#ifdef VERTEX
uniform vec4 tevra_LightShadowBias;
uniform vec4 _LightPositionRange;
in vec4 in_POSITION0;
out vec3 vs_TEXCOORD0;
void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_TEXCOORD0 = world.xyz - _LightPositionRange.xyz;
    vec4 clip = tevra_MatrixVP * world;
#ifdef SHADOWS_DEPTH
    // Depth bias of the light, kept inside the clip volume.
    clip.z += max(-1.0, min(tevra_LightShadowBias.x / clip.w, 0.0)) * clip.w;
#endif
    gl_Position = clip;
}
#endif
#ifdef FRAGMENT
uniform vec4 _LightPositionRange;
in vec3 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
#ifdef SHADOWS_CUBE
    // Point lights keep the distance to the light, scaled by 1 / range.
    SV_Target0 = vec4(length(vs_TEXCOORD0) * _LightPositionRange.w);
#else
    SV_Target0 = vec4(0.0);
#endif
}
#endif

#pragma tevra pass "META"
#pragma tevra tags LightMode=Meta
#pragma tevra state cull off
// The surface's albedo (and no emission) for real-time GI, drawn at the chosen lightmap UVs of the
// object into a 0..1 target: tevra_MetaVertexControl.x picks the static set, .y the dynamic one;
// tevra_MetaFragmentControl.x asks for albedo, .y for emission.
#ifdef VERTEX
uniform vec4 tevra_LightmapST;
uniform vec4 tevra_DynamicLightmapST;
uniform vec4 tevra_MetaVertexControl;
uniform vec4 _MainTex_ST;
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
in vec2 in_TEXCOORD1;
in vec2 in_TEXCOORD2;
out vec2 vs_TEXCOORD0;
void main()
{
    vec2 uv = tevra_MetaVertexControl.x > 0.0 ? in_TEXCOORD1 * tevra_LightmapST.xy + tevra_LightmapST.zw
                                              : in_TEXCOORD2 * tevra_DynamicLightmapST.xy + tevra_DynamicLightmapST.zw;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    // Every vertex stream starts with the position: it stays bound and only nudges the depth.
    float depth = in_POSITION0.z > 0.0 ? 1.0e-4 : 0.0;
    gl_Position = tevra_MatrixVP * vec4(uv, depth, 1.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 tevra_MetaFragmentControl;
uniform float tevra_OneOverOutputBoost;
uniform float tevra_MaxOutputValue;
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec4 result = vec4(0.0, 0.0, 0.0, 1.0);
    if (tevra_MetaFragmentControl.x > 0.0)
    {
        vec3 albedo = (texture(_MainTex, vs_TEXCOORD0) * _Color).rgb;
        // The boost brightens the albedo towards 1 in linear space, kept below the maximum.
        albedo = clamp(pow(albedo, vec3(clamp(tevra_OneOverOutputBoost, 0.0, 1.0))), vec3(0.0),
                       vec3(tevra_MaxOutputValue));
        result = vec4(albedo, 1.0);
    }
    if (tevra_MetaFragmentControl.y > 0.0)
        result = vec4(0.0, 0.0, 0.0, 1.0);
    SV_Target0 = result;
}
#endif
