#pragma once
// How a text reader takes an object reference's two fields. With file references on they name
// an object in a loaded file and are turned into its instance ID (0 without a persistent
// manager); otherwise "m_FileID" holds the instance ID itself and "m_PathID" is read and dropped.
#include <cstdint>
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFlags.h"

template <class TextReader>
void ReadObjectReferenceFields(TextReader& reader, uint32_t transferFlags, int32_t& instanceID)
{
    if ((transferFlags & kTransferFileReferences) == 0)
    {
        int64_t discarded = 0;
        reader.Transfer(instanceID, "m_FileID");
        reader.Transfer(discarded, "m_PathID");
        return;
    }
    int32_t fileIndex = 0;
    int64_t localID = 0;
    reader.Transfer(fileIndex, "m_FileID");
    reader.Transfer(localID, "m_PathID");
    PersistentManager* manager = GetPersistentManagerPtr();
    instanceID = manager != nullptr ? manager->FileAndLocalIDToInstanceID(fileIndex, localID) : 0;
}
