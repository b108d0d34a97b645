#pragma once
// IManagedObjectHost: what loading asks of objects that host a script (the classes carrying the
// IManagedObjectHost attribute), answered by the scripting host, which installs it when its
// classes register. Nothing here loads an object: loading runs with its locks held.
//
//   if (const IManagedObjectHost* host = GetManagedObjectHostInterface(object.GetType()))
//       host->SetupScript(object, scriptInstanceID, scriptInMemory);
#include <cstdint>
#include "Runtime/Core/CoreString.h"

class Object;
struct TypeRecord;

class IManagedObjectHost
{
public:
    // Whether objects of the class are script assets (the objects that name script classes).
    virtual bool IsScriptType(const TypeRecord* type) const = 0;
    // Gives a produced host, before its data are read, the script asset of that instance ID: the
    // host keeps the ID and, when the asset is in memory and names a class, an instance of it.
    virtual void SetupScript(Object& host, int32_t scriptInstanceID, Object* script) const = 0;
    // The full class name of the host's script when its script asset is in memory; empty when it
    // is not, or when the host has none.
    virtual core::string GetLoadedScriptClassName(const Object& host) const = 0;
    // The instance ID of the host's script asset; 0 when it has none.
    virtual int32_t GetScriptInstanceID(const Object& host) const = 0;
    // Whether the host's script object stands alone (a scriptable object, attached to no game
    // object): a scene holding one owns it like its game objects.
    virtual bool IsStandAloneScriptObject(const Object& host) const = 0;

protected:
    ~IManagedObjectHost() = default;
};

// The interface of a class that hosts scripts; null for other classes and while no scripting
// host has installed one.
const IManagedObjectHost* GetManagedObjectHostInterface(const TypeRecord* type);
// Installs the interface (null removes it).
void SetManagedObjectHostInterface(const IManagedObjectHost* host);
