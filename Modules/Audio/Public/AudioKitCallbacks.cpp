/*
 * Adapts the engine's allocator and file layer to the callback signatures of the audio kit, and
 * gives it a constant roll-off. An opened file travels through the kit as an opaque handle: open
 * allocates a File, read and seek cast the handle back, and close deletes it. Failures are
 * reported as kit result codes.
 */
#include "Modules/Audio/Public/AudioKitCallbacks.h"
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/File.h"

namespace
{
// Sample data and everything else of the kit are counted apart.
MemLabelId KitLabel(FMOD_MEMORY_TYPE type)
{
    return type == 4 ? kMemAudioData : kMemAudio;
}
} // namespace

void* AudioKitAlloc(unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    return TEVRA_MALLOC_NULL(KitLabel(type), size);
}

void* AudioKitRealloc(void* pointer, unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    return TEVRA_REALLOC(KitLabel(type), pointer, size);
}

void AudioKitFree(void* pointer, FMOD_MEMORY_TYPE type, const char*)
{
    // The label is worked out from type again, so it matches the one used for allocating only if
    // the kit passes the same type.
    if (pointer != nullptr)
        TEVRA_FREE(KitLabel(type), pointer);
}

FMOD_RESULT AudioKitFileOpen(const char* name, int, unsigned int* filesize, void** handle, void**)
{
    if (name == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    File* file = new (std::nothrow) File();
    if (file == nullptr)
        return FMOD_ERR_MEMORY;
    if (!file->Open(core::string(name), kFileOpenRead))
    {
        delete file;
        return FMOD_ERR_FILE_NOTFOUND;
    }
    const uint64_t length = file->GetFileLength();
    // Lengths beyond 32 bits are capped instead of cut: 5368709120 bytes would otherwise be
    // reported as 1073741824.
    if (filesize != nullptr)
        *filesize = length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(length);
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT AudioKitFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_FILE_BAD;
    File* file = static_cast<File*>(handle);
    const bool closed = file->Close();
    // Deleted even when closing failed, so the handle is dead after this call either way.
    delete file;
    return closed ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

FMOD_RESULT AudioKitFileRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    File* file = static_cast<File*>(handle);
    const size_t got = file->Read(buffer, sizebytes);
    if (bytesread != nullptr)
        *bytesread = static_cast<unsigned int>(got);
    // A short read still delivers its bytes: 1000 of 4096 gives bytesread 1000 together with the
    // end-of-file code.
    return got < sizebytes ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT AudioKitFileSeek(void* handle, unsigned int pos, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    return static_cast<File*>(handle)->Seek(static_cast<int64_t>(pos), kFileOriginBegin) ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

float AudioKitRolloff(FMOD::Channel*, float)
{
    return 1.0f;
}
