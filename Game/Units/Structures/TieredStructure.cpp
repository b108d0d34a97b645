/*
 * Adds a group number to research structures and compares two of them by group and product id.
 */
#include "Game/Units/Structures/TieredStructure.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void TieredStructure::Ctor()
{
    ResearchStructure::Ctor();
    // Tiered structures left at this default all share group 0.
    tierGroup = 0;
}

TieredStructure* TieredStructure::From(TevraEngine::Object* structure)
{
    if (!TevraEngine::Object::op_Implicit(structure))
        return nullptr;
    return static_cast<TieredStructure*>(osk::IsInstance(structure, GetClass()));
}

// The comparison is strict: in one group, id 5 supersedes id 3, but equal ids never supersede each
// other.
bool TieredStructure::IsSupersededBy(TevraEngine::Object* other)
{
    TieredStructure* tier = From(other);
    return tier != nullptr && tier->tierGroup == tierGroup && tier->productId > productId;
}

OSK_DEFINE_CLASS(TieredStructure, kGameImageName, kGameNamespace)
{
    OSK_FIELD(tierGroup);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(From, "structure");
    OSK_METHOD(IsSupersededBy, "other");
}
} // namespace Game
