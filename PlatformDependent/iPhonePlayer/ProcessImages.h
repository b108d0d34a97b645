#pragma once
// What the process runs: its main executable and the images the dynamic loader has loaded.
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

// The main executable's path; empty when the system does not tell.
core::string GetMainExecutablePath();
// The paths of the loaded images in the loader's order, without the main executable (and
// without the unnamed entries of the loader itself).
dynamic_array<core::string> GetLoadedImageNames();
