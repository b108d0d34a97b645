#pragma tevra shader "Particles/Alpha Blended"
// Particles: the particle's colour times the texture times the tint, unlit and blended over what
// lies behind, without depth writes or culling. Particle vertices are in world space (the object
// matrix is the identity). Without a texture the quad fades out from its centre, so that a plain
// material draws soft round puffs. The falloff follows the quad's own corners: the first texture
// coordinates when they are the whole texture, or, with _CornerUV 1, the second set, which the
// renderer streams behind the first (its vertex streams UV0 then UV1, the texture sheet on the
// first set only), so that a sheet-animated particle is round within its tile. Its
// procedural-instancing variant draws GPU-instanced mesh particles.
#pragma tevra property _TintColor color "Tint Color" 1 1 1 1
#pragma tevra property _MainTex texture "Particle Texture" 2D white
#pragma tevra property _Softness float "Round Falloff" 0
#pragma tevra property _CornerUV float "Falloff Over The Second UV Set" 0

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags Queue=Transparent IgnoreProjector=True RenderType=Transparent
#pragma tevra pass "PARTICLES"
#pragma tevra tags LightMode=Always
#pragma tevra state blend srcalpha oneminussrcalpha
#pragma tevra state zwrite off
#pragma tevra state cull off
#pragma tevra keywords _ PROCEDURAL_INSTANCING_ON
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform float _CornerUV;
in vec4 in_POSITION0;
in vec4 in_COLOR0;
// xy: the texture coordinates; zw: the quad's corner, when the renderer streams a second set.
in vec4 in_TEXCOORD0;
out vec4 vs_COLOR0;
out vec2 vs_TEXCOORD0;
out vec2 vs_TEXCOORD1;
#ifdef PROCEDURAL_INSTANCING_ON
// Mesh particles drawn instanced: the mesh's own vertices, placed by one record per particle that
// the particle geometry job wrote (the default stream list's record: 56 bytes). The records of
// one mesh follow each other; the draw of a mesh names its first as tevra_BaseInstanceID.
struct ParticleInstance
{
    float transform[12]; // the columns of the particle's 3x3 transform, then its world position
    uint color;          // the particle's colour, red in the low byte
    float frame;         // the texture sheet's frame (0 without an animated sheet)
};
layout(std430) readonly buffer tevra_ParticleInstanceData
{
    ParticleInstance tevra_ParticleInstances[];
};
uniform float tevra_BaseInstanceID;
uniform float tevra_ParticleUseMeshColors;
// Texture-sheet remap of the first UV set: (on, tiles across, 1 / across, 1 / down).
uniform vec4 tevra_ParticleUVShiftData;
void main()
{
    ParticleInstance p = tevra_ParticleInstances[gl_InstanceID + int(tevra_BaseInstanceID)];
    vec3 world = vec3(p.transform[0], p.transform[1], p.transform[2]) * in_POSITION0.x +
                 vec3(p.transform[3], p.transform[4], p.transform[5]) * in_POSITION0.y +
                 vec3(p.transform[6], p.transform[7], p.transform[8]) * in_POSITION0.z +
                 vec3(p.transform[9], p.transform[10], p.transform[11]);
    vec4 colour = unpackUnorm4x8(p.color);
    if (tevra_ParticleUseMeshColors > 0.5)
        colour *= in_COLOR0;
    vec2 uv = in_TEXCOORD0.xy;
    if (tevra_ParticleUVShiftData.x > 0.5)
    {
        // Row 0 is the top of the texture.
        float tile = floor(p.frame);
        float row = floor((tile + 0.5) * tevra_ParticleUVShiftData.z);
        float column = tile - row * tevra_ParticleUVShiftData.y;
        uv = vec2((column + uv.x) * tevra_ParticleUVShiftData.z,
                  1.0 - tevra_ParticleUVShiftData.w * (row + 1.0 - uv.y));
    }
    vs_COLOR0 = colour;
    vs_TEXCOORD0 = uv * _MainTex_ST.xy + _MainTex_ST.zw;
    // The falloff follows the mesh's own coordinates, not the sheet's tile.
    vs_TEXCOORD1 = in_TEXCOORD0.xy;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(world, 1.0));
}
#else
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    vs_TEXCOORD1 = _CornerUV > 0.5 ? in_TEXCOORD0.zw : in_TEXCOORD0.xy;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _TintColor;
uniform float _Softness;
in vec4 vs_COLOR0;
in vec2 vs_TEXCOORD0;
in vec2 vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec4 colour = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0 * _TintColor;
    // _Softness 1: a round falloff over the quad's own corners (0 at the rim).
    vec2 d = vs_TEXCOORD1 * 2.0 - 1.0;
    float round = clamp(1.0 - dot(d, d), 0.0, 1.0);
    colour.a *= mix(1.0, round, _Softness);
    SV_Target0 = colour;
}
#endif
