#pragma once
// The battle field's ground picture as a 2D texture for the render benchmark, whose source sees
// the OpenGL ES device's headers and so not the texture classes.
#include <cstdint>
#include <string>

class Texture;

// The PNG file loaded into a bilinear, repeating texture (uploaded); null when it cannot be read.
Texture* LoadBattleGroundTextureBench(const std::string& path);
void DestroyBattleGroundTextureBench(Texture* texture);
// The texture's device ID.
uint32_t BattleGroundTextureIDBench(const Texture* texture);
