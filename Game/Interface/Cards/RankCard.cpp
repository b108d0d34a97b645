/*
 * Forwards a number and a texture to the card's label and image and keeps no copy, so each part
 * can be absent without affecting the other.
 */
#include "Game/Interface/Cards/RankCard.h"
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void RankCard::SetNumber(int32_t number)
{
    // Plain digits without grouping: 1500 gives "1500", and -5 keeps its sign.
    if (TevraEngine::Object::op_Inequality(numberLabel, nullptr))
        numberLabel->SetText(osk::NewString(std::to_string(number)));
}

void RankCard::SetImage(TevraEngine::Texture* texture)
{
    if (TevraEngine::Object::op_Inequality(image, nullptr))
        image->SetTexture(texture);
}

OSK_DEFINE_CLASS(RankCard, kGameImageName, kGameNamespace)
{
    OSK_FIELD(numberLabel);
    OSK_FIELD(image);
    OSK_METHOD(SetNumber, "number");
    OSK_METHOD(SetImage, "texture");
}
} // namespace Game
