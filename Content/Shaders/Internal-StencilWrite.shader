#pragma tevra shader "Hidden/Internal-StencilWrite"
// Positions only: the deferred paths mark light and probe volumes in the stencil buffer with
// it, under stencil, blend and depth states of their own.
uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra pass "MARK"
#pragma tevra state zwrite off
#pragma tevra state cull off
#pragma tevra state colmask 0
#ifdef VERTEX
in vec4 in_POSITION0;
void main()
{
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(0.0);
}
#endif
