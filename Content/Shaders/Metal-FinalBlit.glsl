// The Metal device's final blit: a texture drawn over the destination with one quad (the display
// layer's off-screen back buffer onto the drawable, texture copies between pixel formats). The
// vertex attribute holds the clip-space position in xy and the texture coordinate in zw.
// The recording Metal layer fills draws of the pair on the CPU, so read-back sees the blit:
// mtl-texture-quad: vprog fshader
#ifdef VERTEX
layout(location = 0) in vec4 in_POSITION0;
layout(location = 0) out vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_POSITION0.zw;
    gl_Position = vec4(in_POSITION0.xy, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(binding = 0) uniform sampler2D _MainTex;
layout(location = 0) in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = texture(_MainTex, vs_TEXCOORD0);
}
#endif
