#pragma once
// A set of shader variants to prepare on the graphics device before they are first drawn: for
// each shader, the variants (a keyword set and a pass type) that the game will use. The graphics
// settings list the collections to warm up before the first scene loads.
//
// This build does not register the class with the engine's class table, so no collection is
// ever loaded from a file and a stored reference to one never resolves; programs that register
// their linked classes (the test executables) can create collections from code.
//
//   collection->AddVariant(shader, keywords, kPassTypeForwardBase);
//   collection->WarmUp(false);            // once; WarmUp(true) repeats it
#include <bitset>
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class Shader;
class ShaderVariantCollection;

// Draws every variant of a collection on the main device, inside an open frame. The shader code
// fills it in when graphics start; until then a warm-up only marks the collection warmed up.
typedef void ShaderVariantWarmUpDraw(const ShaderVariantCollection& collection);
void SetShaderVariantWarmUpDraw(ShaderVariantWarmUpDraw* draw);

class ShaderVariantCollection : public NamedObject
{
    DECLARE_OBJECT_CLASS(ShaderVariantCollection, NamedObject)

    // Keyword indices 0 to 255 are global keywords, 256 to 319 a shader's local keywords.
    static constexpr size_t kKeywordCount = 320;
    // Pass types run from 0 to this.
    static constexpr int32_t kLastPassType = 14;

    struct ShaderVariant
    {
        std::bitset<kKeywordCount> keywords;
        int32_t passType = 0;
    };
    typedef std::map<PPtr<Shader>, std::vector<ShaderVariant>> VariantMap;

    ShaderVariantCollection(MemLabelId label, ObjectCreationMode mode);
    ~ShaderVariantCollection() override;

    // Adds a variant of the shader; a pass type outside 0 to kLastPassType is refused (logged).
    bool AddVariant(PPtr<Shader> shader, const std::bitset<kKeywordCount>& keywords, int32_t passType);
    const VariantMap& GetVariants() const { return m_Shaders; }

    bool IsWarmedUp() const { return m_WarmedUp; }
    // Prepares every listed variant on the main graphics device, once: a second call does
    // nothing unless force is set. Begins (and ends) a device frame when none is open, and stops
    // when the device reports that it cannot render. Main thread.
    void WarmUp(bool force);

private:
    VariantMap m_Shaders;
    bool m_WarmedUp = false;
};
