#pragma once
// The engine-side value of a script GUIStyle: how the immediate-mode GUI draws one kind of
// control. Only the value itself lives here (its stored and JSON forms need it); the GUI that
// draws with it is not part of this build.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

// One state of a style (normal, hovered, ...): its background texture and text colour.
struct GUIStyleState
{
    int32_t m_Background = 0; // instance ID of a Texture2D, 0 for none
    ColorRGBAf m_TextColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
};

struct GUIStyle
{
    core::string m_Name;
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffsetValue m_Border;
    RectOffsetValue m_Margin;
    RectOffsetValue m_Padding;
    RectOffsetValue m_Overflow;
    int32_t m_Font = 0; // instance ID of a Font, 0 for none
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset = Vector2f(0.0f, 0.0f);
    // Copied with the style, never stored.
    Vector2f m_ClipOffset = Vector2f(0.0f, 0.0f);
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;
};
