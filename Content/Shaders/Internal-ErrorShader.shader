#pragma tevra shader "Hidden/InternalErrorShader"
// Drawn in place of every shader that cannot be drawn: plain magenta, so that the fault shows.

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra pass "ERROR"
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
    SV_Target0 = vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
