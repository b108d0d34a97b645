#pragma tevra shader "Skybox/Procedural"
// A sky without textures, drawn on the skybox sphere: the tint overhead fading through a pale
// horizon into the ground colour below, and the sun's disc in the sun light's colour where the
// sun light's direction points from.
#pragma tevra property _SkyTint color "Sky Tint" 0.3 0.5 0.85 1
#pragma tevra property _GroundColor color "Ground" 0.37 0.35 0.34 1
#pragma tevra property _Exposure range "Exposure" 0 8 1.3
#pragma tevra property _SunSize range "Sun Size" 0 1 0.04

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags RenderType=Background Queue=Background PreviewType=Skybox
#pragma tevra pass "SKY"
#pragma tevra tags LightMode=Always
#pragma tevra state cull off
#pragma tevra state zwrite off
#pragma tevra state ztest lequal
#ifdef VERTEX
in vec4 in_POSITION0;
in vec3 in_TEXCOORD0;
out vec3 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform vec4 _SkyTint;
uniform vec4 _GroundColor;
uniform float _Exposure;
uniform float _SunSize;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
in vec3 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec3 direction = normalize(vs_TEXCOORD0);
    vec3 horizon = mix(vec3(1.0), _SkyTint.rgb, 0.35);
    float height = direction.y;
    vec3 color = height >= 0.0 ? mix(horizon, _SkyTint.rgb, sqrt(height))
                               : mix(horizon, _GroundColor.rgb, sqrt(min(-height * 4.0, 1.0)));
    // The sun light shines along _WorldSpaceLightPos0: its disc lies the other way.
    float toSun = dot(direction, -normalize(_WorldSpaceLightPos0.xyz + vec3(0.0, 0.0, 1e-6)));
    float disc = smoothstep(1.0 - _SunSize * _SunSize, 1.0 - _SunSize * _SunSize * 0.5, toSun);
    color += _LightColor0.rgb * disc;
    SV_Target0 = vec4(color * _Exposure, 1.0);
}
#endif
