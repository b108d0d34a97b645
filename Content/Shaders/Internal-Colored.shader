#pragma tevra shader "Hidden/Internal-Colored"
// Vertex colours times a colour, with blending, depth and culling taken from material values:
// lines, gizmos and other immediate drawing.
#pragma tevra property _Color color "Color" 1 1 1 1
#pragma tevra property _SrcBlend float "Source blend" 5
#pragma tevra property _DstBlend float "Destination blend" 10
#pragma tevra property _ZWrite float "Depth write" 1
#pragma tevra property _ZTest float "Depth test" 4
#pragma tevra property _Cull float "Culling" 0

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;
uniform vec4 _Color;

#pragma tevra subshader
#pragma tevra tags Queue=Transparent IgnoreProjector=True RenderType=Transparent
#pragma tevra pass "COLORED"
#pragma tevra state blend [_SrcBlend] [_DstBlend]
#pragma tevra state zwrite [_ZWrite]
#pragma tevra state ztest [_ZTest]
#pragma tevra state cull [_Cull]
#ifdef VERTEX
in vec4 in_POSITION0;
in vec4 in_COLOR0;
out vec4 vs_COLOR0;
void main()
{
    vs_COLOR0 = in_COLOR0 * _Color;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
in vec4 vs_COLOR0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = vs_COLOR0;
}
#endif
