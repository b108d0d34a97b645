#pragma tevra shader "Hidden/Internal-DepthNormalsTexture"
// The camera's depth-normals texture, drawn as a replacement shader by "RenderType": the
// view-space normal in red and green (stereographic projection), the linear 0..1 depth in blue
// and alpha (16 bits). The camera clears it to (0.5, 0.5, 1, 1): facing the camera, at the far
// plane.

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixV;
uniform mat4 tevra_MatrixVP;
uniform vec4 _ProjectionParams;

#pragma tevra subshader
#pragma tevra tags RenderType=Opaque
#pragma tevra pass "DEPTHNORMALS"
#ifdef VERTEX
in vec4 in_POSITION0;
in vec3 in_NORMAL0;
out vec4 vs_TEXCOORD0;
void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vec4 view = tevra_MatrixV * world;
    // Uniform scale assumed: the world matrix's upper 3x3 turns normals too.
    vec3 normal = normalize(mat3(tevra_MatrixV) * (mat3(tevra_ObjectToWorld) * in_NORMAL0));
    vs_TEXCOORD0 = vec4(normal, -view.z * _ProjectionParams.w);
    gl_Position = tevra_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
in vec4 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec3 n = normalize(vs_TEXCOORD0.xyz);
    const float scale = 1.7777;
    vec2 encoded = n.xy / (n.z + 1.0);
    encoded = encoded / scale * 0.5 + 0.5;
    float depth = clamp(vs_TEXCOORD0.w, 0.0, 1.0);
    vec2 depthBits = fract(vec2(1.0, 255.0) * depth);
    depthBits.x -= depthBits.y / 255.0;
    if (depth >= 1.0)
        depthBits = vec2(1.0, 1.0);
    SV_Target0 = vec4(encoded, depthBits);
}
#endif
