#pragma once
// The engine's hold on the pool of temporary render textures and GPU buffers. The pool itself
// (RenderBufferManager) lives with the render textures, above the engine's initialisation and
// the player loop; those only open the pool's lifetime, age it each frame, collect it after a
// scene load and clean it up, through this interface.
//
//   InitializeRenderBufferManager();   // engine initialisation: the pool may be made from now on
//   ReleaseUnusedRenderBuffers(15);    // each frame: free entries unused for 15 frames go
//   CleanupRenderBufferManager();      // engine clean-up: the pool is cleaned up and deleted
//
// The pool is made on its first use inside that lifetime (GetRenderBufferManagerPtr). Main thread
// only.
#include <cstdint>

class RenderBufferPool
{
public:
    virtual ~RenderBufferPool() = default;
    // Advances the frame counters, then destroys every free entry released more than frames ago;
    // 0 destroys every free one. Returns how many were destroyed.
    virtual int GarbageCollect(int frames) = 0;
    // Destroys every pooled entry (engine shutdown).
    virtual void Cleanup() = 0;
    // Collections counted for textures and for buffers since the pool was made.
    virtual int32_t GetTextureFrameCounter() const = 0;
    virtual int32_t GetBufferFrameCounter() const = 0;
};

// Opens the pool's lifetime (engine initialisation); false when it is open already.
bool InitializeRenderBufferManager();
// Cleans the pool up and deletes it if it was made, and closes the lifetime; nothing when closed.
void CleanupRenderBufferManager();
// Whether the lifetime is open, so the pool may be made.
bool IsRenderBufferPoolOpen();
// The pool, or null when none has been made.
RenderBufferPool* GetRenderBufferPool();
// The pool's owner hands over the pool it made (allocated with kMemRenderTexture); the clean-up
// deletes it. Refused (false, logged) while the lifetime is closed or a pool is set.
bool SetRenderBufferPool(RenderBufferPool* pool);

// The pool's collection with that age limit; 0 when there is no pool.
int ReleaseUnusedRenderBuffers(int frames);
