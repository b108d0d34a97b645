// `DataBuilder material` descriptions from arbitrary text. A description is refused with the
// reason, or its asset is inspected as `DataBuilder inspect` does and read back whole by the
// engine's loader. An accepted description whose asset does not read is a finding. The same text
// is also read as a content material, whose shader and textures are names ("Lit/Diffuse",
// "textures/ground"): refused with the reason, or built.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/MaterialContent.h"
#include "DataBuilder/SerializedFileInspector.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/Shader.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
const char kMaterialPath[] = "mem:/material.asset";

// Knows one shader and one texture by name, as the content's look does.
class MaterialFuzzNames : public MaterialNameResolver
{
public:
    MaterialFuzzNames()
    {
        m_Shader = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(m_Shader);
        m_Texture = NewObjectUnregistered<Texture2D>();
        Object::AllocateInstanceIDAndRegister(m_Texture);
    }
    ~MaterialFuzzNames() override
    {
        DestroySingleObject(m_Shader);
        DestroySingleObject(m_Texture);
    }
    Shader* FindShader(const std::string& name) override { return name == "Lit/Diffuse" ? m_Shader : nullptr; }
    Texture* FindTexture(const std::string& path) override { return path == "textures/ground" ? m_Texture : nullptr; }

private:
    Shader* m_Shader;
    Texture2D* m_Texture;
};

// The text as a content material: refused with a reason, or built.
void ReadAsContentMaterial(const std::string& text)
{
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (document.HasParseError())
        return;
    MaterialFuzzNames names;
    SerializedFileWriter writer{SerializedFileWriter::Settings{}};
    Material* material = CreateObjectFromCode<Material>();
    std::vector<Object*> standIns;
    std::string error;
    const bool built = BuildMaterialFromDescription(document, *material, writer, standIns, &names, error);
    DestroySingleObject(material);
    for (Object* standIn : standIns)
        DestroySingleObject(standIn);
    if (!built && error.empty())
        __builtin_trap(); // a refusal always says why
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    GetVirtualFileSystem().MountHandler(GetVirtualFileSystem().GetMemoryHandler());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    ReadAsContentMaterial(text);
    MaterialAssetOptions options;
    // The last byte's low bit picks the byte order, so both writers are reached.
    options.bigEndian = size > 0 && (bytes[size - 1] & 1) != 0;
    std::vector<uint8_t> file;
    std::string error;
    if (!WriteMaterialAsset(text, options, file, error))
    {
        if (error.empty() || !file.empty())
            __builtin_trap(); // a refusal always says why and writes nothing
        return 0;
    }
    {
        FileAccessor out;
        if (!out.Open(kMaterialPath, kFileOpenWrite))
            return 0;
        uint64_t written = 0;
        out.Write(file.size(), file.data(), &written);
        out.Close();
    }
    // Inspected as `DataBuilder inspect` does (the material's account included), then read whole
    // by the engine's loader as the player reads it. The account's text holds the material's own
    // strings, so it is not searched: the loader's answer decides.
    std::ostringstream inspected, refusals;
    if (InspectSerializedFile(kMaterialPath, "fuzz", false, inspected) != 0)
        __builtin_trap();
    int materials = 0;
    const int result = InspectObjectsOfClass(kMaterialPath, Material::GetTypeStatic(), refusals,
                                             [&](SerializedFile& stored, const SerializedFile::ObjectEntry& entry) {
                                                 Material* material = NewObjectUnregistered<Material>(kMemBaseObject);
                                                 Object::AllocateInstanceIDAndRegister(material);
                                                 const bool read =
                                                     stored.ReadObject(entry.localID, 1, true, nullptr, nullptr, *material);
                                                 DestroySingleObject(material);
                                                 ++materials;
                                                 return read;
                                             });
    if (result != 0 || materials != 1)
        __builtin_trap();
    return 0;
}
