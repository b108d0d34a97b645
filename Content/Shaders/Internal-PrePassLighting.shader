#pragma tevra shader "Hidden/Internal-PrePassLighting"
// The light pre-pass path's lights: one light over the normals texture into the light buffer,
// the diffuse light alone (the final pass multiplies in the albedo). Pass 0 multiplies the LDR
// buffer by exp2(-light) (it starts at 1, no light); pass 1 adds light to the HDR buffer. The
// loop sets the stencil, culling and depth states.
#pragma tevra property _LightTexture0 texture "Cookie" 2D white
#pragma tevra property _LightTextureB0 texture "Attenuation" 2D white
#pragma tevra property _ShadowMapTexture texture "Shadow map" 2D white

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader

#pragma tevra pass "LIGHTLDR"
#pragma tevra state blend dstcolor zero
#pragma tevra state zwrite off
#pragma tevra keywords POINT DIRECTIONAL SPOT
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
uniform sampler2D _CameraNormalsTexture;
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
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    float depth = texture(_CameraDepthTexture, uv).r;
    // The depth buffer of clip depth -1 to 1 back to the distance along the view axis.
    float n = _ProjectionParams.y;
    float f = _ProjectionParams.z;
    float eyeDepth = 2.0 * n * f / ((f + n) - (depth * 2.0 - 1.0) * (f - n));
    vec3 world = _WorldSpaceCameraPos.xyz + vs_TEXCOORD0 * (eyeDepth / vs_TEXCOORD1);
    vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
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
    vec3 light = _LightColor.rgb * (max(dot(normal, toLight), 0.0) * atten);
    SV_Target0 = vec4(exp2(-light), 1.0);
}
#endif

#pragma tevra pass "LIGHTHDR"
#pragma tevra state blend one one
#pragma tevra state zwrite off
#pragma tevra keywords POINT DIRECTIONAL SPOT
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
uniform sampler2D _CameraNormalsTexture;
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
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    float depth = texture(_CameraDepthTexture, uv).r;
    // The depth buffer of clip depth -1 to 1 back to the distance along the view axis.
    float n = _ProjectionParams.y;
    float f = _ProjectionParams.z;
    float eyeDepth = 2.0 * n * f / ((f + n) - (depth * 2.0 - 1.0) * (f - n));
    vec3 world = _WorldSpaceCameraPos.xyz + vs_TEXCOORD0 * (eyeDepth / vs_TEXCOORD1);
    vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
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
    vec3 light = _LightColor.rgb * (max(dot(normal, toLight), 0.0) * atten);
    SV_Target0 = vec4(light, 1.0);
}
#endif

