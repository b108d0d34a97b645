#pragma tevra shader "Hidden/Internal-DeferredShading"
// The deferred shading path's light and final passes. Pass 0 draws one light over the G-buffer
// into the lighting target: a quad over the light's screen rectangle or its volume mesh, the
// position of each pixel rebuilt from the depth texture along the ray through it, the light
// added (HDR, blend one one) or multiplied in as exp2(-light) (LDR, blend dstcolor zero); the
// loop sets the blend factors, stencil, culling and depth states. Pass 1 turns the LDR
// buffer's exponential encoding back into colour on the pixels of deferred objects.
#pragma tevra property _LightTexture0 texture "Cookie" 2D white
#pragma tevra property _LightTextureB0 texture "Attenuation" 2D white
#pragma tevra property _ShadowMapTexture texture "Shadow map" 2D white
#pragma tevra property _LightBuffer texture "Light buffer" 2D white
#pragma tevra property _SrcBlend float "Source blend" 1
#pragma tevra property _DstBlend float "Destination blend" 1

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader

#pragma tevra pass "LIGHT"
#pragma tevra state blend [_SrcBlend] [_DstBlend]
#pragma tevra state zwrite off
#pragma tevra keywords POINT DIRECTIONAL SPOT
#pragma tevra keywords _ TEVRA_HDR_ON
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
    // The ray from the camera to the drawn point and its view depth: a quad carries its world
    // position on the plane at the near distance as its coordinate, a volume is in the world.
    vec3 point = _LightAsQuad != 0.0 ? in_TEXCOORD0 : world.xyz;
    vs_TEXCOORD0 = point - _WorldSpaceCameraPos.xyz;
    vs_TEXCOORD1 = _LightAsQuad != 0.0 ? -in_POSITION0.z : -(tevra_MatrixV * world).z;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraGBufferTexture0;
uniform sampler2D _CameraGBufferTexture2;
uniform vec4 _ProjectionParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef SPOT
uniform mat4 tevra_WorldToLight;
#endif
in vec3 vs_TEXCOORD0;
in float vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;

// The light's falloff over the squared distance in units of its range, ending at the range.
float Falloff(float distanceSq)
{
    return distanceSq < 1.0 ? clamp((1.0 - distanceSq) * 5.0, 0.0, 1.0) / (1.0 + 25.0 * distanceSq) : 0.0;
}

void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture0, 0));
    float depth = texture(_CameraDepthTexture, uv).r;
    // The depth buffer of clip depth -1 to 1 back to the distance along the view axis.
    float n = _ProjectionParams.y;
    float f = _ProjectionParams.z;
    float eyeDepth = 2.0 * n * f / ((f + n) - (depth * 2.0 - 1.0) * (f - n));
    vec3 world = _WorldSpaceCameraPos.xyz + vs_TEXCOORD0 * (eyeDepth / vs_TEXCOORD1);
    vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;
    vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
#ifdef DIRECTIONAL
    vec3 toLight = -_LightDir.xyz;
    float atten = 1.0;
#else
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float atten = Falloff(dot(offset, offset) * _LightPos.w);
#endif
#ifdef SPOT
    // The light's projection puts its cone inside the unit square: a soft disc within it.
    vec4 lightCoord = tevra_WorldToLight * vec4(world, 1.0);
    vec2 cone = lightCoord.w > 0.0 ? lightCoord.xy / lightCoord.w - 0.5 : vec2(1.0);
    atten *= clamp((0.5 - length(cone)) * 10.0, 0.0, 1.0);
#endif
    vec3 light = albedo * _LightColor.rgb * (max(dot(normal, toLight), 0.0) * atten);
#ifdef TEVRA_HDR_ON
    SV_Target0 = vec4(light, 1.0);
#else
    SV_Target0 = vec4(exp2(-light), 1.0);
#endif
}
#endif

#pragma tevra pass "FINAL"
#pragma tevra state ztest always
#pragma tevra state zwrite off
#pragma tevra state cull off
#pragma tevra state stencil ref [_StencilNonBackground]
#pragma tevra state stencil readmask [_StencilNonBackground]
#pragma tevra state stencil comp equal
#ifdef VERTEX
in vec4 in_POSITION0;
void main()
{
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _LightBuffer;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec4 encoded = texture(_LightBuffer, gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0)));
    SV_Target0 = vec4(-log2(max(encoded.rgb, vec3(0.00001))), 1.0);
}
#endif
