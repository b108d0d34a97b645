#pragma tevra shader "Particles/Additive"
// Particles: the particle's colour times the texture times the tint, unlit and added to what
// lies behind, without depth writes or culling. Particle vertices are in world space (the object
// matrix is the identity). Without a texture the quad fades out from its centre, so that a plain
// material draws soft round puffs. The falloff follows the quad's own corners: the first texture
// coordinates when they are the whole texture, or, with _CornerUV 1, the second set, which the
// renderer streams behind the first (its vertex streams UV0 then UV1, the texture sheet on the
// first set only), so that a sheet-animated particle is round within its tile.
#pragma tevra property _TintColor color "Tint Color" 1 1 1 1
#pragma tevra property _MainTex texture "Particle Texture" 2D white
#pragma tevra property _Softness float "Round Falloff" 0
#pragma tevra property _CornerUV float "Falloff Over The Second UV Set" 0

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags Queue=Transparent IgnoreProjector=True RenderType=Transparent
#pragma tevra pass "PARTICLES"
#pragma tevra tags LightMode=Always
#pragma tevra state blend srcalpha one
#pragma tevra state zwrite off
#pragma tevra state cull off
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform float _CornerUV;
in vec4 in_POSITION0;
in vec4 in_COLOR0;
// xy: the texture coordinates; zw: the quad's corner, when the renderer streams a second set.
in vec4 in_TEXCOORD0;
out vec4 vs_COLOR0;
out vec2 vs_TEXCOORD0;
out vec2 vs_TEXCOORD1;
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    vs_TEXCOORD1 = _CornerUV > 0.5 ? in_TEXCOORD0.zw : in_TEXCOORD0.xy;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _TintColor;
uniform float _Softness;
in vec4 vs_COLOR0;
in vec2 vs_TEXCOORD0;
in vec2 vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec4 colour = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0 * _TintColor;
    // _Softness 1: a round falloff over the quad's own corners (0 at the rim).
    vec2 d = vs_TEXCOORD1 * 2.0 - 1.0;
    float round = clamp(1.0 - dot(d, d), 0.0, 1.0);
    colour.a *= mix(1.0, round, _Softness);
    SV_Target0 = colour;
}
#endif
