#pragma once
// What the writer of one file tells BinaryWrite about the objects its references name: the
// (file ID, path ID) pair that each instance ID is stored as in that file. Installed on a
// BinaryWrite, it is asked instead of the persistent manager.
//
//   struct Map : IFileReferenceMap { ... };
//   BinaryWrite write(kTransferFileReferences);
//   write.SetFileReferenceMap(&map);
#include <cstdint>

class IFileReferenceMap
{
public:
    virtual ~IFileReferenceMap() = default;
    // The stored pair for the instance ID; (0, 0), the null reference, for one the file does
    // not know.
    virtual void InstanceIDToFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) = 0;
};
