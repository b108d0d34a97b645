#pragma tevra shader "Hidden/Internal-ODSWorldTexture"
// World positions of an omni-directional stereo cube face, drawn as a replacement shader by
// "RenderType" into a floating-point texture that the camera clears to (0, 0, 0, 1).

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags RenderType=Opaque
#pragma tevra pass "ODSWORLD"
#ifdef VERTEX
in vec4 in_POSITION0;
out vec3 vs_TEXCOORD0;
void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_TEXCOORD0 = world.xyz;
    gl_Position = tevra_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
in vec3 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(vs_TEXCOORD0, 1.0);
}
#endif
