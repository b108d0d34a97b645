#pragma once
// The host interfaces through which the kit allocates memory and reports errors, and its error
// codes. The kit never allocates or prints by itself: every block and every report goes through
// the callbacks given to the foundation.

namespace physx
{
struct PxErrorCode
{
    enum Enum : int
    {
        eNO_ERROR = 0,
        eDEBUG_INFO = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERF_WARNING = 128,
        eMASK_ALL = -1,
    };
};

class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() {}
    // A block of `size` bytes aligned to 16; never null (the host stops on failure).
    virtual void* allocate(unsigned long size, const char* typeName, const char* fileName, int line) = 0;
    virtual void deallocate(void* pointer) = 0;
};

class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() {}
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};
} // namespace physx
