#pragma once
// Game.BuildCategory: one tab of the build menu: the product ids of its slots, in slot order.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct BuildCategory : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::Array> productIds; // int[]

    void Ctor();
    // The id of slot index; false when the slot has no product.
    bool TryGetProduct(int32_t index, int32_t& productId);
    int32_t GetCount();
};
} // namespace Game
