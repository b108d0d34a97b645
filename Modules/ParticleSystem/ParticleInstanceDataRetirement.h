#pragma once
// Instance-data buffers a particle renderer stops using (it needs a larger one, or it goes away)
// may still be read by render nodes of the frame and written by the upload of an instanced job
// whose slot has not ended: they are released once the frame's geometry jobs have ended (the
// device's frame callback), or when the device goes. The renderers holding a buffer are known
// too: a device that goes takes their buffers back first (the next device makes new ones). Main
// thread only.
//
//   NoteParticleInstanceDataOwner(renderer, true);     // it made a buffer
//   RetireParticleInstanceDataBuffer(old);
class ComputeBuffer;
class ParticleSystemRenderer;

void RetireParticleInstanceDataBuffer(ComputeBuffer* buffer);
// A renderer starts (holds true) or stops holding an instance-data buffer.
void NoteParticleInstanceDataOwner(ParticleSystemRenderer* renderer, bool holds);
// Buffers retired and not yet released (for tests).
int GetRetiredParticleInstanceDataBufferCount();
