#pragma once
// Hands the generated textures to the shader system: the built-in texture properties of the
// device's built-in values, and the default texture of each dimension.

// Assigns built-in texture records 0..23 on the device (nothing without one) and registers the
// seven default textures.
void RegisterGeneratedTexturesWithShaders();
// Registers no default textures any more.
void UnregisterGeneratedTexturesFromShaders();
