#pragma tevra shader "Hidden/VR/BlitFromTex2DToTexArraySlice"
// A 2D texture copied over the target, bound as one slice of a 2D texture array.
#pragma tevra property _MainTex texture "Texture" 2D white
#pragma tevra property _ArraySliceIndex float "Slice" 0

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra pass "COPYTOSLICE"
#pragma tevra state ztest always
#pragma tevra state zwrite off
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
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = texture(_MainTex, vs_TEXCOORD0);
}
#endif
