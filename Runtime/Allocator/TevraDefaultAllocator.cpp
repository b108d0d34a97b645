#include "Runtime/Allocator/TevraDefaultAllocatorImpl.h"

template class TevraDefaultAllocator<LowLevelAllocator>;
