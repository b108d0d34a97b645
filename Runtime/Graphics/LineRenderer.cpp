#include "Runtime/Graphics/LineRenderer.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Positions(kMemRenderer), m_UseWorldSpace(true), m_Loop(false)
{
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 1.0f));
}

LineRenderer::~LineRenderer() = default;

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
    Vector3f low(0.0f, 0.0f, 0.0f);
    Vector3f high(0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < m_Positions.size(); ++i)
    {
        const Vector3f p = !m_UseWorldSpace && transform != nullptr ? transform->TransformPoint(m_Positions[i])
                                                                    : m_Positions[i];
        low = i == 0 ? p : Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = i == 0 ? p : Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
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
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(LineRenderer, kClassIDLineRenderer, kTypeNoFlags, &InitializeLineRendererClass,
                                      nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)
