/*
 * Frees the block on destruction only when owned and non-null.
 */
#include "Runtime/Utilities/OwnedBlock.h"
#include "Runtime/Allocator/MemoryMacros.h"

OwnedBlock::~OwnedBlock()
{
    if (owns && block != nullptr)
        FreeWithLabel(block, label);
}
