#pragma once
// The small textures the engine makes in memory at start-up from code: neutral colours (white,
// black, red, grey, a flat normal map), the default texture of each dimension that texture
// properties show when nothing is assigned, light lookup tables (distance attenuation, halo
// falloff, a specular lobe table), a rotation-noise tile and ordered-dither masks. They are
// hidden engine objects, never saved, reached through the getters below and the built-in
// texture properties ("white", "bump", ...).
//
//   GenerateBuiltinTextures();                        // from the render settings' class set-up
//   Texture2D* white = GetWhiteTexture();             // null before generation
//
// Main thread only; the getters read the module's state without locks.
#include <cstdint>
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"

class Texture;
class Texture2D;
class Cubemap;

// Builds every texture, assigns the built-in texture properties and registers the defaults with
// the shader system. A second call forgets the first set (its objects stay alive) and builds a
// fresh one.
void GenerateBuiltinTextures();
// Forgets the textures, the default table and the default records; the textures stay engine
// objects until the object model destroys them.
void ClearBuiltinTextures();
bool AreBuiltinTexturesGenerated();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Cubemap* GetBlackCubeTexture();
// Valid after generation only.
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();

// The default texture of a dimension (0 none, 1 any, 2 2D, 3 3D, 4 cube, 5 2D array, 6 cube
// array); 0 when the device cannot make that kind, and for other values.
TextureID GetDefaultTextureIDForDimension(int dimension);
Texture* GetDefaultTextureObjectForDimension(int dimension);
// The default texture property record of a dimension; with multisampled, the multisampled 2D
// array record for dimension 5 and the multisampled 2D record for any other.
const ShaderTextureValue& GetDefaultTextureForDimension(int dimension, bool multisampled);

// The rotation tile's noise continues from generation to generation; this restarts it from a
// seed (the program starts from seed 0).
void SetBuiltinTextureNoiseSeed(uint32_t seed);

// The number of built-in texture properties generation assigns, and the texture behind each
// (null for a kind the device cannot make).
inline constexpr int kGeneratedTexturePropertyCount = 24;
Texture* GetBuiltinTexturePropertyTexture(int index);
