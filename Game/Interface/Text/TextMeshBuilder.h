#pragma once
// Game.TextMeshBuilder: shows a text on its object's mesh filter. Each rebuild lays the text out
// over the font, aligns the block and copies the glyph quads into a new mesh (the previous one is
// cleared first); every vertex is tinted with one colour through the mesh's colours. Without a
// font nothing is built; an empty text leaves the mesh cleared.
#include <cstdint>
#include "Game/Interface/Text/BitmapFont.h"
#include "Game/Interface/Text/TextLayout.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct TextMeshBuilder : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr const char* kDefaultText = "Text";

    float characterSize;
    float lineSpacing;
    float wordSpacing;
    float maximumWidth;
    float boxHeight;
    bool wrap;
    int32_t verticalAlignment;
    int32_t horizontalAlignment;
    osk::Ref<BitmapFont> font;
    osk::Ref<osk::String> text;
    TevraEngine::Color colour;
    osk::Ref<TextLayout> layout;
    osk::Ref<TevraEngine::MeshFilter> meshFilter;
    osk::Ref<osk::Array> colours; // Color[], one per vertex of the shown mesh (null after a clear)

    void Ctor();
    TevraEngine::MeshFilter* GetMeshFilter();
    void SetText(osk::String* value);
    osk::String* GetText();
    TevraEngine::Color GetColour();
    // Only a colour that differs is stored and applied.
    void SetColour(TevraEngine::Color value);
    float GetAlpha();
    // Only an alpha that differs (exactly) is stored and applied.
    void SetAlpha(float value);
    void Rebuild();
    void ApplyColour();
    // The centre of the editor's box of a wrapped text: the object's position, moved half the
    // maximum width right for left-aligned text and left for right-aligned text.
    TevraEngine::Vector3 GetEditorBoxCentre();

    // Engine messages.
    void Start();
    void OnDrawGizmos();
};
} // namespace Game
