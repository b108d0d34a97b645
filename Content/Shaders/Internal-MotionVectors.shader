#pragma tevra shader "Hidden/Internal-MotionVectors"
// Per-pixel motion in screen units (current minus previous position, in 0..1 of the view) as two
// channels. Pass 0 draws an object's own motion (its previous model matrix and the previous
// view-projection), for objects whose shader has no motion-vector pass; passes 1 and 2 draw the
// camera's motion over the whole screen from the depth texture, 2 also setting the texture's own
// depth buffer to the far plane.
uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;
uniform mat4 _NonJitteredVP;
uniform mat4 _PreviousVP;

#pragma tevra subshader

#pragma tevra pass "MOTIONVECTORS"
#pragma tevra tags LightMode=MotionVectors
#pragma tevra state ztest lequal
#pragma tevra state zwrite off
#ifdef VERTEX
uniform mat4 _PreviousM;
uniform float _MotionVectorDepthBias;
in vec4 in_POSITION0;
out vec4 vs_TEXCOORD0;
out vec4 vs_TEXCOORD1;
void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_TEXCOORD0 = _NonJitteredVP * world;
    vs_TEXCOORD1 = _PreviousVP * (_PreviousM * vec4(in_POSITION0.xyz, 1.0));
    gl_Position = tevra_MatrixVP * world;
    gl_Position.z += _MotionVectorDepthBias * gl_Position.w;
}
#endif
#ifdef FRAGMENT
uniform float _ForceNoMotion;
in vec4 vs_TEXCOORD0;
in vec4 vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec2 motion = (vs_TEXCOORD0.xy / vs_TEXCOORD0.w - vs_TEXCOORD1.xy / vs_TEXCOORD1.w) * 0.5;
    SV_Target0 = vec4(_ForceNoMotion > 0.5 ? vec2(0.0) : motion, 0.0, 1.0);
}
#endif

#pragma tevra pass "CAMERA"
#pragma tevra state ztest always
#pragma tevra state zwrite off
#pragma tevra state cull off
#ifdef VERTEX
in vec4 in_POSITION0;
void main()
{
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraDepthTexture, 0));
    float depth = texture(_CameraDepthTexture, uv).r;
    vec4 world = inverse(_NonJitteredVP) * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    vec4 previous = _PreviousVP * (world / world.w);
    SV_Target0 = vec4(uv - (previous.xy / previous.w * 0.5 + 0.5), 0.0, 1.0);
}
#endif

#pragma tevra pass "CAMERAOWNDEPTH"
#pragma tevra state ztest always
#pragma tevra state zwrite on
#pragma tevra state cull off
#ifdef VERTEX
in vec4 in_POSITION0;
void main()
{
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraDepthTexture, 0));
    float depth = texture(_CameraDepthTexture, uv).r;
    vec4 world = inverse(_NonJitteredVP) * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    vec4 previous = _PreviousVP * (world / world.w);
    SV_Target0 = vec4(uv - (previous.xy / previous.w * 0.5 + 0.5), 0.0, 1.0);
    // The texture's own depth starts at the far plane: the objects drawn next test only against
    // one another.
    gl_FragDepth = 1.0;
}
#endif
