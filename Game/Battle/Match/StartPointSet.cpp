#include "Game/Battle/Match/StartPointSet.h"
#include <algorithm>
#include <cstdint>
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace
{
osk::Class* AreaArrayClass()
{
    return osk::GetArrayClass(ControlArea::GetClass(), 1);
}
} // namespace

void StartPointSet::Ctor() {}

ControlArea* StartPointSet::PickPoint()
{
    const uint64_t length = points != nullptr ? points->length : 0;
    if (length == 0)
    {
        TevraEngine::Debug::LogWarning(
            osk::NewString("A start point set has no control areas; the side is not placed"));
        return nullptr;
    }
    const int32_t index = TevraEngine::Random::RangeInt(0, static_cast<int32_t>(std::min<uint64_t>(length, INT32_MAX)));
    ControlArea* area = osk::ArrayElements<ControlArea*>(points)[index];
    if (!TevraEngine::Object::op_Implicit(area))
    {
        TevraEngine::Debug::LogWarning(osk::NewString("A start point set has no control area at entry " +
                                                      std::to_string(index) + "; the side is not placed"));
        return nullptr;
    }
    return area;
}

OSK_DEFINE_CLASS(StartPointSet, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(points, osk::TypeIs(&AreaArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(PickPoint);
}
} // namespace Game
