#include "Runtime/Shaders/SharedPropertySheet.h"
#include "Runtime/Allocator/MemoryMacros.h"

SharedPropertySheet* SharedPropertySheet::Create(MemLabelId label)
{
    return TEVRA_NEW(SharedPropertySheet, label)(label);
}

void SharedPropertySheet::Release() const
{
    // The last owner sees every other owner's use of the sheet before it destroys it.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemLabelId label = m_Label;
    // Destroyed through the base, whose destructor is virtual and public.
    TEVRA_DELETE(static_cast<ShaderPropertySheet*>(const_cast<SharedPropertySheet*>(this)), label);
}
