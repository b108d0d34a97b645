#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"

TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererTrail, label, mode),
      m_Time(5.0f),
      m_MinVertexDistance(0.1f),
      m_Autodestruct(false),
      m_Emitting(true),
      m_Parameters(LineParameters::Create(MemLabelId{kMemRendererId}))
{
}

TrailRenderer::~TrailRenderer()
{
    LineParameters::Release(m_Parameters);
}

void TrailRenderer::Reset()
{
    Super::Reset();
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    m_Autodestruct = false;
    m_Emitting = true;
}

template <class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, 2);
    transfer.Transfer(m_Time, "m_Time");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    transfer.Transfer(m_Emitting, "m_Emitting");
    transfer.Align();
}

namespace
{
void InitializeTrailRendererClass()
{
    RegisterDefaultRendererUpdates(kRendererTrail);
}

void CleanupTrailRendererClass()
{
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().UnregisterRendererType(kRendererTrail);
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(TrailRenderer, kClassIDTrailRenderer, kTypeNoFlags, &InitializeTrailRendererClass,
                                      nullptr, &CleanupTrailRendererClass)
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

float GetTrailWidthMultiplier(const TrailRenderer& renderer)
{
    return renderer.GetParameters()->widthMultiplier;
}

void SetTrailWidthMultiplier(TrailRenderer& renderer, float value)
{
    LineParameters*& parameters = renderer.GetParametersPointer();
    parameters = LineParameters::Unshare(parameters);
    parameters->widthMultiplier = value;
}
