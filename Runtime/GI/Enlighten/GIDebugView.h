#pragma once
// The GI debug view: one selected renderer with a wire box around it and one of its system's GI
// textures on screen, optionally cycling through the scene mapping's renderers. The texture is
// built for the system (EnlightenRuntimeTextureJob) and kept until its kind, its system or what
// it shows changes. Nothing in the engine selects a renderer: tools and tests set the fields.
// Made with the GI runtime; main thread.
#include <cstdint>
#include "Runtime/Utilities/Hash128.h"

class EnlightenRuntimeTextureJob;

struct GIDebugView
{
    int32_t rendererInstanceID = 0;
    int32_t kind = 3;
    Hash128 system; // the renderer's system's kit GUID
    Hash128 cachedKey;
    EnlightenRuntimeTextureJob* cachedJob = nullptr;
    // The filter mode the texture is drawn with (its own is restored afterwards).
    int32_t pinnedFilterMode = 0;
    bool autoCycle = false;
    bool paused = false;
    int32_t currentEntry = 0;
    float interval = 2.0f;
    double nextSwitchTime = 0.0;
    // How much of the screen the texture view takes (0 or less: the texture's own size).
    float exposure = 1.0f;
};

bool HasGIDebugView();
GIDebugView* GetGIDebugView();
void CreateGIDebugView();
void DestroyGIDebugView();

// What the view's texture shows: the kind and the system, and for kinds that change with the
// runtime's work the counter of that work (albedo passes for albedo and emission, uploads for
// the outputs and the input lighting).
Hash128 ComputeGIDebugViewKey(int32_t kind, const Hash128& system, int32_t albedoPasses, int32_t uploads);

// After a camera rendered: cycles to the next renderer when due, rebuilds the texture when its
// key changed and draws the selected renderer's box and texture for the screen.
void DrawGIDebugView();
