#pragma tevra shader "Unlit/Color"
// One flat colour, without lighting: debug boxes and frames.
#pragma tevra property _Color color "Main Color" 1 1 1 1

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags RenderType=Opaque Queue=Geometry
#pragma tevra lod 100
#pragma tevra pass "UNLIT"
#pragma tevra tags LightMode=Always
#ifdef VERTEX
in vec4 in_POSITION0;
void main()
{
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = _Color;
}
#endif
