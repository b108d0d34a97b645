#pragma once
// What objects ask of the loader of persistent objects: loading an object by instance ID when the
// object table has none, the objects read on the loading thread but not registered yet, and the
// translation between instance IDs and (file index, local identifier). The persistent manager
// installs itself here when it becomes the engine's manager; until then (and in tools without
// one) persistent references resolve to nothing.
//
//   if (IObjectLoader* loader = GetObjectLoader())
//       object = loader->LoadMissingObject(instanceID);
#include <cstdint>

class Object;

class IObjectLoader
{
public:
    // The object with this ID, read from its file. Called once the object table has been
    // searched and had no object with the ID; null when no file holds it.
    virtual Object* LoadMissingObject(int32_t instanceID) = 0;
    // For references met while another object is read: the object in memory, else one waiting to
    // be registered, else produced without being read (it is read later in the same load).
    virtual Object* ProduceReferencedObject(int32_t instanceID) = 0;
    // An object the loading thread read completely and did not register yet; null when none.
    virtual Object* FindPendingObject(int32_t instanceID) = 0;
    // Whether a file holds an object with this ID, loaded or not.
    virtual bool IsObjectAvailable(int32_t instanceID) = 0;
    // Forgets that the object with this ID came from a file; mode 1 also keeps it from loading
    // again from its file while the file stays open.
    virtual void MakeObjectNotPersistent(int32_t instanceID, int mode) = 0;
    // The (file index, local ID) the ID stands for; (0, 0) when the ID is not known.
    virtual void InstanceIDToFileAndLocalID(int32_t instanceID, int32_t& fileIndex, int64_t& localID) = 0;
    // A reference stored in the file being read (local file ID, local ID) as an instance ID.
    virtual int32_t FileAndLocalIDToInstanceID(int32_t fileIndex, int64_t localID) = 0;

protected:
    ~IObjectLoader() = default;
};

// The installed loader; null when none is.
IObjectLoader* GetObjectLoader();
// Installs the loader (null removes it). At start-up and shutdown, on the main thread.
void SetObjectLoader(IObjectLoader* loader);
