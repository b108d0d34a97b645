#pragma tevra shader "Hidden/CubeBlur"
// One level of a cube map blurred into the next smaller one, for the mip chains of reflection probes.
#pragma tevra property _MainTex texture "Cubemap" Cube gray

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra pass "BLUR"
#pragma tevra state ztest always
#pragma tevra state zwrite off
#pragma tevra state cull off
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
uniform samplerCube _MainTex;
uniform float _Level;
uniform float _Texel;
uniform float _Scale;
uniform float _Radius;
in vec3 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
// A box of (2 * _Radius + 1) squared taps on the face, _Texel * _Scale apart, around the direction.
void main()
{
    vec3 n = normalize(vs_TEXCOORD0);
    vec3 up = abs(n.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 u = normalize(cross(up, n));
    vec3 v = cross(n, u);
    float step = _Texel * _Scale;
    int radius = int(_Radius);
    vec4 sum = vec4(0.0);
    float weight = 0.0;
    for (int y = -radius; y <= radius; ++y)
    {
        for (int x = -radius; x <= radius; ++x)
        {
            sum += textureLod(_MainTex, n + (float(x) * u + float(y) * v) * step, _Level);
            weight += 1.0;
        }
    }
    SV_Target0 = sum / weight;
}
#endif
