/*
 * Waits for the watched unit's Removed event and then calls, with false, a method of the target
 * found by reflection. The target is known only as a Behaviour, so its run-time class is searched
 * for the method and the parameter list is checked before the call. The target is examined only at
 * removal, so a missing or unsuitable one is reported then and not at start.
 */
#include "Game/Units/Spawning/RemovalWatcher.h"
#include <string>
#include "Game/Interface/Elements/MissingPart.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kKind = "RemovalWatcher";

// The first virtual operation the class adds after the virtual table of its base (overrides
// reuse their base's slots, so they never qualify); null when it adds none.
const osk::Method* FirstAddedVirtual(const osk::Class* klass)
{
    // New virtual methods are numbered after the inherited ones. With 10 inherited slots, an
    // override in slot 4 is skipped and a new method in slot 10 qualifies. A class that only
    // derives from one with a switch therefore has none of its own.
    const size_t inherited = klass->parent != nullptr ? klass->parent->vtable.size() : 0;
    const osk::Method* first = nullptr;
    for (const osk::Method* method : klass->methods)
    {
        if (method->IsStatic() || !method->IsVirtual() || method->slot < 0 ||
            static_cast<size_t>(method->slot) < inherited)
            continue;
        // The lowest slot wins, so the result does not depend on the order in which methods are
        // listed.
        if (first == nullptr || method->slot < first->slot)
            first = method;
    }
    return first;
}

// The call below passes one plain bool, so any other parameter count or type, or a bool taken by
// reference, is rejected.
bool TakesOneFlag(const osk::Method* method)
{
    return method->parameters.size() == 1 && method->parameters[0].type->klass == osk::Corlib().boolean &&
           !method->parameters[0].type->byRef;
}
} // namespace

void RemovalWatcher::Start()
{
    if (te::Object::op_Implicit(unit))
        unit->Removed.Subscribe<&RemovalWatcher::OnUnitRemoved>(this);
    else
        ReportMissingPart(this, kKind, "unit to watch; nothing will be switched off");
}

void RemovalWatcher::OnUnitRemoved(CombatUnit*)
{
    if (!te::Object::op_Implicit(target))
    {
        ReportMissingPart(this, kKind, "target to switch off; it is skipped");
        return;
    }
    const osk::Class* klass = target->klass;
    const osk::Method* switchOff = FirstAddedVirtual(klass);
    if (switchOff == nullptr || !TakesOneFlag(switchOff))
    {
        te::Debug::LogError(osk::NewString(
            std::string(kKind) + " on \"" + osk::ToUtf8(te::Object::get_name(this)) + "\": the target's class " +
            klass->namespaze + "." + klass->name +
            (switchOff == nullptr ? std::string(" adds no virtual operation")
                                  : std::string(" adds ") + switchOff->name + ", which does not take one flag") +
            " to switch it off with; it is left as it is"));
        return;
    }
    bool on = false;
    // Arguments are passed as pointers to their values, so the flag needs a variable that lives
    // through the call.
    void* arguments[] = {&on};
    osk::Invoke(switchOff, target.Get(), arguments, nullptr);
}

OSK_DEFINE_CLASS(RemovalWatcher, kGameImageName, kGameNamespace)
{
    OSK_FIELD(target);
    OSK_FIELD(unit);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnUnitRemoved, "removed");
}
} // namespace Game
