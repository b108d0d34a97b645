/*
 * Turns the stored bytes of one material into a readable text account. A temporary Material is
 * registered and filled by the engine's reader through the type tree, then its settings and saved
 * values are printed. One StoredReferenceRecorder is created before the read and asked again
 * during printing, so that the instance IDs held by the material can be shown as file references.
 * Saved values and tags are printed in name order, while disabled passes keep the order they are
 * held in.
 */
#include "DataBuilder/MaterialInspector.h"
#include "DataBuilder/StoredReferenceRecorder.h"
#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// The saved maps are keyed by a number; wrapping it in a FastPropertyName gives back the text.
const char* PropertyName(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}

// The saved entries of one map by name, as the stored form orders them.
template <class Map>
std::vector<std::pair<std::string, typename Map::mapped_type>> ByName(const Map& map)
{
    std::vector<std::pair<std::string, typename Map::mapped_type>> entries;
    for (const auto& [id, value] : map)
        entries.emplace_back(PropertyName(id), value);
    // strcmp compares bytes, so "_Color" comes before "_MainTex" whatever order the map's keys
    // have.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
    return entries;
}

std::string DescribeMaterial(const Material& material, StoredReferenceRecorder& references)
{
    std::ostringstream out;
    out << "material '" << material.GetName() << "': shader " << references.Describe(material.GetShaderPPtr().GetInstanceID())
        << "; keywords \"" << material.GetShaderKeywords().c_str() << "\"; queue " << material.GetCustomRenderQueue()
        << "; lightmap flags " << material.GetLightmapFlags() << "; instancing "
        << (material.GetEnableInstancingVariants() ? "on" : "off") << "; double-sided GI "
        << (material.GetDoubleSidedGI() ? "on" : "off");
    out << "\n      tags";
    // The shared data may be null; the material is then described with no tags and no disabled
    // passes.
    const SharedMaterialData* shared = material.GetSharedMaterialData();
    std::vector<std::pair<std::string, std::string>> tags;
    if (shared != nullptr)
    {
        for (const SharedMaterialData::TagOverride& entry : shared->tagOverrides)
            tags.emplace_back(ShaderTags::GetTagName(entry.tag).c_str(), ShaderTags::GetTagName(entry.value).c_str());
    }
    // Pairs compare by tag and then by value, so the line does not depend on the order of the
    // overrides.
    std::sort(tags.begin(), tags.end());
    for (const auto& [tag, value] : tags)
        out << " " << tag << "=" << value;
    if (tags.empty())
        out << " none";
    out << "; disabled passes";
    if (shared == nullptr || shared->disabledPasses.empty())
        out << " none";
    else
    {
        for (int32_t id : shared->disabledPasses)
            out << " " << ShaderTags::GetTagName(id).c_str();
    }
    const TevraPropertySheet& saved = material.GetSavedProperties();
    for (const auto& [name, entry] : ByName(saved.m_TexEnvs))
        out << "\n      texture " << name << " " << references.Describe(entry.m_Texture.GetInstanceID()) << " scale ("
            << entry.m_Scale.x << ", " << entry.m_Scale.y << ") offset (" << entry.m_Offset.x << ", " << entry.m_Offset.y
            << ")";
    for (const auto& [name, value] : ByName(saved.m_Floats))
        out << "\n      float " << name << " " << value;
    for (const auto& [name, color] : ByName(saved.m_Colors))
        out << "\n      colour " << name << " (" << color.r << ", " << color.g << ", " << color.b << ", " << color.a
            << ")";
    return out.str();
}
} // namespace

std::string DescribeStoredMaterial(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    StoredReferenceRecorder references;
    // This object lives only for the read, and both outcomes below reach the call that destroys
    // it.
    Material* material = NewObjectUnregistered<Material>(kMemBaseObject);
    Object::AllocateInstanceIDAndRegister(material);
    SafeBinaryRead reader(tree, bytes, size,
                          uint32_t(kTransferFileReferences) | (bigEndian ? uint32_t(kTransferSwapEndian) : 0u));
    material->VirtualTransfer(reader);
    // After a read error the fields may be only partly filled, so none is printed. The account is
    // a string of its own and outlives the material destroyed next.
    std::string account = reader.HasError() ? std::string("material: its data could not be read")
                                            : DescribeMaterial(*material, references);
    DestroySingleObject(material);
    return account;
}
