#pragma once
// Game.IProductSource: what a structure-buying bot module asks for the products its side may
// build: a list of product ids (List<int>) in the order the side wants them.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct IProductSource : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::ListObject* GetProducts();

    // The source's list, null for no source or no list; and the id at an index of such a list.
    static osk::ListObject* ProductsOf(IProductSource* source);
    static int32_t ProductAt(osk::ListObject* products, int32_t index);
    static int32_t CountOf(osk::ListObject* products);
};
} // namespace Game
