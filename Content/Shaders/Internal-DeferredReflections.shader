#pragma tevra shader "Hidden/Internal-DeferredReflections"
// The deferred shading path's reflections. Pass 0 draws one reflection (the sky's or a probe's
// cube) into the reflections buffer: the G-buffer's specular colour times the cube along the
// reflected view ray, the alpha fading out over a probe's blend distance outside its box; the
// loop sets the blend (replace for the sky, alpha over it for probes), stencil and depth states.
// Pass 1 adds the buffer into the lighting target (added in HDR, multiplied in as exp2(-light) in
// LDR).
#pragma tevra property _SrcBlend float "Source blend" 1
#pragma tevra property _DstBlend float "Destination blend" 0

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader

#pragma tevra pass "REFLECTION"
#pragma tevra state blend [_SrcBlend] [_DstBlend]
#pragma tevra state zwrite off
#ifdef VERTEX
uniform mat4 tevra_MatrixV;
uniform vec4 _WorldSpaceCameraPos;
uniform float _LightAsQuad;
in vec4 in_POSITION0;
in vec3 in_TEXCOORD0;
out vec3 vs_TEXCOORD0;
out float vs_TEXCOORD1;
void main()
{
    vec4 world = tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    gl_Position = tevra_MatrixVP * world;
    vec3 point = _LightAsQuad != 0.0 ? in_TEXCOORD0 : world.xyz;
    vs_TEXCOORD0 = point - _WorldSpaceCameraPos.xyz;
    vs_TEXCOORD1 = _LightAsQuad != 0.0 ? -in_POSITION0.z : -(tevra_MatrixV * world).z;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraGBufferTexture1;
uniform sampler2D _CameraGBufferTexture2;
uniform samplerCube tevra_SpecCube0;
uniform vec4 tevra_SpecCube0_HDR;
uniform vec4 tevra_SpecCube0_BoxMax;
uniform vec4 tevra_SpecCube0_BoxMin;
uniform vec4 tevra_SpecCube1_ProbePosition;
uniform vec4 _ProjectionParams;
uniform vec4 _WorldSpaceCameraPos;
in vec3 vs_TEXCOORD0;
in float vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture2, 0));
    float depth = texture(_CameraDepthTexture, uv).r;
    float n = _ProjectionParams.y;
    float f = _ProjectionParams.z;
    float eyeDepth = 2.0 * n * f / ((f + n) - (depth * 2.0 - 1.0) * (f - n));
    vec3 world = _WorldSpaceCameraPos.xyz + vs_TEXCOORD0 * (eyeDepth / vs_TEXCOORD1);
    vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    vec3 specular = texture(_CameraGBufferTexture1, uv).rgb;
    vec3 view = normalize(world - _WorldSpaceCameraPos.xyz);
    vec4 cube = texture(tevra_SpecCube0, reflect(view, normal));
    vec3 reflection = cube.rgb * tevra_SpecCube0_HDR.x * specular;
    // Full weight inside the box, fading to none at the blend distance outside it.
    vec3 outside = max(max(tevra_SpecCube0_BoxMin.xyz - world, world - tevra_SpecCube0_BoxMax.xyz), vec3(0.0));
    float weight = clamp(1.0 - length(outside) / tevra_SpecCube1_ProbePosition.w, 0.0, 1.0);
    SV_Target0 = vec4(reflection, weight);
}
#endif

#pragma tevra pass "ADD"
#pragma tevra state blend [_SrcBlend] [_DstBlend]
#pragma tevra state ztest always
#pragma tevra state zwrite off
#pragma tevra state cull off
#pragma tevra keywords _ TEVRA_HDR_ON
#ifdef VERTEX
in vec4 in_POSITION0;
void main()
{
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraReflectionsTexture;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec3 reflection = texture(_CameraReflectionsTexture, gl_FragCoord.xy / vec2(textureSize(_CameraReflectionsTexture, 0))).rgb;
#ifdef TEVRA_HDR_ON
    SV_Target0 = vec4(reflection, 0.0);
#else
    SV_Target0 = vec4(exp2(-reflection), 1.0);
#endif
}
#endif
