#pragma once
// The account `DataBuilder inspect` gives of a stored material, read by the engine's own reader:
// its shader reference, keywords and settings, tag overrides, disabled passes and saved values.
// References are given as (file, local ID): file 0 is the file itself, n its external n.
//
//   material 'Crate': shader (1, 3); keywords "_EMISSION"; queue -1; lightmap flags 4; ...
//     tags RenderType=Opaque; disabled passes ShadowCaster
//     texture _MainTex (2, 7) scale (1, 1) offset (0, 0)
//     float _Glossiness 0.5
//     colour _Color (1, 0.5, 0.25, 1)
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

// The account of the material whose bytes follow the tree (a refusal when the engine does not
// read them).
std::string DescribeStoredMaterial(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
