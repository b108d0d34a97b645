#pragma tevra shader "Hidden/VR/BlitTexArraySliceToDepth_MSAA"
// One slice (_ArraySliceIndex) of a multisampled depth texture array written into the depth
// buffer of the target, no colour. The Metal language version the shaders are compiled for has
// no multisampled array textures, so the array is read as its resolved texels, one per pixel.
#pragma tevra property _MainTex texture "Texture" 2DArray white
#pragma tevra property _ArraySliceIndex float "Slice" 0

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra pass "SLICETODEPTHMSAA"
#pragma tevra state ztest always
#pragma tevra state zwrite on
#pragma tevra state colmask 0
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
uniform sampler2DArray _MainTex;
uniform float _ArraySliceIndex;
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    ivec3 size = textureSize(_MainTex, 0);
    ivec3 texel = ivec3(ivec2(vs_TEXCOORD0 * vec2(size.xy)), int(_ArraySliceIndex));
    gl_FragDepth = texelFetch(_MainTex, texel, 0).r;
    SV_Target0 = vec4(0.0);
}
#endif
