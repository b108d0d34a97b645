#pragma tevra shader "Hidden/BlitCopyWithDepth"
// A copy of _MainTex over the target's colour and of _DepthTex into its depth: a render
// context's blit of a camera's colour and depth together.
#pragma tevra property _MainTex texture "Texture" 2D white
#pragma tevra property _DepthTex texture "Depth" 2D white

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra pass "COPYWITHDEPTH"
#pragma tevra state ztest always
#pragma tevra state zwrite on
#pragma tevra state cull off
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
uniform sampler2D _MainTex;
uniform sampler2D _DepthTex;
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = texture(_MainTex, vs_TEXCOORD0);
    gl_FragDepth = texture(_DepthTex, vs_TEXCOORD0).r;
}
#endif
