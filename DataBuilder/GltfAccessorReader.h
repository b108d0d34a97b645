#pragma once
// Reading the accessors of a glTF 2.0 model (tinygltf) for DataBuilder's importers (meshes,
// animation clips): every byte an accessor names is checked against its buffer view and buffer
// before it is read, and float values must be finite.
//
//   GltfAccessorReader reader(model);
//   std::vector<double> values;
//   if (!reader.Read(primitive.indices, "primitive 0 indices", 1, values, error)) ...
#include <cstddef>
#include <string>
#include <vector>

namespace tinygltf
{
class Model;
}

// Values of one element of a type (1 to 4, 16); 0 for another type.
int GltfComponentCount(int type);
// Bytes of one value of a component type; 0 for another type.
int GltfComponentSize(int componentType);

class GltfAccessorReader
{
public:
    explicit GltfAccessorReader(const tinygltf::Model& model) : m_Model(model) {}

    // The accessor at index as doubles, element after element (normalized integers mapped to
    // [0, 1] or [-1, 1]). wantedComponents 0 takes any type. Refusals start with `what` and name
    // the accessor or buffer view; out is then left unspecified.
    bool Read(int index, const std::string& what, int wantedComponents, std::vector<double>& out, std::string& error);
    // The element count and the bytes of one element of the accessor last read.
    size_t GetCount() const { return m_Count; }
    size_t GetElementBytes() const { return m_ElementBytes; }

private:
    const tinygltf::Model& m_Model;
    size_t m_Count = 0;
    size_t m_ElementBytes = 0;
};
