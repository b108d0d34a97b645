/*
 * Turns the text and its settings into a coloured quad mesh on the object's filter. Rebuild is the
 * full path: it runs the layout, copies the glyphs into one set of arrays and ends in ApplyColour.
 * A change of colour or alpha takes the short path, which rewrites just the colour array. Both
 * paths share that array, which has to match the vertices of the mesh on the filter. Changes to
 * the other settings show at the next Rebuild.
 */
#include "Game/Interface/Text/TextMeshBuilder.h"
#include "Game/Interface/Meshes/SegmentMesh.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
using TevraEngine::Color;
using TevraEngine::Mesh;
using TevraEngine::Vector2;
using TevraEngine::Vector3;

namespace
{
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

osk::Class* ColourArrayClass()
{
    return osk::GetArrayClass(Color::GetClass(), 1);
}

// Callers need just a null test: a filter or mesh that the engine's own validity test rejects
// comes back as nullptr.
Mesh* SharedMesh(TevraEngine::MeshFilter* filter)
{
    Mesh* mesh = TevraEngine::Object::op_Implicit(filter) ? TevraEngine::MeshFilter::get_sharedMesh(filter) : nullptr;
    return TevraEngine::Object::op_Implicit(mesh) ? mesh : nullptr;
}
} // namespace

void TextMeshBuilder::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    characterSize = 10.0f;
    lineSpacing = 10.0f;
    wordSpacing = 1.0f;
    maximumWidth = 0.0f;
    boxHeight = 0.0f;
    wrap = false;
    verticalAlignment = 0;
    horizontalAlignment = 0;
    text = osk::NewString(kDefaultText);
    colour = kWhite;
}

TevraEngine::MeshFilter* TextMeshBuilder::GetMeshFilter()
{
    // The lookup is repeated until a filter is found, so one added later is picked up.
    if (!TevraEngine::Object::op_Implicit(meshFilter))
        meshFilter = TevraEngine::Component::GetComponent<TevraEngine::MeshFilter>(this);
    return meshFilter;
}

void TextMeshBuilder::SetText(osk::String* value)
{
    // An equal text rebuilds too, so this call also brings changed spacing, font or alignment
    // fields into view.
    text = value;
    Rebuild();
}

osk::String* TextMeshBuilder::GetText()
{
    return text;
}

Color TextMeshBuilder::GetColour()
{
    return colour;
}

void TextMeshBuilder::SetColour(Color value)
{
    if (!Color::op_Inequality(value, colour))
        return;
    colour = value;
    ApplyColour();
}

float TextMeshBuilder::GetAlpha()
{
    return colour.a;
}

void TextMeshBuilder::SetAlpha(float value)
{
    if (value == colour.a)
        return;
    colour.a = value;
    ApplyColour();
}

void TextMeshBuilder::Rebuild()
{
    // Returns before the clear below, so a mesh already shown stays as it is while no font is set.
    if (!TevraEngine::Object::op_Implicit(font))
        return;
    TevraEngine::MeshFilter* filter = GetMeshFilter();
    if (Mesh* previous = SharedMesh(filter))
    {
        // The cleared mesh keeps its channels with no vertex: the last text's colours fit it no
        // longer, and the next colour change reads the mesh's own (none).
        Mesh::Clear(previous);
        colours = nullptr;
    }
    // The layout is kept for its pooled lines and words. Its settings are copied again on each
    // rebuild because the fields here may have changed since.
    if (layout != nullptr)
    {
        layout->font = font;
        layout->wrap = wrap;
        layout->maximumWidth = maximumWidth;
        layout->boxHeight = boxHeight;
        layout->wordSpacing = wordSpacing;
        layout->characterSize = characterSize;
        layout->lineSpacing = lineSpacing;
    }
    else
    {
        layout = TextLayout::New(font, wrap, maximumWidth, boxHeight, lineSpacing, wordSpacing, characterSize);
    }
    // The block belongs to the layout and the next call overwrites it, so the glyphs are copied
    // out below. Alignment comes first, so that the copied positions are final.
    TextBlock* block = layout->Layout(text);
    block->AlignVertical(verticalAlignment);
    block->AlignHorizontal(horizontalAlignment);
    osk::ListObject* glyphs = block->GetGlyphs();
    // A colour set while no glyph is shown is still kept in the field, and the next rebuild with
    // glyphs applies it.
    if (glyphs->size == 0)
        return;

    const int32_t count = glyphs->size;
    osk::Array* vertices = NewVertexArray(4 * count);
    osk::Array* uvs = NewUvArray(4 * count);
    osk::Array* triangles = osk::NewArray(osk::Corlib().int32, 6 * static_cast<int64_t>(count));
    Vector3* vertex = osk::ArrayElements<Vector3>(vertices);
    Vector2* uv = osk::ArrayElements<Vector2>(uvs);
    int32_t* index = osk::ArrayElements<int32_t>(triangles);
    for (int32_t g = 0; g < count; ++g)
    {
        const Glyph& glyph = *static_cast<Glyph*>(osk::ListElementAddress(glyphs, g));
        const int32_t* glyphIndices = osk::ArrayElements<int32_t>(glyph.indices);
        // A glyph's indices count from its own first vertex, so each is raised by four for every
        // glyph before it. For g = 2, a glyph index of 1 becomes 9, and the six results fill
        // entries 12 to 17.
        for (int32_t k = 0; k < 6; ++k)
            index[6 * g + k] = glyphIndices[k] + 4 * g;
        for (int32_t k = 0; k < 4; ++k)
        {
            vertex[4 * g + k] = osk::ArrayElements<Vector3>(glyph.vertices)[k];
            uv[4 * g + k] = osk::ArrayElements<Vector2>(glyph.uvs)[k];
        }
    }
    // White is a starting value; the ApplyColour call at the end writes the chosen colour over it.
    colours = NewColourArray(4 * count);
    Color* tint = osk::ArrayElements<Color>(colours);
    for (int32_t k = 0; k < 4 * count; ++k)
        tint[k] = kWhite;

    auto* mesh = static_cast<Mesh*>(osk::AllocateObject(Mesh::GetClass()));
    Mesh::Ctor(mesh);
    // Vertices go in first, because the triangles, texture coordinates and colours all refer to
    // them by position.
    Mesh::set_vertices(mesh, vertices);
    Mesh::set_uv(mesh, uvs);
    Mesh::set_triangles(mesh, triangles);
    Mesh::set_colors(mesh, colours);
    // This has to come before ApplyColour, which finds the mesh through the filter.
    if (TevraEngine::Object::op_Implicit(filter))
        TevraEngine::MeshFilter::set_mesh(filter, mesh);
    ApplyColour();
}

void TextMeshBuilder::ApplyColour()
{
    Mesh* mesh = SharedMesh(GetMeshFilter());
    if (mesh == nullptr)
        return;
    // Without a kept array, the mesh's own colours give one of the right length; if the mesh has
    // none to give, nothing is painted.
    if (colours == nullptr)
        colours = Mesh::get_colors(mesh);
    if (colours == nullptr)
        return;
    Color* tint = osk::ArrayElements<Color>(colours);
    for (uintptr_t k = 0; k < colours->length; ++k)
        tint[k] = colour;
    Mesh::set_colors(mesh, colours);
}

Vector3 TextMeshBuilder::GetEditorBoxCentre()
{
    Vector3 centre = TevraEngine::Transform::get_position(TevraEngine::Component::get_transform(this));
    // For a maximum width of 40 and an object at x = 100, alignment 0 gives 120, alignment 2 gives
    // 80 and other values leave 100.
    if (horizontalAlignment == 0)
        centre.x += maximumWidth / 2.0f;
    else if (horizontalAlignment == 2)
        centre.x -= maximumWidth / 2.0f;
    return centre;
}

void TextMeshBuilder::Start()
{
    Rebuild();
}

void TextMeshBuilder::OnDrawGizmos()
{
    if (wrap)
    {
        TevraEngine::Gizmos::set_color(Color{0.0f, 1.0f, 0.0f, 1.0f});
        TevraEngine::Gizmos::DrawWireCube(GetEditorBoxCentre(), Vector3{maximumWidth, boxHeight, 0.0f});
    }
    // Builds the text when the filter has no mesh yet, so it can be seen before Start has run.
    if (SharedMesh(GetMeshFilter()) == nullptr)
        Rebuild();
}

OSK_DEFINE_CLASS(TextMeshBuilder, kGameImageName, kGameNamespace)
{
    OSK_FIELD(characterSize);
    OSK_FIELD(lineSpacing);
    OSK_FIELD(wordSpacing);
    OSK_FIELD(maximumWidth);
    OSK_FIELD(boxHeight);
    OSK_FIELD(wrap);
    OSK_FIELD(verticalAlignment);
    OSK_FIELD(horizontalAlignment);
    OSK_FIELD(font);
    OSK_FIELD(text);
    OSK_FIELD(colour);
    // These three are working state, looked up or made again when missing, so they are not saved
    // with the object.
    OSK_FIELD(layout, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(meshFilter, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(colours, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&ColourArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetMeshFilter);
    OSK_METHOD(SetText, "value");
    OSK_METHOD_NAMED("set_Text", SetText, "value");
    OSK_METHOD(GetText);
    OSK_METHOD_NAMED("get_Text", GetText);
    OSK_METHOD(GetColour);
    OSK_METHOD(SetColour, "value");
    OSK_METHOD(GetAlpha);
    OSK_METHOD(SetAlpha, "value");
    OSK_METHOD(Rebuild);
    OSK_METHOD(ApplyColour);
    OSK_METHOD(GetEditorBoxCentre);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
