#pragma once
// The flare asset: a texture of flare images in one of six layouts and the elements drawn along
// the line from a light through the screen centre. A light's `m_Flare` names one; the flare
// manager reads the in-memory view that GetAsset gives.
//
//   Flare* flare = CreateObjectFromCode<Flare>();
//   flare->SetTexture(texture);
//   flare->GetElements().push_back(element);
//   const FlareAsset& view = flare->GetAsset();   // texture ID and size as they are now
#include <cstdint>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Containers/DynamicArray.h"

class Texture;

// Layouts 0 to 5.
constexpr int32_t kFlareLayoutCount = 6;

class Flare : public NamedObject
{
    DECLARE_OBJECT_CLASS(Flare, NamedObject)
    Flare(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The layout clamped to 0..5 and every element's image index to at least 0.
    void CheckConsistency() override;

    PPtr<Texture> GetTexturePPtr() const { return m_FlareTexture; }
    void SetTexture(Texture* texture);
    int32_t GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int32_t layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }
    dynamic_array<FlareElement>& GetElements() { return m_Elements; }
    const dynamic_array<FlareElement>& GetElements() const { return m_Elements; }

    // The view the flare manager draws from, its texture's ID and size read now (0 without one).
    const FlareAsset& GetAsset() const;

private:
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    bool m_UseFog = true;
    dynamic_array<FlareElement> m_Elements{kMemRenderer};
    mutable FlareAsset m_Asset;
};
