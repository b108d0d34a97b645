#pragma tevra shader "Hidden/Internal-Flare"
// Lens flare elements: camera-facing quads whose vertices arrive in view space (the view and
// world matrices are identity while they draw), the element's image from the flare texture times
// the vertex colour, added over the scene without depth test or write so that flares show over
// everything in front of the light (occlusion is decided by the flare fade).
#pragma tevra property _FlareTexture texture "Flare" 2D black

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags Queue=Transparent IgnoreProjector=True RenderType=Transparent
#pragma tevra pass "FLARE"
#pragma tevra state blend one one
#pragma tevra state zwrite off
#pragma tevra state cull off
#pragma tevra state ztest always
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
uniform sampler2D _FlareTexture;
in vec4 vs_COLOR0;
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = texture(_FlareTexture, vs_TEXCOORD0) * vs_COLOR0;
}
#endif
