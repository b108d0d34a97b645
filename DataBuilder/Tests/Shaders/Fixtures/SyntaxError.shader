#pragma tevra shader "Test/SyntaxError"
// A shader whose fragment stage does not compile: line 14 misses its semicolon.
#pragma tevra subshader
#pragma tevra pass "BROKEN"
#ifdef VERTEX
in vec4 in_POSITION0;
void main()
{
    gl_Position = in_POSITION0;
}
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 SV_Target0;
void main() { SV_Target0 = vec4(1.0) }
#endif
