/*
 * Collects shader variants per shader and has them drawn ahead of use through a callback installed
 * from outside. WarmUp supplies the conditions the callback needs, a device in a valid state and
 * an open frame, and closes the frame only if it opened it.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Shared by all collections; while null, WarmUp still opens and closes its frame but draws
// nothing.
ShaderVariantWarmUpDraw* s_WarmUpDraw = nullptr;
}

void SetShaderVariantWarmUpDraw(ShaderVariantWarmUpDraw* draw)
{
    s_WarmUpDraw = draw;
}

ShaderVariantCollection::ShaderVariantCollection(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

ShaderVariantCollection::~ShaderVariantCollection() = default;

// The variants are not stored: a collection keeps only its name in a file.
template <class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

bool ShaderVariantCollection::AddVariant(PPtr<Shader> shader, const std::bitset<kKeywordCount>& keywords,
                                         int32_t passType)
{
    FAIL_IF_V(passType < 0 || passType > kLastPassType, false,
              "ShaderVariantCollection: pass type %d is not a pass type (0 to %d)", passType, kLastPassType);
    ShaderVariant variant;
    variant.keywords = keywords;
    variant.passType = passType;
    // The first variant of a shader creates its list. Duplicates are not filtered, so adding the
    // same variant twice stores it twice.
    m_Shaders[shader].push_back(variant);
    return true;
}

void ShaderVariantCollection::WarmUp(bool force)
{
    if (m_WarmedUp && !force)
        return;
    // Set before the checks below, so a call that finds no variants, no device or an invalid
    // device state still counts; a later attempt then needs force.
    m_WarmedUp = true;
    if (m_Shaders.empty() || !IsGfxDevice())
        return;

    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    // A device that lost its state cannot take programs now; a frame someone else opened is
    // left to them.
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        return;
    }
    if (s_WarmUpDraw != nullptr)
        s_WarmUpDraw(*this);
    if (beganFrame)
        device.EndFrame();
}

IMPLEMENT_OBJECT_CLASS(ShaderVariantCollection, kClassIDShaderVariantCollection, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ShaderVariantCollection)
