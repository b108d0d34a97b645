#pragma tevra shader "Skybox/6 Sided"
// A sky of six pictures, one per cube face: pass i draws face i of the skybox cube (+z, -z, +x,
// -x, +y, -y) with its own texture, tinted and brightened alike.
#pragma tevra property _Tint color "Tint Color" 0.5 0.5 0.5 0.5
#pragma tevra property _Exposure range "Exposure" 0 8 1
#pragma tevra property _FrontTex texture "Front [+Z]" 2D gray
#pragma tevra property _BackTex texture "Back [-Z]" 2D gray
#pragma tevra property _LeftTex texture "Left [+X]" 2D gray
#pragma tevra property _RightTex texture "Right [-X]" 2D gray
#pragma tevra property _UpTex texture "Up [+Y]" 2D gray
#pragma tevra property _DownTex texture "Down [-Y]" 2D gray

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;
#ifdef VERTEX
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
out vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform vec4 _Tint;
uniform float _Exposure;
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
// The texture times twice the tint, so that the default grey tint leaves it as it is.
vec4 SkyFace(vec4 texel)
{
    return vec4(texel.rgb * _Tint.rgb * 2.0 * _Exposure, 1.0);
}
#endif

#pragma tevra subshader
#pragma tevra tags RenderType=Background Queue=Background PreviewType=Skybox
#pragma tevra pass "FRONT"
#pragma tevra tags LightMode=Always
#pragma tevra state cull off
#pragma tevra state zwrite off
#pragma tevra state ztest lequal
#ifdef FRAGMENT
uniform sampler2D _FrontTex;
void main()
{
    SV_Target0 = SkyFace(texture(_FrontTex, vs_TEXCOORD0));
}
#endif
#pragma tevra pass "BACK"
#pragma tevra tags LightMode=Always
#pragma tevra state cull off
#pragma tevra state zwrite off
#pragma tevra state ztest lequal
#ifdef FRAGMENT
uniform sampler2D _BackTex;
void main()
{
    SV_Target0 = SkyFace(texture(_BackTex, vs_TEXCOORD0));
}
#endif
#pragma tevra pass "LEFT"
#pragma tevra tags LightMode=Always
#pragma tevra state cull off
#pragma tevra state zwrite off
#pragma tevra state ztest lequal
#ifdef FRAGMENT
uniform sampler2D _LeftTex;
void main()
{
    SV_Target0 = SkyFace(texture(_LeftTex, vs_TEXCOORD0));
}
#endif
#pragma tevra pass "RIGHT"
#pragma tevra tags LightMode=Always
#pragma tevra state cull off
#pragma tevra state zwrite off
#pragma tevra state ztest lequal
#ifdef FRAGMENT
uniform sampler2D _RightTex;
void main()
{
    SV_Target0 = SkyFace(texture(_RightTex, vs_TEXCOORD0));
}
#endif
#pragma tevra pass "UP"
#pragma tevra tags LightMode=Always
#pragma tevra state cull off
#pragma tevra state zwrite off
#pragma tevra state ztest lequal
#ifdef FRAGMENT
uniform sampler2D _UpTex;
void main()
{
    SV_Target0 = SkyFace(texture(_UpTex, vs_TEXCOORD0));
}
#endif
#pragma tevra pass "DOWN"
#pragma tevra tags LightMode=Always
#pragma tevra state cull off
#pragma tevra state zwrite off
#pragma tevra state ztest lequal
#ifdef FRAGMENT
uniform sampler2D _DownTex;
void main()
{
    SV_Target0 = SkyFace(texture(_DownTex, vs_TEXCOORD0));
}
#endif
