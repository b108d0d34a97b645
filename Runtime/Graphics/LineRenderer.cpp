#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererLine, label, mode),
      m_Positions(kMemRenderer),
      m_UseWorldSpace(true),
      m_Loop(false),
      m_Parameters(LineParameters::Create(MemLabelId{kMemRendererId}))
{
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 1.0f));
}

LineRenderer::~LineRenderer()
{
    LineParameters::Release(m_Parameters);
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_Positions.clear();
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 1.0f));
    m_UseWorldSpace = true;
    m_Loop = false;
}

void LineRenderer::SetPositionCount(int count)
{
    m_Positions.resize_initialized(static_cast<size_t>(std::max(count, 0)), Vector3f(0.0f, 0.0f, 0.0f));
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    if (index < 0 || index >= GetPositionCount())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "LineRenderer.SetPosition index out of bounds!");
        return;
    }
    m_Positions[static_cast<size_t>(index)] = position;
}

AABB LineRenderer::GetWorldBounds() const
{
    if (m_Positions.empty())
        return Super::GetWorldBounds();
    const Transform* transform = QueryComponent<Transform>();
    if (m_UseWorldSpace || transform == nullptr)
        return CalculateBoundsOfPoints(m_Positions.data(), m_Positions.size());
    dynamic_array<Vector3f> world(kMemTempAlloc);
    world.reserve(m_Positions.size());
    for (const Vector3f& position : m_Positions)
        world.push_back(transform->TransformPoint(position));
    return CalculateBoundsOfPoints(world.data(), world.size());
}

template <class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions");
    transfer.Align();
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Align();
}

namespace
{
void InitializeLineRendererClass()
{
    RegisterRenamedField("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
    RegisterDefaultRendererUpdates(kRendererLine);
}

void CleanupLineRendererClass()
{
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().UnregisterRendererType(kRendererLine);
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(LineRenderer, kClassIDLineRenderer, kTypeNoFlags, &InitializeLineRendererClass,
                                      nullptr, &CleanupLineRendererClass)
IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

float GetLineWidthMultiplier(const LineRenderer& renderer)
{
    return renderer.GetParameters()->widthMultiplier;
}

void SetLineWidthMultiplier(LineRenderer& renderer, float value)
{
    LineParameters*& parameters = renderer.GetParametersPointer();
    parameters = LineParameters::Unshare(parameters);
    parameters->widthMultiplier = value;
}
