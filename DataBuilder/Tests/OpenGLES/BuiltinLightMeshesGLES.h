#pragma once
// Test support: the deferred paths' light volumes as DataBuilder writes them into the built-in
// resources ("icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"), made in memory under the instance
// IDs of the built-in table's entries (the table finds them there, nothing loads). Make them last:
// materials made while the table is ready look for the built-in error shader.
#include <vector>

class Mesh;

// The meshes made; the caller destroys them and unloads the built-in resources.
std::vector<Mesh*> InstallBuiltinLightMeshesGLES();
