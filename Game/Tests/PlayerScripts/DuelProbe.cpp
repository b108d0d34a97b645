/*
 * Stages one duel and two volleys with mechs from the object pool and prints how each went. Start
 * loads the prefabs, sends down two drop pods and builds the volley mechs; each duellist is built
 * when its pod finishes, so the fight begins once both are there. The hit, shot and removal
 * handlers only record counts and snapshots. Update then steers the mechs, compares the records
 * with the pool and the scene, and prints each outcome once. Most pool checks compare a count
 * taken at the event with a later one, since others may use the same pool.
 */
#include "Game/Tests/PlayerScripts/DuelProbe.h"
#include <cmath>
#include <cstdio>
#include <string>
#include "Game/Units/Spawning/ArrivalEffect.h"
#include "Game/Units/Mechs/ChassisPart.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Weapons/MissileLauncher.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Weapons/ShellLauncher.h"
#include "Game/Units/Weapons/WeaponBase.h"
#include "Game/Units/Mechs/WreckPart.h"
#include "Game/Units/Mechs/WreckSet.h"
#include "Game/Tests/PlayerScripts/MenuEntry.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
namespace te = TevraEngine;

// Everything observed is kept in fields, because events arrive between updates and a check often
// needs values from many frames earlier.
struct DuelProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);
    // The prefabs from the resources.
    osk::Ref<Game::Mech> body;
    // The parts are kept as MechPart, chassis and weapons alike, since Build hands any pair of
    // them to Assemble.
    osk::Ref<Game::MechPart> sprinter;
    osk::Ref<Game::MechPart> crawler;
    osk::Ref<Game::MechPart> autocannon;
    osk::Ref<Game::MechPart> howitzer;
    osk::Ref<Game::MechPart> launcher;
    osk::Ref<Game::ArrivalEffect> pod;
    // The duel.
    osk::Ref<Game::ArrivalEffect> bluePod;
    osk::Ref<Game::ArrivalEffect> redPod;
    // Every finish is counted while the probe listens, not just the first, so a pod that finishes
    // twice shows up in the wreck's report.
    int32_t bluePodFinishes;
    int32_t redPodFinishes;
    // Set once, when both pods have been seen inactive after finishing. The pods are not looked at
    // again after that.
    bool podsBack;
    int32_t podsWaiting;
    osk::Ref<Game::Mech> blue;
    osk::Ref<Game::Mech> red;
    // Counts only hits that carry the opponent's serial.
    int32_t blueHitsTaken;
    int32_t redHitsTaken;
    // The mech that died, what the pool held under its names as it left play, and its wreck.
    osk::Ref<Game::Mech> loser;
    // Taken at the removal, because the mech itself goes back to the pool and may no longer stand
    // there when the report is made.
    te::Vector3 loserPosition;
    // These three counts are taken just before the mech and its parts return, so each must have
    // grown by one when the death is reported.
    int32_t mechsWaiting;
    int32_t chassisWaiting;
    int32_t weaponsWaiting;
    osk::Ref<osk::String> chassisName;
    osk::Ref<osk::String> weaponName;
    bool deathReported;
    osk::Ref<Game::WreckSet> wreck;
    int32_t wrecksWaiting;
    float deathTime;
    // Zero while the wreck still plays, otherwise the time of the first update that found it
    // inactive.
    float wreckEndTime;
    // Runs to kWreckWatchFrames and is then pushed one past it, which marks the wreck as reported.
    int32_t framesSinceWreckEnded;
    // The volleys: a launcher's and a howitzer's, each at a mech of its own.
    osk::Ref<Game::Mech> missileMech;
    osk::Ref<Game::Mech> missileTarget;
    osk::Ref<Game::Mech> shellMech;
    osk::Ref<Game::Mech> shellTarget;
    bool missileVolleyBegun;
    bool shellVolleyBegun;
    int32_t missileShots;
    int32_t shellShots;
    int32_t missileHits;
    int32_t shellHits;
    // The target's total damage after the last counted hit. The next hit's size is the difference
    // from it.
    float missileDamageSeen;
    float shellDamageSeen;
    float missileSmallestHit;
    float missileLargestHit;
    float shellSmallestHit;
    float shellLargestHit;
    bool missilesReported;
    bool shellsReported;
    // The trails of the shots in flight: the instance of the trail first seen drawing, per kind
    // of shot (0 while none has been), until its shot is back in the pool and it is reported.
    int32_t missileTrail;
    int32_t shellTrail;
    int32_t tracerTrail;
    bool missileTrailReported;
    bool shellTrailReported;
    bool tracerTrailReported;

    void Start();
    void Update();
    void OnPodFinished(Game::ArrivalEffect* effect);
    void OnDuelHit(Game::CombatUnit* unit, int32_t sourceSerial);
    void OnDuelRemoved(Game::CombatUnit* unit);
    void OnVolleyHit(Game::CombatUnit* unit, int32_t sourceSerial);
    void OnVolleyFired(Game::WeaponBase* weapon);
    void OnVolleyShot(Game::WeaponBase* weapon);
    void Duel();
    void ReportDeath();
    void WatchWreck();
    void Volleys();
    void WatchPods();
    void WatchTrails();
};

namespace
{
// The mechs' serials: each hit tells who dealt it.
constexpr int32_t kBlueSerial = 1;
// The serials differ from each other and from the 0 given to the volley targets, so a hit can be
// traced to one shooter.
constexpr int32_t kRedSerial = 2;
constexpr int32_t kMissileSerial = 3;
constexpr int32_t kShellSerial = 4;
// North of the map, off its floor: the duel along x = 0, the volleys along x = 60 and x = 70.
constexpr te::Vector3 kBlueStart = {0.0f, 0.0f, 60.0f};
// 16 units north of Blue, twice the duel distance, so both have to walk before they stop.
constexpr te::Vector3 kRedStart = {0.0f, 0.0f, 76.0f};
constexpr float kGroundHeight = 0.0f;
// The duellists close in until they are this near, within the autocannon's range of 10.
constexpr float kDuelDistance = 8.0f;
// The identity rotation, facing along +z. The next one is a half turn about y: sine of 90 degrees
// in y, cosine of 90 degrees in w.
constexpr te::Quaternion kFacingNorth = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr te::Quaternion kFacingSouth = {0.0f, 1.0f, 0.0f, 0.0f};
// The frames after its return in which the wreck must stay in the pool.
constexpr int32_t kWreckWatchFrames = 30;

void Say(const std::string& line)
{
    std::printf("DuelProbe %s\n", line.c_str());
    std::fflush(stdout);
}

std::string Yes(bool value)
{
    return value ? "yes" : "no";
}

// Prints up to six significant digits without trailing zeros, so 8.0 gives "8" and 12.5 gives
// "12.5".
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// Start also calls this with the result dropped, just to have a prefab loaded before another that
// refers to it.
te::GameObject* Load(const char* path)
{
    return static_cast<te::GameObject*>(
        te::Resources::Load(osk::NewString(path), te::TypeObjectFromHandle(te::GameObject::GetClass())));
}

// Null both when there is no prefab at the path and when the prefab lacks the component, so one
// check in Start covers both cases.
template <class T>
T* PrefabAt(const char* path)
{
    te::GameObject* prefab = Load(path);
    return te::Object::op_Inequality(prefab, nullptr) ? te::GameObject::GetComponent<T>(prefab) : nullptr;
}

// False for a missing mech, which lets Duel ask about a duellist whose pod has not landed yet.
bool InPlay(Game::Mech* mech)
{
    return te::Object::op_Inequality(mech, nullptr) &&
           osk::CallVirtual<&Game::CombatUnit::IsInPlay>(static_cast<Game::CombatUnit*>(mech));
}

// The pool counts by object name, so the names given here must match those of the pooled copies.
int32_t Waiting(osk::String* name)
{
    return Game::ObjectPool::CountWaiting(name);
}

int32_t Waiting(const char* name)
{
    return Game::ObjectPool::CountWaiting(osk::NewString(name));
}

// Compares with a tolerance of 0.001, as positions that went through transforms need not be equal
// bit for bit.
bool Near(te::Vector3 a, te::Vector3 b)
{
    return te::Vector3::Distance(a, b) < 1e-3f;
}

std::string NameOf(te::Object* object)
{
    return te::Object::op_Inequality(object, nullptr) ? osk::ToUtf8(te::Object::get_name(object)) : "(none)";
}
} // namespace

// A mech from the pool at the pose, assembled from the two parts, with its serial.
static Game::Mech* Build(DuelProbe* probe, Game::MechPart* chassis, Game::MechPart* weapon, te::Vector3 position,
                         te::Quaternion rotation, int32_t serial)
{
    // The pool may give nothing. The null is passed on, and both callers check for it.
    Game::Mech* mech = probe->body->SpawnCopy(position, rotation);
    if (mech == nullptr)
        return nullptr;
    mech->Assemble(chassis, weapon);
    // Called through the virtual table, so that an override for the mech's own class is the one
    // that runs.
    osk::CallVirtual<&Game::CombatUnit::SetSerial>(static_cast<Game::CombatUnit*>(mech), serial);
    return mech;
}

// Stops at the first thing missing, after one line that says what. Update keeps running after such
// a stop; without pods and mechs its pod, duel, wreck and volley steps find null references and do
// nothing.
void DuelProbe::Start()
{
    if (EnteredFromTheMenu())
        return;
    // Referenced prefabs load before the prefabs that refer to them: a behaviour loaded from the
    // resources reads a reference to another prefab's behaviour that is not loaded yet as null.
    // The parts' wrecks before the mech's wreck, the wreck before the mech body, the projectiles
    // before the weapons.
    for (const char* path : {"units/sprinterwreck", "units/crawlerwreck", "units/autocannonwreck",
                             "units/howitzerwreck", "units/launcherwreck", "units/mechwreck", "units/tracer",
                             "units/shell", "units/missile"})
        Load(path);
    body = PrefabAt<Game::Mech>("units/mech");
    sprinter = PrefabAt<Game::MechPart>("units/sprinter");
    crawler = PrefabAt<Game::MechPart>("units/crawler");
    autocannon = PrefabAt<Game::MechPart>("units/autocannon");
    howitzer = PrefabAt<Game::MechPart>("units/howitzer");
    launcher = PrefabAt<Game::MechPart>("units/launcher");
    pod = PrefabAt<Game::ArrivalEffect>("units/arrival");
    if (body == nullptr || sprinter == nullptr || crawler == nullptr || autocannon == nullptr || howitzer == nullptr ||
        launcher == nullptr || pod == nullptr)
    {
        Say("the mech, its parts or the drop pod are not in the resources");
        return;
    }
    // Reads the reference back from the loaded prefab. It is null if the wreck was not loaded
    // before the body, so this line also tests the loading order above.
    auto* wreckPart = te::GameObject::GetComponent<Game::WreckPart>(te::Component::get_gameObject(body.Get()));
    Say("the mech leaves a wreck: " + Yes(wreckPart != nullptr && wreckPart->wreckSet != nullptr));

    // The duellists' drop pods; each mech stands where its pod lands.
    bluePod = Game::ArrivalEffect::Spawn(pod, kBlueStart, kFacingNorth);
    redPod = Game::ArrivalEffect::Spawn(pod, kRedStart, kFacingSouth);
    if (bluePod == nullptr || redPod == nullptr)
    {
        Say("the pool gave no drop pod");
        return;
    }
    // Both pods are checked before either is listened to, so a half-made pair starts no duel.
    bluePod->Finished.Subscribe<&DuelProbe::OnPodFinished>(this);
    redPod->Finished.Subscribe<&DuelProbe::OnPodFinished>(this);

    // The volleys' mechs, 12 apart, the shooters facing their targets.
    missileMech = Build(this, crawler, launcher, te::Vector3{60.0f, 0.0f, 60.0f}, kFacingNorth, kMissileSerial);
    missileTarget = Build(this, crawler, howitzer, te::Vector3{60.0f, 0.0f, 72.0f}, kFacingSouth, 0);
    shellMech = Build(this, crawler, howitzer, te::Vector3{70.0f, 0.0f, 60.0f}, kFacingNorth, kShellSerial);
    shellTarget = Build(this, crawler, howitzer, te::Vector3{70.0f, 0.0f, 72.0f}, kFacingSouth, 0);
    if (missileMech == nullptr || missileTarget == nullptr || shellMech == nullptr || shellTarget == nullptr)
    {
        Say("the pool gave no mechs for the volleys");
        return;
    }
    missileTarget->Changed.Subscribe<&DuelProbe::OnVolleyHit>(this);
    shellTarget->Changed.Subscribe<&DuelProbe::OnVolleyHit>(this);
    for (Game::Mech* shooter : {missileMech.Get(), shellMech.Get()})
    {
        // Fired marks that a volley has begun, while Shot is counted to know how many hits to wait
        // for.
        shooter->weapon->Fired.Subscribe<&DuelProbe::OnVolleyFired>(this);
        shooter->weapon->Shot.Subscribe<&DuelProbe::OnVolleyShot>(this);
    }
    // Starts above any expected damage so that the first hit replaces it. The largest hit starts
    // from zero.
    missileSmallestHit = shellSmallestHit = 1e9f;
    // Starts from the damage the target already has rather than from zero, so the first difference
    // is the first hit alone.
    missileDamageSeen = missileTarget->health->damage;
    shellDamageSeen = shellTarget->health->damage;
    // The casts give null if the weapon is of another kind, and the report then shows 0 muzzles
    // instead of failing.
    auto* missiles = static_cast<Game::MissileLauncher*>(
        osk::IsInstance(missileMech->weapon.Get(), Game::MissileLauncher::GetClass()));
    auto* shells = static_cast<Game::ShellLauncher*>(
        osk::IsInstance(shellMech->weapon.Get(), Game::ShellLauncher::GetClass()));
    const auto muzzles = [](osk::Array* list) { return std::to_string(list != nullptr ? list->length : 0); };
    Say("volleys ready: missile launcher with " + muzzles(missiles != nullptr ? missiles->muzzles.Get() : nullptr) +
        " muzzles, damage " + Number(missileMech->weapon->damage) + ", howitzer with " +
        muzzles(shells != nullptr ? shells->muzzles.Get() : nullptr) + " muzzle, damage " +
        Number(shellMech->weapon->damage));
}

// Both pods share this handler. The first finish of a pod builds its mech where the pod landed,
// and later ones are only counted.
void DuelProbe::OnPodFinished(Game::ArrivalEffect* effect)
{
    const bool isBlue = effect == bluePod.Get();
    // A reference, so that the increment below reaches the field of the right pod.
    int32_t& finishes = isBlue ? bluePodFinishes : redPodFinishes;
    if (++finishes != 1)
        return;
    const te::Vector3 landed = effect->GetPosition();
    // Accepts a landing at ground height or less than half a unit below it: 0 and -0.2 pass, while
    // 0.1 and -0.5 do not.
    const bool onGround = landed.y <= kGroundHeight && landed.y > kGroundHeight - 0.5f;
    // The mech is placed exactly at ground height, even when the pod sank a little into the
    // ground.
    const te::Vector3 position = {landed.x, kGroundHeight, landed.z};
    Game::Mech* mech = isBlue ? Build(this, crawler, autocannon, position, kFacingNorth, kBlueSerial)
                              : Build(this, sprinter, autocannon, position, kFacingSouth, kRedSerial);
    // A mech without one of its parts counts as a failure too, since the report below and the
    // later death report read both.
    if (mech == nullptr || mech->chassis == nullptr || mech->weapon == nullptr)
    {
        Say("the pool gave no mech for the duel");
        return;
    }
    (isBlue ? blue : red) = mech;
    // Subscribed only after the mech is assembled and has its serial, so changes made while
    // building it are not seen by the probe.
    mech->Changed.Subscribe<&DuelProbe::OnDuelHit>(this);
    mech->Removed.Subscribe<&DuelProbe::OnDuelRemoved>(this);
    Say(std::string(isBlue ? "Blue" : "Red") + "'s pod landed on the ground: " + Yes(onGround) + "; " +
        NameOf(mech->chassis.Get()) + " with " + NameOf(mech->weapon.Get()) + ", health " +
        Number(mech->health->maximum) + ", strength " +
        std::to_string(osk::CallVirtual<&Game::CombatUnit::GetStrengthValue>(static_cast<Game::CombatUnit*>(mech))));
}

// Unit and serial must both fit. A change reported with any other serial is not counted as a hit.
void DuelProbe::OnDuelHit(Game::CombatUnit* unit, int32_t sourceSerial)
{
    if (unit == blue.Get() && sourceSerial == kRedSerial)
        ++blueHitsTaken;
    else if (unit == red.Get() && sourceSerial == kBlueSerial)
        ++redHitsTaken;
}

// The mech leaving play has left its wreck already (its death part plays first); it goes back to
// the pool right after this.
void DuelProbe::OnDuelRemoved(Game::CombatUnit* unit)
{
    // Only the first mech to leave play is the loser. A later removal must not overwrite the
    // snapshot.
    if (loser != nullptr)
        return;
    loser = static_cast<Game::Mech*>(unit);
    loserPosition = loser->GetPosition();
    // The part names are read now, because the mech forgets its parts when it returns to the pool.
    chassisName = te::Object::get_name(loser->chassis.Get());
    weaponName = te::Object::get_name(loser->weapon.Get());
    mechsWaiting = Waiting(te::Object::get_name(loser.Get()));
    chassisWaiting = Waiting(chassisName);
    weaponsWaiting = Waiting(weaponName);
    deathTime = te::Time::get_time();
    // The wreck is found by place: an active wreck set within 0.001 of where the mech stood.
    // Wrecks elsewhere on the map are passed over.
    osk::Array* sets = te::Object::FindObjectsOfType(te::TypeObjectFromHandle(Game::WreckSet::GetClass()));
    for (uintptr_t i = 0; sets != nullptr && i < sets->length; ++i)
    {
        auto* set = osk::ArrayElements<Game::WreckSet*>(sets)[i];
        if (set->IsActive() && Near(set->GetPosition(), loserPosition))
            wreck = set;
    }
    // Counted while the wreck is still out, so its single return must make this number exactly one
    // larger.
    wrecksWaiting = Waiting("MechWreck");
}

// Runs each frame and gives each duellist its orders in turn. Nothing is ordered until both are in
// play or after one has left.
void DuelProbe::Duel()
{
    // The same pair in both orders, so one loop body serves both sides.
    Game::Mech* pair[2][2] = {{blue.Get(), red.Get()}, {red.Get(), blue.Get()}};
    for (auto& [self, other] : pair)
    {
        if (!InPlay(self) || !InPlay(other))
            continue;
        const te::Vector3 toOther = te::Vector3::op_Subtraction(other->GetPosition(), self->GetPosition());
        // From 16 apart they walk towards each other until the distance is 8 or less. The
        // direction is worked out anew each frame, as the other one moves too.
        if (toOther.get_magnitude() > kDuelDistance)
            self->MoveTo(toOther.get_normalized());
        else
            self->Stop();
        // Given at any distance, also while still walking.
        self->Attack(other);
    }
    // Reported from here and not from the removal handler, since that handler runs before the mech
    // is back in the pool.
    if (loser != nullptr && !deathReported)
        ReportDeath();
}

// Compares the state after the return to the pool with the snapshot from OnDuelRemoved, then looks
// for the wrecks left behind.
void DuelProbe::ReportDeath()
{
    deathReported = true;
    Game::Mech* winner = loser == red.Get() ? blue.Get() : red.Get();
    // Duel gives no more orders once one side has left, so the winner would otherwise keep its
    // last ones.
    winner->Stop();
    winner->StopAttack();
    const bool blueWon = winner == blue.Get();
    // The hits named first are those the loser took. Health is the maximum less the damage, so 100
    // with 30 damage prints as "70 of 100".
    Say(std::string(blueWon ? "Red" : "Blue") + " left play after " +
        std::to_string(blueWon ? redHitsTaken : blueHitsTaken) + " hits; " + (blueWon ? "Blue" : "Red") +
        " won with " + std::to_string(blueWon ? blueHitsTaken : redHitsTaken) + " hits taken, health " +
        Number(winner->health->maximum - winner->health->damage) + " of " + Number(winner->health->maximum) +
        ", in play " + Yes(InPlay(winner)));
    // With 3 such mechs waiting at the removal there must now be 4. A mech not returned leaves 3
    // and one returned twice makes 5, and both print "no".
    Say("the dead mech is back in the pool: " +
        Yes(!loser->IsActive() && Waiting(te::Object::get_name(loser.Get())) == mechsWaiting + 1) + ", health " +
        Number(loser->GetHealthFraction()) + ", parts forgotten " +
        Yes(loser->chassis == nullptr && loser->weapon == nullptr) + ", " + osk::ToUtf8(chassisName.Get()) +
        " and " + osk::ToUtf8(weaponName.Get()) + " back " +
        Yes(Waiting(chassisName) == chassisWaiting + 1 && Waiting(weaponName) == weaponsWaiting + 1));
    // Without a wreck the remaining checks have nothing to look at, and WatchWreck stays idle as
    // well.
    if (wreck == nullptr)
    {
        Say("the dead mech left no wreck");
        return;
    }
    // The parts' wrecks stand with the mech's.
    const std::string chassisWreck = osk::ToUtf8(chassisName.Get()) + "Wreck";
    const std::string weaponWreck = osk::ToUtf8(weaponName.Get()) + "Wreck";
    bool chassisWreckThere = false;
    bool weaponWreckThere = false;
    osk::Array* effects = te::Object::FindObjectsOfType(te::TypeObjectFromHandle(Game::PooledEffect::GetClass()));
    for (uintptr_t i = 0; effects != nullptr && i < effects->length; ++i)
    {
        auto* effect = osk::ArrayElements<Game::PooledEffect*>(effects)[i];
        // Inactive effects are skipped, since copies waiting in the pool could carry the same
        // names.
        if (!effect->IsActive() || !Near(effect->GetPosition(), loserPosition))
            continue;
        // Or-ed in, so that a later effect with another name does not undo a find.
        chassisWreckThere |= NameOf(effect) == chassisWreck;
        weaponWreckThere |= NameOf(effect) == weaponWreck;
    }
    Say("its wreck plays where it died, on the ground: " + Yes(wreck->GetPosition().y == kGroundHeight) +
        ", with the " + chassisWreck + " " + Yes(chassisWreckThere) + " and the " + weaponWreck + " " +
        Yes(weaponWreckThere));
}

// The wreck goes back to the pool once when its time is up, and stays there.
void DuelProbe::WatchWreck()
{
    // Works in three stages: wait for the wreck to become inactive, count 30 updates, report.
    // Without a wreck, or after the report, it returns here.
    if (wreck == nullptr || framesSinceWreckEnded > kWreckWatchFrames)
        return;
    if (wreckEndTime <= 0.0f)
    {
        // The end is noticed at the next update, so the measured time can exceed the lifetime by
        // up to about a frame.
        if (!wreck->IsActive())
            wreckEndTime = te::Time::get_time();
        return;
    }
    // Updates 1 to 29 return here and the 30th goes on. The increment below then makes the count
    // 31, so the check at the top ends all later calls.
    if (++framesSinceWreckEnded < kWreckWatchFrames)
        return;
    ++framesSinceWreckEnded;
    char played[32];
    std::snprintf(played, sizeof(played), "%.1f", static_cast<double>(wreckEndTime - deathTime));
    // The long wait gives a second return time to show: it would make the count two larger and
    // print "no". The pods are judged here too, with "at least 2", because other pods may be
    // waiting under the same name.
    Say(std::string("the wreck finished after ") + played + " s of its " + Number(wreck->lifetime) +
        " and is back in the pool once: " + Yes(!wreck->IsActive() && Waiting("MechWreck") == wrecksWaiting + 1) +
        "; the drop pods finished once each: " + Yes(bluePodFinishes == 1 && redPodFinishes == 1) +
        ", back in the pool " + Yes(podsBack && podsWaiting >= 2));
}

// Setting the flag makes Volleys call the attack off, which keeps each shooter to one volley.
void DuelProbe::OnVolleyFired(Game::WeaponBase* weapon)
{
    if (weapon == missileMech->weapon.Get())
        missileVolleyBegun = true;
    else if (weapon == shellMech->weapon.Get())
        shellVolleyBegun = true;
}

// The handler serves both shooters and tells them apart by the weapon object itself.
void DuelProbe::OnVolleyShot(Game::WeaponBase* weapon)
{
    if (weapon == missileMech->weapon.Get())
        ++missileShots;
    else if (weapon == shellMech->weapon.Get())
        ++shellShots;
}

// Measures each hit from the target's running damage total, as the event carries the source but
// not the amount.
void DuelProbe::OnVolleyHit(Game::CombatUnit* unit, int32_t sourceSerial)
{
    const bool missile = unit == missileTarget.Get() && sourceSerial == kMissileSerial;
    const bool shell = unit == shellTarget.Get() && sourceSerial == kShellSerial;
    if (!missile && !shell)
        return;
    float& seen = missile ? missileDamageSeen : shellDamageSeen;
    // With 40 seen before and a total of 65 now, the hit was 25, and 65 becomes the new base.
    const float hit = unit->health->damage - seen;
    seen = unit->health->damage;
    (missile ? missileHits : shellHits) += 1;
    float& smallest = missile ? missileSmallestHit : shellSmallestHit;
    float& largest = missile ? missileLargestHit : shellLargestHit;
    smallest = std::fmin(smallest, hit);
    largest = std::fmax(largest, hit);
}

// Each shooter attacks its target until its one volley has begun; each volley is reported once
// all its shots have hit.
void DuelProbe::Volleys()
{
    // One row per volley, rebuilt each frame from the fields. The counts are copies, but the
    // reported flag is a reference, so that setting it lasts beyond this frame.
    struct Volley
    {
        Game::Mech* shooter;
        Game::Mech* target;
        bool begun;
        int32_t shots, hits;
        float smallest, largest;
        bool& reported;
        const char* what;
        const char* projectile;
    };
    Volley volleys[] = {
        {missileMech.Get(), missileTarget.Get(), missileVolleyBegun, missileShots, missileHits, missileSmallestHit,
         missileLargestHit, missilesReported, "missile", "Missile"},
        {shellMech.Get(), shellTarget.Get(), shellVolleyBegun, shellShots, shellHits, shellSmallestHit,
         shellLargestHit, shellsReported, "shell", "Shell"},
    };
    for (Volley& volley : volleys)
    {
        if (volley.shooter == nullptr || volley.reported)
            continue;
        // The flag was copied before the loop, so a volley begun by this very order is noticed in
        // the next frame.
        if (!volley.begun)
        {
            volley.shooter->Attack(volley.target);
            continue;
        }
        volley.shooter->StopAttack();
        // The shot count is zero between the start of the volley and its first shot, and without
        // this check 0 of 0 hits would pass as complete.
        if (volley.shots == 0 || volley.hits < volley.shots)
            continue;
        volley.reported = true;
        // Equal hits print as one number, such as "25", and unequal ones as a range, such as "20
        // to 25".
        const std::string damage = volley.smallest == volley.largest
                                       ? Number(volley.smallest)
                                       : Number(volley.smallest) + " to " + Number(volley.largest);
        Say(std::string(volley.what) + " volley: shots " + std::to_string(volley.shots) + ", hits " +
            std::to_string(volley.hits) + " of " + damage + " each, target health " +
            Number(volley.target->health->maximum - volley.target->health->damage) + " of " +
            Number(volley.target->health->maximum) + ", projectiles back in the pool " +
            std::to_string(Waiting(volley.projectile)));
    }
}

// A pod back in the pool may be played again by someone else (the factory's production line
// shares the pool): once both are back, the probe records it and stops listening to them.
void DuelProbe::WatchPods()
{
    // A finished pod may still be active for a while, so both the finish and the inactive state
    // are required, for both pods.
    if (podsBack || bluePod == nullptr || redPod == nullptr || bluePodFinishes == 0 || redPodFinishes == 0 ||
        bluePod->IsActive() || redPod->IsActive())
        return;
    podsBack = true;
    podsWaiting = Waiting("Arrival");
    // From here on a pod played by someone else no longer raises the finish counts, which would
    // spoil the "once each" check.
    bluePod->Finished.Unsubscribe<&DuelProbe::OnPodFinished>(this);
    redPod->Finished.Unsubscribe<&DuelProbe::OnPodFinished>(this);
}

// A shot's trail is drawn while the shot flies: the trail renderer under a copy in flight is
// enabled, in the renderer scene, and its strip has vertices. Once the shot is back in the pool
// the trail leaves the scene, so no camera draws it. Each kind is reported once, at the first shot
// seen both ways.
void DuelProbe::WatchTrails()
{
    // Trail and reported refer to the probe's fields, so what one frame finds is there in the
    // next.
    struct Watch
    {
        const char* shot;
        int32_t& trail;
        bool& reported;
    };
    Watch watches[] = {{"Missile", missileTrail, missileTrailReported},
                       {"Shell", shellTrail, shellTrailReported},
                       {"Tracer", tracerTrail, tracerTrailReported}};
    for (Watch& watch : watches)
    {
        if (watch.reported)
            continue;
        // First stage: look for a copy in flight by name each frame, until one is seen with its
        // trail really drawing.
        if (watch.trail == 0)
        {
            te::GameObject* flying = te::GameObject::Find(osk::NewString(watch.shot));
            if (flying == nullptr)
                continue;
            // The script-side class is used to find the component. The engine's own renderer,
            // written with a leading "::", is then reached through its instance number.
            auto* found = static_cast<te::TrailRenderer*>(te::GameObject::GetComponentInChildren(
                flying, te::TypeObjectFromHandle(te::TrailRenderer::GetClass()), false));
            if (found == nullptr)
            {
                watch.reported = true;
                Say(std::string(watch.shot) + " in flight: no trail renderer under it");
                continue;
            }
            // The number is kept instead of a pointer, because a lookup by number can tell later
            // that the renderer is gone.
            const int32_t id = te::Object::GetInstanceID(found);
            auto* trail = static_cast<::TrailRenderer*>(::Object::IDToPointer(id));
            int points = 0;
            size_t vertices = 0;
            if (trail != nullptr)
                trail->GetVertexCount(points, vertices);
            // A shot just launched may have no strip yet. Nothing is reported then, and the next
            // frame looks again.
            if (trail != nullptr && trail->GetEnabled() && trail->IsInScene() && vertices > 0)
                watch.trail = id;
            continue;
        }
        // Second stage: follow that one renderer, even if other shots of the same kind are in the
        // air.
        auto* trail = static_cast<::TrailRenderer*>(::Object::IDToPointer(watch.trail));
        if (trail == nullptr)
        {
            watch.reported = true;
            Say(std::string(watch.shot) + " trail: no trail renderer left while its shot flew");
            continue;
        }
        // Its object is still active, so the shot has not gone back to the pool.
        if (trail->GetGameObject().IsActive())
            continue;
        watch.reported = true;
        Say(std::string(watch.shot) + " trail drawn while it flies: yes; back in the pool with its shot, out of "
                                      "the scene: " + Yes(!trail->IsInScene()));
    }
}

// The pods are checked before the wreck, whose report prints their result. The duel also comes
// before the wreck, so a death is reported ahead of its wreck's end.
void DuelProbe::Update()
{
    if (EnteredFromTheMenu())
        return;
    WatchPods();
    Duel();
    WatchWreck();
    Volleys();
    WatchTrails();
}

// Lists the struct's fields one for one, so a field added or renamed there has to be entered here
// too. Start and Update are messages from the engine and the event handlers are registered as
// methods, while helpers such as Duel are called directly and do not appear.
OSK_DEFINE_CLASS(DuelProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(body, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(sprinter, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(crawler, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(autocannon, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(howitzer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(launcher, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(pod, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(bluePod, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(redPod, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(bluePodFinishes, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(redPodFinishes, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(podsBack, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(podsWaiting, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(blue, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(red, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(blueHitsTaken, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(redHitsTaken, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(loser, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(loserPosition, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(mechsWaiting, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chassisWaiting, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(weaponsWaiting, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chassisName, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(weaponName, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(deathReported, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(wreck, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(wrecksWaiting, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(deathTime, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(wreckEndTime, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(framesSinceWreckEnded, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(missileMech, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(missileTarget, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shellMech, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shellTarget, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(missileVolleyBegun, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shellVolleyBegun, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(missileShots, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shellShots, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(missileHits, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shellHits, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(missileDamageSeen, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shellDamageSeen, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(missileSmallestHit, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(missileLargestHit, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shellSmallestHit, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shellLargestHit, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(missilesReported, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shellsReported, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(missileTrail, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shellTrail, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(tracerTrail, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(missileTrailReported, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shellTrailReported, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(tracerTrailReported, osk::kPrivate, osk::kNotSerialized);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_METHOD(OnPodFinished, "effect");
    OSK_METHOD(OnDuelHit, "unit", "sourceSerial");
    OSK_METHOD(OnDuelRemoved, "unit");
    OSK_METHOD(OnVolleyHit, "unit", "sourceSerial");
    OSK_METHOD(OnVolleyFired, "weapon");
    OSK_METHOD(OnVolleyShot, "weapon");
}
} // namespace PlayerTests
