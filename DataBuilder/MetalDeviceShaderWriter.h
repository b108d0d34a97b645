#pragma once
// The Metal device's own shaders (the final blit and the in-pass clear), compiled from their GLSL
// files in the content's shader folder into the C++ source the engine keeps beside the device
// (Runtime/GfxDevice/metal/MetalDeviceShaderSources.cpp): the engine cannot build on DataBuilder,
// so `DataBuilder metal-shaders` writes that file and a test checks it matches a fresh compile.
#include <string>
#include <vector>

struct MetalDeviceShaderText
{
    std::string symbol; // the constant's name in the generated source
    std::string text;   // the Metal text of both stages
};

// Every device shader compiled from the folder, in a fixed order; false with errors filled.
bool CompileMetalDeviceShaders(const std::string& shadersFolder, std::vector<MetalDeviceShaderText>& texts,
                               std::vector<std::string>& errors);
// The generated C++ source defining one constant per text.
std::string MetalDeviceShaderSourcesFile(const std::vector<MetalDeviceShaderText>& texts);
