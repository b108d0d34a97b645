#pragma once
// Player photos as the script textures Game Center hands to scripts: a blank 76 x 76 texture
// where no photo came, else the photo (PNG bytes) loaded into a texture of its own size.
// Main thread or a thread attached to the scripting domain (the textures' script objects).
#include <cstdint>
#include <vector>
#include "Runtime/Scripting/ScriptingTypes.h"

struct GKError;

// A new texture of 76 x 76 pixels whose pixels are not written; its script object.
ScriptingObjectPtr NewBlankPlayerImage();
// The texture of a finished photo load: the blank image when no photo came, else a new texture
// holding the photo (the error picture when its bytes do not decode).
ScriptingObjectPtr PlayerPhotoToTexture(const std::vector<uint8_t>* png, const GKError* error);
