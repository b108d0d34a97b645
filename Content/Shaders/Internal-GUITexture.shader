#pragma tevra shader "Hidden/Internal-GUITexture"
// A texture drawn into a screen rectangle: the vertices arrive in the pixel coordinates of the
// current matrices with the tint as their colour, and the texture times that tint is blended over
// what lies behind it, without depth test, depth write or culling. In a linear colour space the
// draw goes straight into a gamma-encoded target, so the texel is encoded back to gamma by hand
// when "_ManualTex2SRGB" is set.
#pragma tevra property _MainTex texture "Texture" 2D white
#pragma tevra property _ManualTex2SRGB float "Encode to gamma" 0

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags Queue=Overlay IgnoreProjector=True RenderType=Overlay
#pragma tevra pass "GUITEXTURE"
#pragma tevra tags LightMode=Always
#pragma tevra state blend srcalpha oneminussrcalpha
#pragma tevra state zwrite off
#pragma tevra state ztest always
#pragma tevra state cull off
#ifdef VERTEX
uniform vec4 _MainTex_ST;
in vec4 in_POSITION0;
in vec4 in_COLOR0;
in vec2 in_TEXCOORD0;
out vec4 vs_COLOR0;
out vec2 vs_TEXCOORD0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform float _ManualTex2SRGB;
in vec4 vs_COLOR0;
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec4 texel = texture(_MainTex, vs_TEXCOORD0);
    if (_ManualTex2SRGB > 0.5)
        texel.rgb = max(1.055 * pow(max(texel.rgb, vec3(0.0)), vec3(0.416666667)) - 0.055, vec3(0.0));
    SV_Target0 = texel * vs_COLOR0;
}
#endif
