#pragma tevra shader "Hidden/CubeCopy"
// One level of a cube map copied, for the mip chains of reflection probes.
#pragma tevra property _MainTex texture "Cubemap" Cube gray

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra pass "COPY"
#pragma tevra state ztest always
#pragma tevra state zwrite off
#pragma tevra state cull off
#ifdef VERTEX
in vec4 in_POSITION0;
in vec3 in_TEXCOORD0;
out vec3 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform samplerCube _MainTex;
uniform float _Level;
in vec3 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = textureLod(_MainTex, vs_TEXCOORD0, _Level);
}
#endif
