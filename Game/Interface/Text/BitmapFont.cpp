/*
 * Answers what a layout needs to know of a grid font: whether it can be used, whether a character
 * has a cell, and how wide the character is. HasCell and LogError aside, two numberings meet here:
 * the advance entries hold character codes, while GetAdvance takes a cell index counted from the
 * first character. CheckUsable reads the settings afresh on each call, so a font changed in
 * between is judged by its present values.
 */
#include "Game/Interface/Text/BitmapFont.h"
#include <cmath>
#include <cstdio>
#include <string>
#include "Game/Interface/Text/CharAdvance.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
osk::Class* AdvanceListClass()
{
    return osk::GetListClass(CharAdvance::GetClass());
}

bool UsableAdvance(float advance)
{
    return std::isfinite(advance) && advance >= 0.0f;
}

// NaN and infinities are spelled out here so that the message does not depend on how the C library
// prints them; either sign of infinity reads "infinite".
std::string Describe(float value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return "infinite";
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}
} // namespace

void BitmapFont::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    columns = 16;
    rows = 16;
    defaultAdvance = 1.0f;
    firstCharacter = 0;
    advances = osk::NewList(AdvanceListClass());
}

float BitmapFont::GetAdvance(int32_t index)
{
    // With a first character of 32, index 33 looks for code 65. The sum is taken in 64 bits so
    // that it cannot wrap round to another code.
    const int64_t code = static_cast<int64_t>(index) + firstCharacter;
    for (int32_t i = 0; advances != nullptr && i < advances->size; ++i)
    {
        const CharAdvance& entry = *static_cast<CharAdvance*>(osk::ListElementAddress(advances, i));
        if (entry.code == code)
            return entry.advance;
    }
    return defaultAdvance;
}

bool BitmapFont::CheckUsable()
{
    std::string fault;
    if (columns < 1 || rows < 1)
        fault = "its grid has " + std::to_string(columns) + " columns and " + std::to_string(rows) +
                " rows; both must be at least 1";
    else if (!UsableAdvance(defaultAdvance))
        fault = "its default advance is " + Describe(defaultAdvance) + "; advances must be finite and not below 0";
    // The loop runs only while no fault is found, so the error names the first one: the grid, then
    // the default advance, then the entries in list order.
    for (int32_t i = 0; fault.empty() && advances != nullptr && i < advances->size; ++i)
    {
        const CharAdvance& entry = *static_cast<CharAdvance*>(osk::ListElementAddress(advances, i));
        if (!UsableAdvance(entry.advance))
            fault = "the advance of character " + std::to_string(entry.code) + " is " + Describe(entry.advance) +
                    "; advances must be finite and not below 0";
    }
    if (fault.empty())
        return true;
    TevraEngine::Debug::LogError(osk::NewString("BitmapFont \"" + osk::ToUtf8(TevraEngine::Object::get_name(this)) +
                                                "\" is refused: " + fault));
    return false;
}

bool BitmapFont::HasCell(int32_t code)
{
    // A 16 by 16 grid starting at 32 covers codes 32 to 287. The difference and the product are
    // both 64-bit, so extreme settings cannot overflow them.
    const int64_t index = static_cast<int64_t>(code) - firstCharacter;
    return index >= 0 && index < static_cast<int64_t>(columns) * rows;
}

OSK_DEFINE_CLASS(BitmapFont, kGameImageName, kGameNamespace)
{
    OSK_FIELD(columns);
    OSK_FIELD(rows);
    OSK_FIELD(defaultAdvance);
    OSK_FIELD(firstCharacter);
    OSK_FIELD(advances, osk::TypeIs(&AdvanceListClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetAdvance, "index");
    OSK_METHOD(CheckUsable);
    OSK_METHOD(HasCell, "code");
}
} // namespace Game
