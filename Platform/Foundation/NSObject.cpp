#include "Platform/Foundation/NSObject.h"

NSObject::~NSObject() = default;

NSObject* NSObject::retain()
{
    m_RetainCount.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void NSObject::release()
{
    // Acquire-release on the drop, so that the thread destroying the object sees every write
    // other holders made before dropping theirs.
    if (m_RetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

uint32_t NSObject::retainCount() const
{
    return m_RetainCount.load(std::memory_order_relaxed);
}
