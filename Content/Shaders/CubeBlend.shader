#pragma tevra shader "Hidden/CubeBlend"
// Two cube maps blended at one level: _TexA towards _TexB by _value.
#pragma tevra property _TexA texture "Cubemap A" Cube gray
#pragma tevra property _TexB texture "Cubemap B" Cube gray
#pragma tevra property _value float "Blend" 0.5

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra pass "BLEND"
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
uniform samplerCube _TexA;
uniform samplerCube _TexB;
uniform float _value;
uniform float _Level;
in vec3 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = mix(textureLod(_TexA, vs_TEXCOORD0, _Level), textureLod(_TexB, vs_TEXCOORD0, _Level), _value);
}
#endif
