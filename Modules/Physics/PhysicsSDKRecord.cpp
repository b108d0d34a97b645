/*
 * Keeps the physics kit's shared objects in one lazily made record and manages the visual debugger
 * link stored there. The transport pointer doubles as the connection state: while it is set,
 * ConnectVisualDebugger returns early, and DisconnectVisualDebugger clears it so that a later
 * connect can go through.
 */
#include "Modules/Physics/PhysicsSDKRecord.h"
#include <strings.h>
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Platform/PhysicsKit/PxPvd.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<PhysicsSDKRecord> s_Record(kMemPhysics, 16, "Physics", "PhysicsSDKRecord");

constexpr const char* kDebuggerHost = "127.0.0.1";
constexpr int kDebuggerPort = 5425;
constexpr unsigned int kDebuggerTimeoutMilliseconds = 10;
constexpr uint32_t kDebuggerAllInstrumentation = 7;
} // namespace

PhysicsSDKRecord& GetPhysicsSDKRecord()
{
    return *s_Record;
}

physx::PxPhysics* GetKitPhysics()
{
    return GetPhysicsSDKRecord().physics;
}

physx::PxCooking* GetKitCooking()
{
    return GetPhysicsSDKRecord().cooking;
}

const char* GetVisualDebuggerHost()
{
    return kDebuggerHost;
}

bool IsVisualDebuggerFileHost(const char* host)
{
    // The five compared characters include the colon: "FILE:run" matches, while "file" ends too
    // soon and does not.
    return host != nullptr && strncasecmp(host, "file:", 5) == 0;
}

void ConnectVisualDebugger()
{
    PhysicsScene* scene = GetPhysicsScene(GetDefaultPhysicsSceneHandle());
    if (scene == nullptr || scene->kitScene == nullptr)
        return;
    physx::PxPvdSceneClient* client = scene->kitScene->getScenePvdClient();
    PhysicsSDKRecord& record = GetPhysicsSDKRecord();
    // The scene client is required up front because the flags below are set on it.
    if (client == nullptr || record.debuggerTransport != nullptr || !IsInteractiveSession())
        return;
    // No transport exists at this point, so this only ends a session the debugger itself may still
    // hold.
    DisconnectVisualDebugger();
    const char* host = GetVisualDebuggerHost();
    record.debuggerTransport =
        IsVisualDebuggerFileHost(host)
            ? physx::PxDefaultPvdFileTransportCreate(host)
            : physx::PxDefaultPvdSocketTransportCreate(host, kDebuggerPort, kDebuggerTimeoutMilliseconds);
    if (record.debuggerTransport == nullptr)
        return;
    if (record.debugger != nullptr)
    {
        record.debugger->connect(*record.debuggerTransport, kDebuggerAllInstrumentation);
        client->setScenePvdFlag(1, true);
        client->setScenePvdFlag(2, true);
        client->setScenePvdFlag(4, true);
    }
}

void DisconnectVisualDebugger()
{
    PhysicsSDKRecord& record = GetPhysicsSDKRecord();
    // The debugger lets go of the transport before it is released; the other order would leave a
    // connected debugger using a released object.
    if (record.debugger != nullptr)
        record.debugger->disconnect();
    if (record.debuggerTransport != nullptr)
    {
        record.debuggerTransport->release();
        record.debuggerTransport = nullptr;
    }
}
