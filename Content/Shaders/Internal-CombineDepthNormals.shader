#pragma tevra shader "Hidden/Internal-CombineDepthNormals"
// The camera's depth-normals texture from the deferred paths' depth and normals textures: the
// view-space normal in x and y (stereographic, scaled by 1.7777) and the depth from the camera
// over the far plane in z and w (two 8-bit halves). Background pixels (depth at the far plane)
// are left as they were cleared: (0.5, 0.5, 1, 1).

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra pass "COMBINE"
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
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _WorldToViewMatrix;
uniform vec4 _ProjectionParams;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    float depth = texture(_CameraDepthTexture, uv).r;
    if (depth >= 1.0)
        discard;
    float n = _ProjectionParams.y;
    float f = _ProjectionParams.z;
    float eyeDepth = 2.0 * n * f / ((f + n) - (depth * 2.0 - 1.0) * (f - n));
    float depth01 = clamp(eyeDepth / f, 0.0, 1.0);
    vec3 normal = normalize(mat3(_WorldToViewMatrix) * (texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0));
    vec2 encoded = normal.xy / (normal.z + 1.0) / 1.7777 * 0.5 + 0.5;
    vec2 depthBytes = vec2(depth01, fract(depth01 * 255.0));
    depthBytes.x -= depthBytes.y / 255.0;
    SV_Target0 = vec4(encoded, depthBytes);
}
#endif
