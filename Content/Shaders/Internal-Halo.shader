#pragma tevra shader "Hidden/Internal-Halo"
// The soft glows around lights: camera-facing fans whose vertices arrive in view space (the view
// and world matrices are identity while they draw), a radial falloff from the centre times the
// vertex colour, added over the scene without writing depth.
#pragma tevra property _HaloFalloff texture "Falloff" 2D white

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags Queue=Transparent IgnoreProjector=True RenderType=Transparent
#pragma tevra pass "HALO"
#pragma tevra state blend one oneminussrccolor
#pragma tevra state zwrite off
#pragma tevra state cull off
#pragma tevra state ztest lequal
#ifdef VERTEX
in vec4 in_POSITION0;
in vec4 in_COLOR0;
in vec2 in_TEXCOORD0;
out vec4 vs_COLOR0;
out vec2 vs_TEXCOORD0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _HaloFalloff;
in vec4 vs_COLOR0;
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    // The fan's centre has UV (0.5, 0.5); the glow fades to nothing at its rim.
    float falloff = texture(_HaloFalloff, vs_TEXCOORD0).a;
    float radial = clamp(1.0 - 2.0 * length(vs_TEXCOORD0 - vec2(0.5)), 0.0, 1.0);
    SV_Target0 = vs_COLOR0 * (falloff * radial * radial);
}
#endif
