#pragma tevra shader "Hidden/Internal-GUIRoundedRect"
// A screen rectangle with rounded corners and an outline: the texture times the vertex tint,
// kept only inside the rectangle's rounded outline ("_CornerRadiuses": top-left, top-right,
// bottom-right, bottom-left, in pixels) and, where border widths are given ("_BorderWidths":
// left, top, right, bottom), only in the band that wide inside the outline. Widths as large as
// the rectangle fill it. "_Rect" is the rectangle (x, y, width, height) in the pixel coordinates
// the vertices arrive in (y growing downward); "_PixelScale" is pixels per coordinate unit, for a
// one-pixel soft edge.
#pragma tevra property _MainTex texture "Texture" 2D white
#pragma tevra property _ManualTex2SRGB float "Encode to gamma" 0
#pragma tevra property _PixelScale float "Pixels per unit" 1

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;

#pragma tevra subshader
#pragma tevra tags Queue=Overlay IgnoreProjector=True RenderType=Overlay
#pragma tevra pass "GUIROUNDEDRECT"
#pragma tevra tags LightMode=Always
#pragma tevra state blend srcalpha oneminussrcalpha
#pragma tevra state zwrite off
#pragma tevra state ztest always
#pragma tevra state cull off
#ifdef VERTEX
uniform vec4 _MainTex_ST;
in vec4 in_POSITION0;
in vec4 in_COLOR0;
in vec2 in_TEXCOORD0;
out vec4 vs_COLOR0;
out vec2 vs_TEXCOORD0;
out vec2 vs_TEXCOORD1;
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    vs_TEXCOORD1 = in_POSITION0.xy;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform float _ManualTex2SRGB;
uniform float _PixelScale;
uniform vec4 _Rect;
uniform vec4 _BorderWidths;
uniform vec4 _CornerRadiuses;
in vec4 vs_COLOR0;
in vec2 vs_TEXCOORD0;
in vec2 vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;

// Signed distance to a rectangle of half size `halfSize` centred on the origin whose corner
// nearest `p` is rounded by `radius`: negative inside.
float roundedBoxDistance(vec2 p, vec2 halfSize, float radius)
{
    vec2 q = abs(p) - halfSize + vec2(radius);
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - radius;
}

void main()
{
    vec2 halfSize = 0.5 * _Rect.zw;
    vec2 p = vs_TEXCOORD1 - (_Rect.xy + halfSize);
    // The corner this fragment lies towards (y grows downward: top is negative).
    float radius = p.y < 0.0 ? (p.x < 0.0 ? _CornerRadiuses.x : _CornerRadiuses.y)
                             : (p.x < 0.0 ? _CornerRadiuses.w : _CornerRadiuses.z);
    float scale = max(_PixelScale, 1e-4);
    float outside = roundedBoxDistance(p, halfSize, radius) * scale;
    float coverage = clamp(0.5 - outside, 0.0, 1.0);

    // The inner edge of the outline: the rectangle shrunk by the border on each side.
    vec2 innerMin = vec2(_BorderWidths.x, _BorderWidths.y) - halfSize;
    vec2 innerMax = halfSize - vec2(_BorderWidths.z, _BorderWidths.w);
    if (innerMax.x > innerMin.x && innerMax.y > innerMin.y)
    {
        vec2 innerCentre = 0.5 * (innerMin + innerMax);
        vec2 innerHalf = 0.5 * (innerMax - innerMin);
        float innerRadius = max(radius - max(max(_BorderWidths.x, _BorderWidths.y), max(_BorderWidths.z, _BorderWidths.w)), 0.0);
        float inside = roundedBoxDistance(p - innerCentre, innerHalf, min(innerRadius, min(innerHalf.x, innerHalf.y)));
        coverage *= clamp(0.5 + inside * scale, 0.0, 1.0);
    }

    vec4 texel = texture(_MainTex, vs_TEXCOORD0);
    if (_ManualTex2SRGB > 0.5)
        texel.rgb = max(1.055 * pow(max(texel.rgb, vec3(0.0)), vec3(0.416666667)) - 0.055, vec3(0.0));
    SV_Target0 = texel * vs_COLOR0 * vec4(1.0, 1.0, 1.0, coverage);
}
#endif
