/*
 * Holds the product ids of one category and gives bounds-checked access by slot.
 */
#include "Game/Interface/Cards/BuildCategory.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
namespace
{
osk::Class* IdArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().int32, 1);
}
} // namespace

void BuildCategory::Ctor()
{
}

bool BuildCategory::TryGetProduct(int32_t index, int32_t& productId)
{
    // GetCount is 0 for a null array, so this test also guards the read below. On false, productId
    // is left untouched.
    if (index < 0 || index >= GetCount())
        return false;
    productId = osk::ArrayElements<int32_t>(productIds)[index];
    return true;
}

int32_t BuildCategory::GetCount()
{
    return productIds != nullptr ? static_cast<int32_t>(productIds->length) : 0;
}

OSK_DEFINE_CLASS(BuildCategory, kGameImageName, kGameNamespace)
{
    d.Serializable();
    // Serialized, so the ids come from stored data.
    OSK_FIELD(productIds, osk::TypeIs(&IdArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetCount);
}
} // namespace Game
