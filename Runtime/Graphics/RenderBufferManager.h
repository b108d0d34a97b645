#pragma once
// The pool of temporary render textures and GPU buffers: entries taken for a few frames, given
// back, and destroyed once they stay unused for too long. One manager per process, made by the
// engine's initialisation and destroyed by its clean-up.
//
//   ReleaseUnusedRenderBuffers(15);            // each frame: entries unused for 15 frames go
//   GetRenderBufferManagerPtr()->GarbageCollect(0);   // after a scene load: every free entry goes
//
// This build has no render textures or GPU buffers yet, so nothing is ever pooled: collection
// only counts its frames and destroys nothing. The texture subsystem's manager takes its place,
// with the same entry points. Main thread only.
#include <cstdint>

class MemoryPool;

class RenderBufferManager
{
public:
    // The entry pools "RenderBufferManager::Textures::TextureEntry" (label Texture) and
    // "RenderBufferManager::Buffers::BufferEntry" (label GfxDevice).
    RenderBufferManager();
    ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // Advances the texture and buffer frame counters, then destroys every free entry released
    // more than frames ago (or with a release stamp ahead of the counter); 0 destroys every free
    // entry. Returns how many entries were destroyed.
    int GarbageCollect(int frames);
    // Destroys every pooled texture and buffer, free or in use (engine shutdown).
    void Cleanup();

    // Frames counted by GarbageCollect since the manager was made.
    int32_t GetTextureFrameCounter() const { return m_TextureFrame; }
    int32_t GetBufferFrameCounter() const { return m_BufferFrame; }
    // Entries currently pooled (free and in use).
    int GetTextureEntryCount() const;
    int GetBufferEntryCount() const;

private:
    MemoryPool* m_TextureEntries;
    MemoryPool* m_BufferEntries;
    int32_t m_TextureFrame = 0;
    int32_t m_BufferFrame = 0;
};

// Makes the process's manager (engine initialisation); false when one exists already.
bool InitializeRenderBufferManager();
// Cleans the manager up and destroys it (engine clean-up); nothing when there is none.
void CleanupRenderBufferManager();
// The manager, or null outside the engine's lifetime.
RenderBufferManager* GetRenderBufferManagerPtr();

// The manager's collection with that age limit; 0 when there is no manager.
int ReleaseUnusedRenderBuffers(int frames);
