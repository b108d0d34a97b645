#pragma once
// The account `DataBuilder inspect` gives of a stored mesh renderer, read by the engine's own
// reader: whether it is enabled, its flags, rendering layers and priority, its lightmap
// placements, its material slots, its static batch range and its sorting. (Its references to
// other objects are in the fields printed after it.)
//
//   renderer: enabled; cast shadows 1, receives shadows, dynamic occludee, motion vectors 1,
//     light probes 1, reflection probes 1; rendering layers 0x00000001, priority 0
//     lightmap 65535 (1, 1, 0, 0), dynamic lightmap 65535 (1, 1, 0, 0); 1 material slot
//     static batch from sub-mesh 0, 0 sub-meshes; sorting layer ID 0, layer 0, order 0
#include <cstddef>
#include <cstdint>
#include <string>

class Renderer;
class TypeTree;

// The account of the mesh renderer whose bytes follow the tree (the engine's refusal, logged,
// when it does not read them).
std::string DescribeStoredMeshRenderer(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
std::string DescribeRenderer(const Renderer& renderer);
