/*
 * Holds the interface's one out-of-line member, its virtual destructor.
 */
#include "Runtime/VirtualFileSystem/IFile.h"

IFile::~IFile() = default;
