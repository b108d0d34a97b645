#include "Runtime/Serialize/CacheReaderBase.h"

CacheReaderBase::~CacheReaderBase() = default;
