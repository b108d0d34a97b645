/*
 * Registers an interface with one abstract list getter and gives its callers static helpers that
 * tolerate a missing source or list.
 */
#include "Game/Battle/Bots/IProductSource.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
osk::ListObject* IProductSource::ProductsOf(IProductSource* source)
{
    return source != nullptr ? osk::CallVirtual<&IProductSource::GetProducts>(source) : nullptr;
}

// Does no range check itself; callers keep the index below CountOf.
int32_t IProductSource::ProductAt(osk::ListObject* products, int32_t index)
{
    return *static_cast<int32_t*>(osk::ListElementAddress(products, index));
}

int32_t IProductSource::CountOf(osk::ListObject* products)
{
    return products != nullptr ? products->size : 0;
}

OSK_DEFINE_CLASS(IProductSource, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(GetProducts);
}
} // namespace Game
