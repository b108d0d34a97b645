/*
 * Holds the source of a colour-inverting shader and turns the compiled text of its pass into a
 * shader object. The caller compiles the source and extracts the pass text in between.
 */
#include "DataBuilder/Tests/OpenGLES/CameraStackInvertShaderGLES.h"
#include "DataBuilder/Tests/OpenGLES/BlitPassShaderGLES.h"

// Alpha is written as 1 whatever the source held; a colour of 0.25 becomes 0.75.
const char* const kCameraStackInvertShaderSourceGLES = R"(#pragma tevra shader "Test/Invert"
#pragma tevra property _MainTex texture "Texture" 2D white
uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;
#pragma tevra subshader
#pragma tevra pass "INVERT"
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
uniform sampler2D _MainTex;
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec4 c = texture(_MainTex, vs_TEXCOORD0);
    SV_Target0 = vec4(1.0 - c.rgb, 1.0);
}
#endif
)";

Shader* MakeCameraStackInvertShaderGLES(const std::string& passText)
{
    return MakeBlitPassShaderGLES("Test/Invert", passText);
}
