#pragma once
// The account `DataBuilder inspect` gives of a stored mesh renderer, read by the engine's own
// reader: whether it is enabled, its flags, rendering layers and priority, its lightmap
// placements, its material slots, its static batch range and its sorting (and, for a line or
// trail renderer, what it draws). (Its references to other objects are in the fields printed
// after it.)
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
// The same for a stored line or trail renderer: the renderer's account, then what it draws:
//
//     line: 2 positions (0, 0, 0) .. (0, 0, 6), local space, open
//     trail: time 0.15 s, min vertex distance 0.1, emitting, no autodestruct
//     width 0.08 over 2 keys (0, 1) .. (1, 0); colours 2 keys, alphas 2 keys (0, 1) .. (1, 0), blend
//     0 corner and 0 cap vertices, alignment 0, texture mode 0, shadow bias 0.5, no lighting data
std::string DescribeStoredLineRenderer(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
std::string DescribeStoredTrailRenderer(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
