#pragma once
// JSON forms of GUI styles. No version member; members in this order:
//   GUIStyle:      "m_Name", "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal",
//                  "m_OnHover", "m_OnActive", "m_OnFocused" (states), "m_Border", "m_Margin",
//                  "m_Padding", "m_Overflow" (offsets), "m_Font", "m_FontSize", "m_FontStyle",
//                  "m_Alignment", "m_WordWrap", "m_RichText", "m_TextClipping",
//                  "m_ImagePosition", "m_ContentOffset", "m_FixedWidth", "m_FixedHeight",
//                  "m_StretchWidth", "m_StretchHeight".
//   GUIStyleState: "m_Background", "m_TextColor".
// The font and background are {"instanceID": n}, the instance ID as it is in memory; a
// reference object without "instanceID" reads as none.
#include <cstdint>
#include "Modules/IMGUI/GUIStyle.h"

template <class T>
struct JSONForm;

// {"instanceID": n} under the type name of the referenced class.
template <const char* kTypeName>
struct JSONInstanceIDReference
{
    int32_t* instanceID;
    static const char* GetTypeString() { return kTypeName; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReading())
        {
            int32_t read = 0;
            transfer.Transfer(read, "instanceID");
            *instanceID = read;
        }
        else
            transfer.Transfer(*instanceID, "instanceID");
    }
};

inline constexpr char kJSONFontReferenceType[] = "PPtr<Font>";
inline constexpr char kJSONTextureReferenceType[] = "PPtr<Texture2D>";

template <>
struct JSONForm<GUIStyleState>
{
    static const char* GetTypeString() { return "GUIStyleState"; }

    template <class TransferFunction>
    static void Transfer(GUIStyleState& data, TransferFunction& transfer)
    {
        JSONInstanceIDReference<kJSONTextureReferenceType> background{&data.m_Background};
        transfer.Transfer(background, "m_Background");
        transfer.Transfer(data.m_TextColor, "m_TextColor");
    }
};

template <>
struct JSONForm<GUIStyle>
{
    static const char* GetTypeString() { return "GUIStyle"; }

    template <class TransferFunction>
    static void Transfer(GUIStyle& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Name, "m_Name");
        transfer.Transfer(data.m_Normal, "m_Normal");
        transfer.Transfer(data.m_Hover, "m_Hover");
        transfer.Transfer(data.m_Active, "m_Active");
        transfer.Transfer(data.m_Focused, "m_Focused");
        transfer.Transfer(data.m_OnNormal, "m_OnNormal");
        transfer.Transfer(data.m_OnHover, "m_OnHover");
        transfer.Transfer(data.m_OnActive, "m_OnActive");
        transfer.Transfer(data.m_OnFocused, "m_OnFocused");
        transfer.Transfer(data.m_Border, "m_Border");
        transfer.Transfer(data.m_Margin, "m_Margin");
        transfer.Transfer(data.m_Padding, "m_Padding");
        transfer.Transfer(data.m_Overflow, "m_Overflow");
        JSONInstanceIDReference<kJSONFontReferenceType> font{&data.m_Font};
        transfer.Transfer(font, "m_Font");
        transfer.Transfer(data.m_FontSize, "m_FontSize");
        transfer.Transfer(data.m_FontStyle, "m_FontStyle");
        transfer.Transfer(data.m_Alignment, "m_Alignment");
        transfer.Transfer(data.m_WordWrap, "m_WordWrap");
        transfer.Transfer(data.m_RichText, "m_RichText");
        transfer.Transfer(data.m_TextClipping, "m_TextClipping");
        transfer.Transfer(data.m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(data.m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(data.m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(data.m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(data.m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(data.m_StretchHeight, "m_StretchHeight");
    }
};
