/*
 * Sweeps a progress mesh from the game clock each frame, keeping no phase of its own, so all
 * instances move in step.
 */
#include "Game/Units/Effects/ProgressPingPong.h"
#include "Game/Interface/Elements/MissingPart.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void ProgressPingPong::Update()
{
    if (!te::Object::op_Implicit(target))
    {
        if (!reportedMissing)
            ReportMissingPart(this, "ProgressPingPong", "target to drive; it stays still");
        // Cleared once a target is present, so losing it again later is reported again.
        reportedMissing = true;
        return;
    }
    reportedMissing = false;
    // A time of 0.25 shows 0.25 and 1.25 shows 0.75. The virtual call reaches the override of the
    // target's actual class.
    osk::CallVirtual<&ProgressMesh::SetProgress>(target.Get(), te::Mathf::PingPong(te::Time::get_time(), 1.0f));
}

OSK_DEFINE_CLASS(ProgressPingPong, kGameImageName, kGameNamespace)
{
    OSK_FIELD(target);
    OSK_FIELD(reportedMissing, osk::kPrivate, osk::kNotSerialized);
    OSK_MESSAGE(Update);
}
} // namespace Game
