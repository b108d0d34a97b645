// The Metal device's in-pass clear: a quad of the clear colour drawn through the object-to-world
// and view-projection matrices, with depth and stencil written by the draw's states.
#ifdef VERTEX
uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;
layout(location = 0) in vec4 in_POSITION0;
layout(location = 3) in vec4 in_COLOR0;
layout(location = 0) out vec4 vs_COLOR0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
layout(location = 0) in vec4 vs_COLOR0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = vs_COLOR0;
}
#endif
