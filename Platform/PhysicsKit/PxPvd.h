#pragma once
// The kit's visual debugger. This kit has no debugger support: PxCreatePvd answers null, scenes
// have no debugger client and no transport can be made, so a host that asks finds none and
// goes on without it.
#include <cstdint>

namespace physx
{
class PxFoundation;

class PxPvdTransport
{
public:
    virtual ~PxPvdTransport() {}
    virtual void release() = 0;
};

class PxPvd
{
public:
    virtual ~PxPvd() {}
    virtual bool connect(PxPvdTransport& transport, uint32_t flags) = 0;
    virtual void disconnect() = 0;
    virtual void release() = 0;
};

class PxPvdSceneClient
{
public:
    virtual ~PxPvdSceneClient() {}
    virtual void setScenePvdFlag(uint32_t flag, bool value) = 0;
};

PxPvd* PxCreatePvd(PxFoundation& foundation);
PxPvdTransport* PxDefaultPvdSocketTransportCreate(const char* host, int port, unsigned int timeoutMilliseconds);
PxPvdTransport* PxDefaultPvdFileTransportCreate(const char* fileName);
} // namespace physx
