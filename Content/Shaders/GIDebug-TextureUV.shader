#pragma tevra shader "Hidden/GIDebug/TextureUV"
// A GI system texture shown in lightmap UV space: the quad's texture coordinates pass through the
// static (_StaticUV1 on) or dynamic lightmap scale-offset, the texture is decoded (RGBM with _Decode_HDR.x above 0, raised to _Decode_HDR.y),
// optionally converted to linear space and scaled by 2^_Exposure.
#pragma tevra property _MainTex texture "Texture" 2D white
#pragma tevra property _StaticUV1 float "Static UV set" 0
#pragma tevra property _Decode_HDR vector "Decode" -1 1 0 0
#pragma tevra property _ConvertToLinearSpace float "Convert to linear" 0
#pragma tevra property _Exposure float "Exposure" 0

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags RenderType=Opaque
#pragma tevra pass "TEXTUREUV"
#pragma tevra state zwrite off
#pragma tevra state ztest always
#pragma tevra state cull off
#ifdef VERTEX
uniform vec4 tevra_LightmapST;
uniform vec4 tevra_DynamicLightmapST;
uniform float _StaticUV1;
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
out vec2 vs_TEXCOORD0;
void main()
{
    vec4 st = _StaticUV1 > 0.5 ? tevra_LightmapST : tevra_DynamicLightmapST;
    vs_TEXCOORD0 = in_TEXCOORD0 * st.xy + st.zw;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Decode_HDR;
uniform float _ConvertToLinearSpace;
uniform float _Exposure;
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec4 texel = texture(_MainTex, vs_TEXCOORD0);
    vec3 colour = _Decode_HDR.x > 0.0 ? texel.rgb * (_Decode_HDR.x * pow(texel.a, _Decode_HDR.y)) : texel.rgb;
    if (_ConvertToLinearSpace > 0.5)
        colour = colour * (colour * (colour * 0.305306011 + 0.682171111) + 0.012522878);
    SV_Target0 = vec4(colour * exp2(_Exposure), 1.0);
}
#endif
