#pragma once
// A material as engine code outside the shader subsystem uses it: a shader and the texture and
// colour values of its properties, set on the graphics device for one of the shader's passes.
// The shader subsystem's class takes its place.
//
//   Material* material = Material::CreateMaterial(shader, 61);
//   material->SetTexture(FastPropertyName::FromName("_MainTex"), texture);
//   material->SetPass(0);                          // then draw
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

class Shader;
class Texture;

class Material : public NamedObject
{
    DECLARE_OBJECT_CLASS(Material, NamedObject)

    Material(MemLabelId label, ObjectCreationMode mode);
    ~Material() override;

    // A new material of the shader (which may be null) with the hide flags.
    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    // A new material with the source's shader, name and property values.
    static Material* CreateMaterialCopy(const Material& source);

    Shader* GetShader() const;
    void SetTexture(FastPropertyName name, Texture* texture);
    void SetColor(FastPropertyName name, const ColorRGBAf& color);
    // Null and (0, 0, 0, 0) for properties never set.
    Texture* GetTexture(FastPropertyName name) const;
    ColorRGBAf GetColor(FastPropertyName name) const;
    // A texture property's scale (x, y) and offset (z, w); (1, 1, 0, 0) for one never set.
    Vector4f GetTextureScaleAndOffset(FastPropertyName name) const;
    // Replaces the offset, keeping the scale.
    void SetTextureOffset(FastPropertyName name, const Vector2f& offset);

    // Makes the pass of the shader current on the device with the material's values. False
    // without a device.
    bool SetPass(int pass) const;

private:
    struct TextureValue
    {
        int32_t name;
        PPtr<Texture> texture;
        Vector4f scaleAndOffset;
    };
    TextureValue& FindOrAddTexture(FastPropertyName name);
    struct ColorValue
    {
        int32_t name;
        ColorRGBAf color;
    };

    PPtr<Shader> m_Shader;
    dynamic_array<TextureValue> m_Textures;
    dynamic_array<ColorValue> m_Colors;
};
