#pragma tevra shader "Unlit/Texture"
// A texture times a colour, without lighting: interface panels, markers and effects.
#pragma tevra property _Color color "Color" 1 1 1 1
#pragma tevra property _MainTex texture "Texture" 2D white

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags RenderType=Opaque Queue=Geometry
#pragma tevra lod 100
#pragma tevra pass "UNLIT"
#pragma tevra tags LightMode=Always
#ifdef VERTEX
uniform vec4 _MainTex_ST;
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
out vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = texture(_MainTex, vs_TEXCOORD0) * _Color;
}
#endif
