/*
 * Holds the handlers' destructor and the shared answer for transfers that cannot start.
 */
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"

FileAccessorHandler::~FileAccessorHandler() = default;

bool NothingTransferred(uint64_t* count)
{
    if (count != nullptr)
        *count = 0;
    return false;
}
