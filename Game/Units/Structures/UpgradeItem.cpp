/*
 * Moves timed items from 0 to 1 and applies their result to a side's registry. The base keeps the
 * clock, and Advance reaches the kind's result through the virtual Complete. Begin reads the
 * registry's present state into the item, Restart sets progress back to 0, and Complete writes the
 * result to the registry. An item must be restarted before it can complete again, because Advance
 * leaves one at full progress alone.
 */
#include "Game/Units/Structures/UpgradeItem.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* IntArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().int32, 1);
}
} // namespace

void UpgradeItem::Begin(UnitComponentRegistry* registry)
{
    owner = registry;
}

bool UpgradeItem::Advance(float dt)
{
    // Reports completion again without calling Complete, so the result is not applied twice.
    if (progress >= 1.0f)
        return true;
    // An item without duration completes in the frame it runs.
    progress = duration > 0.0f ? te::Mathf::Clamp01(progress + dt / duration) : 1.0f;
    // With duration 4 and dt 0.5 each call adds 0.125, so the eighth reaches 1. The clamp keeps a
    // long frame from going past it.
    if (progress < 1.0f)
        return false;
    osk::CallVirtual<&UpgradeItem::Complete>(this);
    return true;
}

void UpgradeItem::Complete()
{
    progress = 1.0f;
}

void UpgradeItem::Restart()
{
    progress = 0.0f;
}

// Drops the registry but keeps progress as it stands.
void UpgradeItem::End()
{
    owner = nullptr;
}

float UpgradeItem::GetProgress()
{
    return progress;
}

void UpgradeItem::SetProgress(float value)
{
    progress = value;
}

UnlockItem* UnlockItem::New()
{
    return static_cast<UnlockItem*>(osk::AllocateObject(GetClass()));
}

void UnlockItem::Begin(UnitComponentRegistry* registry)
{
    owner = registry;
    // Asks by name, so an unlock listed in the scene or made through another item counts too.
    unlocked = registry != nullptr && registry->IsUnlocked(unlockTarget);
    started = false;
}

void UnlockItem::Complete()
{
    // Without a live registry or target nothing is unlocked for the side, yet the item still ends
    // as unlocked and complete.
    if (te::Object::op_Implicit(owner) && te::Object::op_Implicit(unlockTarget))
        owner->Unlock(unlockTarget);
    unlocked = true;
    progress = 1.0f;
}

void UnlockItem::Restart()
{
    progress = 0.0f;
    // Below any real progress, so the owning structure reports the item at 0 tenths as well.
    reportedProgress = -1.0f;
    started = true;
}

bool UnlockItem::IsUnlocked()
{
    return unlocked;
}

void UnlockItem::SetUnlocked(bool value)
{
    unlocked = value;
}

bool UnlockItem::IsStarted()
{
    return started;
}

void UnlockItem::SetStarted(bool value)
{
    started = value;
}

LevelUpgradeItem* LevelUpgradeItem::New()
{
    return static_cast<LevelUpgradeItem*>(osk::AllocateObject(GetClass()));
}

void LevelUpgradeItem::Begin(UnitComponentRegistry* registry)
{
    owner = registry;
    if (registry != nullptr)
    {
        // A kind outside 0 to 2 leaves the level as it was.
        if (kind == 0)
            level = registry->GetUpgradeLevel0();
        else if (kind == 1)
            level = registry->GetUpgradeLevel1();
        else if (kind == 2)
            level = registry->GetUpgradeLevel2();
    }
    // An item not yet started counts as finished, so advancing it raises no level until Restart.
    progress = 1.0f;
}

void LevelUpgradeItem::Complete()
{
    // Raised before it is handed over: from level 1 the registry receives 2 and raises
    // LevelsChanged. maxLevel is not consulted here, so whoever starts the item must ask IsMaxed
    // first.
    ++level;
    if (te::Object::op_Implicit(owner))
    {
        if (kind == 0)
            owner->SetUpgradeLevel0(level);
        else if (kind == 1)
            owner->SetUpgradeLevel1(level);
        else if (kind == 2)
            owner->SetUpgradeLevel2(level);
    }
    progress = 1.0f;
}

void LevelUpgradeItem::Restart()
{
    progress = 0.0f;
    reportedProgress = -1.0f;
}

bool LevelUpgradeItem::IsDetached()
{
    return owner == nullptr;
}

bool LevelUpgradeItem::IsMaxed()
{
    return level == maxLevel;
}

int32_t LevelUpgradeItem::GetNextPrice()
{
    // The sign is tested before the unsigned cast. With prices 100 and 200, level 1 gives 200 and
    // level 2 gives 0, which means no price listed.
    if (levelPrices == nullptr || level < 0 || static_cast<uint64_t>(level) >= levelPrices->length)
        return 0;
    return osk::ArrayElements<int32_t>(levelPrices)[level];
}

OSK_DEFINE_CLASS(UpgradeItem, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(duration);
    OSK_FIELD(reportedProgress, osk::kNotSerialized);
    OSK_FIELD(owner, osk::kNotSerialized);
    OSK_FIELD(progress, osk::kNotSerialized);
    OSK_METHOD(Begin, "registry", osk::kVirtual);
    OSK_METHOD(Advance, "dt", osk::kVirtual);
    OSK_METHOD(Complete, osk::kVirtual);
    OSK_METHOD(Restart, osk::kVirtual);
    OSK_METHOD(End, osk::kVirtual);
    OSK_METHOD(GetProgress);
    OSK_METHOD(SetProgress, "value");
}

OSK_DEFINE_CLASS(UnlockItem, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(unlockTarget);
    OSK_FIELD(price);
    OSK_FIELD(unlocked, osk::kNotSerialized);
    OSK_FIELD(started, osk::kNotSerialized);
    OSK_METHOD(New);
    OSK_METHOD(Begin, "registry", osk::kVirtual);
    OSK_METHOD(Complete, osk::kVirtual);
    OSK_METHOD(Restart, osk::kVirtual);
    OSK_METHOD(IsUnlocked);
    OSK_METHOD(SetUnlocked, "value");
    OSK_METHOD(IsStarted);
    OSK_METHOD(SetStarted, "value");
}

OSK_DEFINE_CLASS(LevelUpgradeItem, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(kind);
    // Not serialized, because Begin takes it from the registry.
    OSK_FIELD(level, osk::kNotSerialized);
    OSK_FIELD(maxLevel);
    OSK_FIELD(levelPrices, osk::TypeIs(&IntArrayClass));
    OSK_METHOD(New);
    OSK_METHOD(Begin, "registry", osk::kVirtual);
    OSK_METHOD(Complete, osk::kVirtual);
    OSK_METHOD(Restart, osk::kVirtual);
    OSK_METHOD(IsDetached);
    OSK_METHOD(IsMaxed);
    OSK_METHOD(GetNextPrice);
}
} // namespace Game
