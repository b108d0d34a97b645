/*
 * Takes mesh IDs from one file-wide generator, cutting each to its low 24 bits.
 */
#include "Runtime/Graphics/Mesh/MeshIDGenerator.h"
#include "Runtime/Utilities/IDGenerator.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<IDGenerator, true> s_MeshIDGenerator(kMemResource, 16, "Rendering", "MeshIDGenerator");
} // namespace

uint32_t AllocateMeshID()
{
    return s_MeshIDGenerator->Allocate() & 0xFFFFFFu;
}

void FreeMeshID(uint32_t id)
{
    // With no generator yet, the call does nothing.
    if (IDGenerator* generator = s_MeshIDGenerator.GetIfCreated())
        generator->Free(id);
}
