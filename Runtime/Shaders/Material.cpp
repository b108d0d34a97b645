#include "Runtime/Shaders/Material.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Shader.h"

Material::Material(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Textures(kMemMaterial), m_Colors(kMemMaterial)
{
}

Material::~Material() = default;

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Material* material = CreateObjectFromCode<Material>(kMemMaterial);
    material->m_Shader = shader;
    material->SetHideFlags(hideFlags);
    return material;
}

Shader* Material::GetShader() const
{
    return m_Shader;
}

Material* Material::CreateMaterialCopy(const Material& source)
{
    Material* material = CreateObjectFromCode<Material>(kMemMaterial);
    material->m_Shader = source.m_Shader;
    material->m_Textures = source.m_Textures;
    material->m_Colors = source.m_Colors;
    material->SetName(source.GetName());
    material->SetHideFlags(source.GetHideFlags());
    return material;
}

Material::TextureValue& Material::FindOrAddTexture(FastPropertyName name)
{
    for (TextureValue& value : m_Textures)
    {
        if (value.name == name.index)
            return value;
    }
    m_Textures.push_back(TextureValue{name.index, PPtr<Texture>(), Vector4f(1.0f, 1.0f, 0.0f, 0.0f)});
    return m_Textures.back();
}

void Material::SetTexture(FastPropertyName name, Texture* texture)
{
    FindOrAddTexture(name).texture = texture;
}

Vector4f Material::GetTextureScaleAndOffset(FastPropertyName name) const
{
    for (const TextureValue& value : m_Textures)
    {
        if (value.name == name.index)
            return value.scaleAndOffset;
    }
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

void Material::SetTextureOffset(FastPropertyName name, const Vector2f& offset)
{
    TextureValue& value = FindOrAddTexture(name);
    value.scaleAndOffset.z = offset.x;
    value.scaleAndOffset.w = offset.y;
}

void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    for (ColorValue& value : m_Colors)
    {
        if (value.name == name.index)
        {
            value.color = color;
            return;
        }
    }
    m_Colors.push_back(ColorValue{name.index, color});
}

Texture* Material::GetTexture(FastPropertyName name) const
{
    for (const TextureValue& value : m_Textures)
    {
        if (value.name == name.index)
            return value.texture;
    }
    return nullptr;
}

ColorRGBAf Material::GetColor(FastPropertyName name) const
{
    for (const ColorValue& value : m_Colors)
    {
        if (value.name == name.index)
            return value.color;
    }
    return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

bool Material::SetPass(int pass) const
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    device.SetShaderPass(m_Shader.GetInstanceID(), pass);
    for (const TextureValue& value : m_Textures)
        device.SetTextureProperty(value.name, value.texture.GetInstanceID());
    for (const ColorValue& value : m_Colors)
        device.SetColorProperty(value.name, value.color);
    return true;
}

template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
}

IMPLEMENT_OBJECT_CLASS(Material, 21, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Material)
