#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"

FileAccessorHandler::~FileAccessorHandler() = default;
