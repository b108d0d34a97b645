/*
 * Delays the deletion of instance data buffers until the device's phase 0 callback, and tracks
 * which renderers hold one. A retired buffer waits in one list while the other names the current
 * owners. Both lists live as long as the watch on one device: the first retire or note with a
 * device present starts it, and device cleanup drains and deletes them.
 */
#include "Modules/ParticleSystem/ParticleInstanceDataRetirement.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ComputeBuffer.h"

namespace
{
dynamic_array<ComputeBuffer*>* s_Retired = nullptr;
dynamic_array<ParticleSystemRenderer*>* s_Owners = nullptr;
GfxDevice* s_CallbackDevice = nullptr;

void ReleaseRetired()
{
    if (s_Retired == nullptr)
        return;
    for (ComputeBuffer* buffer : *s_Retired)
        TEVRA_DELETE(buffer, kMemParticles);
    s_Retired->clear();
}

// Phase 0, on the engine's thread, after the frame's geometry job slots were ended: no upload
// writes a retired buffer any more, and the frame's nodes have been drawn.
void OnFrame(GfxDevice*, int phase)
{
    if (phase == 0)
        ReleaseRetired();
}

// Jobs are synced first, so none still writes a buffer about to be deleted. The loop ends only
// because each owner takes itself off the list through NoteParticleInstanceDataOwner(renderer,
// false).
void OnDeviceCleanup()
{
    ParticleGeometryJob::SyncAll();
    // The owners' buffers are this device's: each owner gives its buffer up (into the retired).
    while (s_Owners != nullptr && !s_Owners->empty())
        s_Owners->back()->ReleaseInstanceDataBuffer();
    ReleaseRetired();
    if (s_CallbackDevice != nullptr)
        s_CallbackDevice->UnregisterDeviceCallback(&OnFrame);
    s_CallbackDevice = nullptr;
    RemoveGfxDeviceCleanupCallback(&OnDeviceCleanup);
    TEVRA_DELETE(s_Retired, kMemParticles);
    s_Retired = nullptr;
    TEVRA_DELETE(s_Owners, kMemParticles);
    s_Owners = nullptr;
}

void WatchDevice()
{
    GfxDevice& device = GetGfxDevice();
    if (s_CallbackDevice == &device)
        return;
    // A watch on another device is wound up first, as the lists are about to be made anew.
    if (s_CallbackDevice != nullptr)
        OnDeviceCleanup();
    s_Retired = TEVRA_NEW(dynamic_array<ComputeBuffer*>, kMemParticles)(kMemParticles);
    s_Owners = TEVRA_NEW(dynamic_array<ParticleSystemRenderer*>, kMemParticles)(kMemParticles);
    device.RegisterDeviceCallback(&OnFrame);
    AddGfxDeviceCleanupCallback(&OnDeviceCleanup);
    s_CallbackDevice = &device;
}
} // namespace

void RetireParticleInstanceDataBuffer(ComputeBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // With no device there is no frame callback to wait for, so the buffer is deleted at once.
    if (!IsGfxDevice())
    {
        TEVRA_DELETE(buffer, kMemParticles);
        return;
    }
    WatchDevice();
    s_Retired->push_back(buffer);
}

void NoteParticleInstanceDataOwner(ParticleSystemRenderer* renderer, bool holds)
{
    if (holds)
    {
        if (!IsGfxDevice())
            return;
        WatchDevice();
        s_Owners->push_back(renderer);
        return;
    }
    if (s_Owners == nullptr)
        return;
    // Order does not matter, so the last entry fills the gap: removing A from A, B, C leaves C, B.
    // One call removes one entry, so each true call needs its own false call. An unlisted renderer
    // changes nothing.
    for (size_t i = 0; i < s_Owners->size(); ++i)
        if ((*s_Owners)[i] == renderer)
        {
            (*s_Owners)[i] = s_Owners->back();
            s_Owners->pop_back();
            return;
        }
}

int GetRetiredParticleInstanceDataBufferCount()
{
    return s_Retired != nullptr ? int(s_Retired->size()) : 0;
}
