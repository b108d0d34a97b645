/*
 * Answers each request for a debugger or a transport with null, whatever the arguments.
 */
#include "Platform/PhysicsKit/PxPvd.h"

namespace physx
{
PxPvd* PxCreatePvd(PxFoundation&)
{
    return nullptr;
}

PxPvdTransport* PxDefaultPvdSocketTransportCreate(const char*, int, unsigned int)
{
    return nullptr;
}

PxPvdTransport* PxDefaultPvdFileTransportCreate(const char*)
{
    return nullptr;
}
} // namespace physx
