#pragma once
// Stands in for the loader of persistent objects while `DataBuilder inspect` reads one object
// through the engine: each stored reference becomes an instance ID of its own (negative, never
// one of an object in memory), from which the account gets back the (file, local ID) it came
// from. The loader installed before is put back when the recorder goes.
//
//   StoredReferenceRecorder references;
//   SafeBinaryRead reader(tree, bytes, size, kTransferFileReferences);
//   material->VirtualTransfer(reader);
//   out << references.Describe(material->GetShaderPPtr().GetInstanceID());   // "(1, 3)"
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/BaseClasses/ObjectLoader.h"

class StoredReferenceRecorder : public IObjectLoader
{
public:
    StoredReferenceRecorder();
    ~StoredReferenceRecorder();
    StoredReferenceRecorder(const StoredReferenceRecorder&) = delete;
    StoredReferenceRecorder& operator=(const StoredReferenceRecorder&) = delete;

    Object* LoadMissingObject(int32_t) override { return nullptr; }
    Object* ProduceReferencedObject(int32_t) override { return nullptr; }
    Object* FindPendingObject(int32_t) override { return nullptr; }
    bool IsObjectAvailable(int32_t) override { return false; }
    void MakeObjectNotPersistent(int32_t, int) override {}
    void InstanceIDToFileAndLocalID(int32_t instanceID, int32_t& fileIndex, int64_t& localID) override;
    // A null reference stays 0.
    int32_t FileAndLocalIDToInstanceID(int32_t fileIndex, int64_t localID) override;

    // "(file, local ID)" of a recorded reference, "none" for 0.
    std::string Describe(int32_t instanceID);

private:
    IObjectLoader* m_Previous;
    std::vector<std::pair<int32_t, int64_t>> m_References;
};
