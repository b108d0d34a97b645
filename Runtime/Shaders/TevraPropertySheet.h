#pragma once
// The property values a material was authored with: its textures with their tiling and offset,
// its floats and its colours, each under the property's id. It is the stored side of a material;
// the runtime sheet that drawing reads is built from the shader's defaults with these values
// written onto it. Writing sorts each map by name, so the bytes do not depend on the order in
// which names were interned.
//
//   TevraPropertySheet saved;
//   saved.AddDefaultsFromSheet(*runtime->GetDefaultProperties());   // names the sheet lacks
//   saved.ApplyToSheet(materialSheet);                                // saved values onto it
#include <cstdint>
#include <map>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class Texture;
class ShaderPropertySheet;

struct TevraTexEnv
{
    static const char* GetTypeString() { return "TevraTexEnv"; }
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    PPtr<Texture> m_Texture;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class TevraPropertySheet
{
public:
    static const char* GetTypeString() { return "TevraPropertySheet"; }
    static constexpr int kVersion = 3;

    template <class T>
    using Map = std::map<int32_t, T, std::less<int32_t>, stl_allocator<std::pair<const int32_t, T>, kMemMaterialId>>;
    typedef Map<TevraTexEnv> TexEnvMap;
    typedef Map<float> FloatMap;
    typedef Map<ColorRGBAf> ColorMap;

    // Adds the sheet's floats, colours (not the companion vectors of textures) and textures (with
    // their "_ST" scale and offset, never their texture) whose names are not saved yet. True when
    // anything was added.
    bool AddDefaultsFromSheet(const ShaderPropertySheet& sheet);
    // Writes the saved values onto the sheet's properties of the same name and kind; the others
    // are skipped and stay saved.
    void ApplyToSheet(ShaderPropertySheet& sheet) const;
    // Copies the other sheet's entries whose names are absent here; present ones stay.
    void MergeMissingFrom(const TevraPropertySheet& other);
    void Clear();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};
