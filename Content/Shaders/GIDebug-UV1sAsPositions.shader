#pragma tevra shader "Hidden/GIDebug/UV1sAsPositions"
// A mesh drawn at its lightmap UVs in one colour: the chart layout over a GI texture view. The
// static set (scaled by tevra_LightmapST) with _StaticUV1 on, else the dynamic set.
#pragma tevra property _Color color "Color" 1 1 1 1
#pragma tevra property _StaticUV1 float "Static UV set" 0

uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags Queue=Transparent RenderType=Transparent
#pragma tevra pass "UV1SASPOSITIONS"
#pragma tevra state blend srcalpha oneminussrcalpha
#pragma tevra state zwrite off
#pragma tevra state ztest always
#pragma tevra state cull off
#ifdef VERTEX
uniform vec4 tevra_LightmapST;
uniform vec4 tevra_DynamicLightmapST;
uniform float _StaticUV1;
in vec4 in_POSITION0;
in vec2 in_TEXCOORD1;
in vec2 in_TEXCOORD2;
void main()
{
    vec2 uv = _StaticUV1 > 0.5 ? in_TEXCOORD1 * tevra_LightmapST.xy + tevra_LightmapST.zw
                               : in_TEXCOORD2 * tevra_DynamicLightmapST.xy + tevra_DynamicLightmapST.zw;
    // Every vertex stream starts with the position: it stays bound and only nudges the depth.
    float depth = in_POSITION0.z > 0.0 ? 1.0e-4 : 0.0;
    gl_Position = tevra_MatrixVP * vec4(uv, depth, 1.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = _Color;
}
#endif
