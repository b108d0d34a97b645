#pragma tevra shader "Hidden/Internal-Clear"
// Clears by drawing a quad: pass i clears colour when i has bit 1, depth when it has bit 2 and
// stencil when it has bit 4, so that the clear flags select the pass. The quad's vertex colour is
// the clear colour and its depth the clear depth; the stencil value is "_Stencil".
#pragma tevra property _Stencil float "Stencil value" 0

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#ifdef VERTEX
in vec4 in_POSITION0;
in vec4 in_COLOR0;
out vec4 vs_COLOR0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
in vec4 vs_COLOR0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = vs_COLOR0;
}
#endif

#pragma tevra subshader
#pragma tevra pass "NOTHING"
#pragma tevra state cull off
#pragma tevra state ztest always
#pragma tevra state zwrite off
#pragma tevra state colmask 0
#pragma tevra pass "COLOR"
#pragma tevra state cull off
#pragma tevra state ztest always
#pragma tevra state zwrite off
#pragma tevra state colmask rgba
#pragma tevra pass "DEPTH"
#pragma tevra state cull off
#pragma tevra state ztest always
#pragma tevra state zwrite on
#pragma tevra state colmask 0
#pragma tevra pass "COLOR DEPTH"
#pragma tevra state cull off
#pragma tevra state ztest always
#pragma tevra state zwrite on
#pragma tevra state colmask rgba
#pragma tevra pass "STENCIL"
#pragma tevra state cull off
#pragma tevra state ztest always
#pragma tevra state zwrite off
#pragma tevra state colmask 0
#pragma tevra state stencil ref [_Stencil]
#pragma tevra state stencil comp always
#pragma tevra state stencil pass replace
#pragma tevra pass "COLOR STENCIL"
#pragma tevra state cull off
#pragma tevra state ztest always
#pragma tevra state zwrite off
#pragma tevra state colmask rgba
#pragma tevra state stencil ref [_Stencil]
#pragma tevra state stencil comp always
#pragma tevra state stencil pass replace
#pragma tevra pass "DEPTH STENCIL"
#pragma tevra state cull off
#pragma tevra state ztest always
#pragma tevra state zwrite on
#pragma tevra state colmask 0
#pragma tevra state stencil ref [_Stencil]
#pragma tevra state stencil comp always
#pragma tevra state stencil pass replace
#pragma tevra pass "COLOR DEPTH STENCIL"
#pragma tevra state cull off
#pragma tevra state ztest always
#pragma tevra state zwrite on
#pragma tevra state colmask rgba
#pragma tevra state stencil ref [_Stencil]
#pragma tevra state stencil comp always
#pragma tevra state stencil pass replace
