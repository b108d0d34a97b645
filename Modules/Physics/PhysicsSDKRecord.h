#pragma once
// The physics kit's objects and the engine's adapters for them, in one record created on first
// use (physics label) and destroyed when the process exits. Module start-up fills the kit
// pointers and shutdown clears them; everything else reads them through the accessors.
//
//   physx::PxPhysics* physics = GetKitPhysics();   // null while the module is down
#include "Modules/Physics/ErrorStream.h"
#include "Modules/Physics/NovodexAllocator.h"
#include "Modules/Physics/PhysxJobDispatcher.h"

namespace physx
{
class PxCooking;
class PxFoundation;
class PxPhysics;
class PxPvd;
class PxPvdTransport;
} // namespace physx

struct PhysicsSDKRecord
{
    PhysxJobDispatcher dispatcher;
    ErrorStream errorStream;
    NovodexAllocator allocator;
    physx::PxFoundation* foundation = nullptr;
    physx::PxPhysics* physics = nullptr;
    physx::PxCooking* cooking = nullptr;
    physx::PxPvdTransport* debuggerTransport = nullptr; // null while not connected
    physx::PxPvd* debugger = nullptr;                   // null: the kit has no debugger support
};

PhysicsSDKRecord& GetPhysicsSDKRecord();
physx::PxPhysics* GetKitPhysics();
physx::PxCooking* GetKitCooking();

// The visual debugger's host: the loopback address, or a text beginning with "file:" (any
// case) that names a file to record to.
const char* GetVisualDebuggerHost();
// Connects the kit's visual debugger to the default physics scene when the kit has one, the
// session is interactive and no transport exists yet. Called once by module start-up.
void ConnectVisualDebugger();
void DisconnectVisualDebugger();
// Whether the host text selects the file transport.
bool IsVisualDebuggerFileHost(const char* host);
