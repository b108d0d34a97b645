/*
 * Drops a reference; the call that takes the count from 1 to 0 deletes the handler.
 */
#include "Modules/TevraWebRequest/Public/UploadHandler.h"
#include "Runtime/Allocator/MemoryMacros.h"

void UploadHandler::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TEVRA_DELETE(this, kMemWebRequest);
}
