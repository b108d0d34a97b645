#pragma once
// What the engine gives the audio kit: its memory (16-byte aligned, labelled), its files
// (through the engine's file layer, names resolved through the virtual file system) and the 3D
// roll-off (1 at every distance: sources attenuate themselves). Called on the kit's threads.
#include "Platform/AudioKit/fmod.h"

void* AudioKitAlloc(unsigned int size, FMOD_MEMORY_TYPE type, const char* source);
void* AudioKitRealloc(void* pointer, unsigned int size, FMOD_MEMORY_TYPE type, const char* source);
void AudioKitFree(void* pointer, FMOD_MEMORY_TYPE type, const char* source);

FMOD_RESULT AudioKitFileOpen(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
FMOD_RESULT AudioKitFileClose(void* handle, void* userdata);
FMOD_RESULT AudioKitFileRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata);
FMOD_RESULT AudioKitFileSeek(void* handle, unsigned int pos, void* userdata);

float AudioKitRolloff(FMOD::Channel* channel, float distance);
