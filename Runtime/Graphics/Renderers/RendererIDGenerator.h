#pragma once
// The IDs of renderers that live only for a frame (intermediate renderers): one generator for the
// process, made by the start-up walk before the renderers' manager takes its ID and destroyed
// after it has given the ID back.
#include <cstdint>

uint32_t AllocateRendererID();
// Nothing when the generator does not exist (before start-up, after shutdown).
void FreeRendererID(uint32_t id);
bool IsRendererIDGeneratorCreated();
