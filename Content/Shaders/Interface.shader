#pragma tevra shader "Interface/Transparent"
// The interface: vertex colour times the texture times a colour, unlit and alpha-blended over what
// is drawn behind it, without depth writes or culling, so that panels, buttons and text lie over
// the battle in the order they are drawn.
#pragma tevra property _Color color "Color" 1 1 1 1
#pragma tevra property _MainTex texture "Texture" 2D white

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags Queue=Transparent IgnoreProjector=True RenderType=Transparent
#pragma tevra pass "INTERFACE"
#pragma tevra tags LightMode=Always
#pragma tevra state blend srcalpha oneminussrcalpha
#pragma tevra state zwrite off
#pragma tevra state cull off
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
in vec4 in_POSITION0;
in vec4 in_COLOR0;
in vec2 in_TEXCOORD0;
out vec4 vs_COLOR0;
out vec2 vs_TEXCOORD0;
void main()
{
    vs_COLOR0 = in_COLOR0 * _Color;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in vec4 vs_COLOR0;
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0;
}
#endif
