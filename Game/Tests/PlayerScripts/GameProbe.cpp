/*
 * Drives a fixed sequence of checks on the game's content from the engine's messages and prints
 * each finding as one "GameProbe ..." line on standard output. Awake holds the demonstration,
 * Start reports what can be read at once (font, sides, pool, one mech, bot level table), and
 * Update counts frames and runs one later step per frame number. From the fifth update on, the
 * weapons step takes over: SetUpWeapons spawns the target and two weapons, FireWeapons shoots each
 * frame, and the event handlers count hits until both weapons have scored. When the player was
 * entered from the menu, none of this runs. A step that lacks its content mostly says so and
 * leaves the rest of its own method undone.
 */
#include "Game/Tests/PlayerScripts/GameProbe.h"
#include <cstdio>
#include <string>
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Interface/Text/BitmapFont.h"
#include "Game/Interface/Text/TextLayout.h"
#include "Game/Screens/Menus/BotLevelTable.h"
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Screens/Match/PlayerResources.h"
#include "Game/Tests/PlayerScripts/BattleMapSurvey.h"
#include "Game/Tests/PlayerScripts/DemoHold.h"
#include "Game/Tests/PlayerScripts/FactoryDelivery.h"
#include "Game/Tests/PlayerScripts/MenuEntry.h"
#include "Game/Units/Weapons/HitscanGun.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Weapons/ShellLauncher.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
namespace te = TevraEngine;

struct GameProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);
    int32_t updates;
    // Blue's tick count as read in the second update; the fourth update subtracts it from the
    // count it finds then.
    int32_t ticksAtSecondUpdate;
    // The weapons step: an autocannon and a howitzer from the resources fire at a walker.
    osk::Ref<Game::HitscanGun> gun;
    osk::Ref<Game::ShellLauncher> launcher;
    // The walker both weapons fire at. Its Changed event feeds OnMarkHit, which raises the two hit
    // counters below.
    osk::Ref<Game::CombatUnit> mark;
    int32_t gunHits;
    int32_t shellHits;
    int32_t shells;

    void Awake();
    void Start();
    void Update();
    void OnMarkHit(Game::CombatUnit* unit, int32_t sourceSerial);
    void OnShell(Game::WeaponBase* weapon);
    void SetUpWeapons();
    void FireWeapons();
};

namespace
{
void Say(const std::string& line)
{
    std::printf("GameProbe %s\n", line.c_str());
    // Flushed after each line, so a line already reported is out of the stdio buffer even if the
    // player ends abruptly later.
    std::fflush(stdout);
}

std::string NameOf(te::Object* object)
{
    return te::Object::op_Inequality(object, nullptr) ? osk::ToUtf8(te::Object::get_name(object)) : "(none)";
}

std::string Yes(bool value)
{
    return value ? "yes" : "no";
}

// Loads the prefab as a GameObject and picks the component T from it; null if nothing is at the
// path. The result belongs to the loaded prefab and not to a copy, so callers spawn from it
// instead of using it in the scene.
template <class T>
T* PrefabAt(const char* path)
{
    auto* prefab = static_cast<te::GameObject*>(
        te::Resources::Load(osk::NewString(path), te::TypeObjectFromHandle(te::GameObject::GetClass())));
    return te::Object::op_Inequality(prefab, nullptr) ? te::GameObject::GetComponent<T>(prefab) : nullptr;
}

// The list gives the address of the slot that holds the pointer, hence the one dereference. The
// index is handed on as it is, so callers keep it below the list's size.
Game::CombatUnit* UnitAt(osk::ListObject* units, int32_t index)
{
    return *static_cast<Game::CombatUnit**>(osk::ListElementAddress(units, index));
}
} // namespace

// A mech from the bundle: its body and two catalogue parts by their resources paths, assembled
// from the pool, hit until it dies, and back in the pool whole with its parts.
static void AssembleAndBreakMech()
{
    Game::Mech* body = PrefabAt<Game::Mech>("units/mech");
    Game::ChassisPart* chassis = PrefabAt<Game::ChassisPart>("units/sprinter");
    Game::WeaponBase* weapon = PrefabAt<Game::WeaponBase>("units/autocannon");
    if (body == nullptr || chassis == nullptr || weapon == nullptr)
    {
        Say("no mech body or parts in the resources");
        return;
    }
    const te::Quaternion identity = {0.0f, 0.0f, 0.0f, 1.0f};
    Game::Mech* mech = body->SpawnCopy(te::Vector3{10.0f, 0.0f, 10.0f}, identity);
    if (mech == nullptr)
    {
        Say("the pool gave no mech");
        return;
    }
    mech->Assemble(chassis, weapon);
    // Being set on the mech is not enough: both parts must also hang directly below the mech's own
    // transform.
    const bool partsOn = te::Object::op_Inequality(mech->chassis, nullptr) &&
                         te::Object::op_Inequality(mech->weapon, nullptr) &&
                         mech->chassis->GetParent() == mech->GetTransform() &&
                         mech->weapon->GetParent() == mech->GetTransform();
    char figures[96];
    std::snprintf(figures, sizeof(figures), "health %g, strength %d, rating %g",
                  static_cast<double>(mech->health->maximum),
                  osk::CallVirtual<&Game::CombatUnit::GetStrengthValue>(static_cast<Game::CombatUnit*>(mech)),
                  static_cast<double>(mech->GetRating()));
    Say("assembled " + NameOf(mech) + " from units/sprinter and units/autocannon: " + figures + ", parts on it " +
        Yes(partsOn));
    int hits = 0;
    // The bound of 100 keeps a mech that never leaves play from hanging the frame; the report
    // would then read 100 hits, which is 2500 points of damage dealt.
    while (osk::CallVirtual<&Game::CombatUnit::IsInPlay>(static_cast<Game::CombatUnit*>(mech)) && hits < 100)
    {
        osk::CallVirtual<&Game::CombatUnit::TakeDamage>(static_cast<Game::CombatUnit*>(mech), 1, 25.0f,
                                                       mech->GetPosition());
        ++hits;
    }
    char health[32];
    std::snprintf(health, sizeof(health), "%g", static_cast<double>(mech->GetHealthFraction()));
    // The counts are compared with exactly 1, so a second waiting "Mech", "Sprinter" or
    // "Autocannon" would also turn the answer into "no". This has to run before anything else
    // leaves such objects in the pool. The mech pointer is still read here because the mech is
    // pooled, not destroyed.
    Say("the mech left play after " + std::to_string(hits) + " hits: waiting in the pool " +
        Yes(Game::ObjectPool::CountWaiting(osk::NewString("Mech")) == 1) + ", health " + health +
        ", parts waiting " +
        Yes(Game::ObjectPool::CountWaiting(osk::NewString("Sprinter")) == 1 &&
            Game::ObjectPool::CountWaiting(osk::NewString("Autocannon")) == 1) +
        ", parts forgotten " + Yes(mech->chassis == nullptr && mech->weapon == nullptr));
}

// The interface font from the bundle's resources, with its grid and advances, laying a text out.
static void ReportFont()
{
    auto* object = static_cast<te::GameObject*>(
        te::Resources::Load(osk::NewString("fonts/interface"), te::TypeObjectFromHandle(te::GameObject::GetClass())));
    Game::BitmapFont* font =
        te::Object::op_Implicit(object) ? te::GameObject::GetComponent<Game::BitmapFont>(object) : nullptr;
    if (!te::Object::op_Implicit(font))
    {
        Say("no font at fonts/interface");
        return;
    }
    Game::TextLayout* layout = Game::TextLayout::New(font, false, 0.0f, 0.0f, 10.0f, 1.0f, 10.0f);
    Game::TextBlock* block = layout->Layout(osk::NewString("Wim"));
    char width[32];
    // A width of -1 in the report means the layout did not put the text on exactly one line.
    std::snprintf(width, sizeof(width), "%g",
                  static_cast<double>(block->GetLineCount() == 1 ? block->LineAt(0)->width : -1.0f));
    Say("interface font " + std::to_string(font->columns) + "x" + std::to_string(font->rows) + " from " +
        std::to_string(font->firstCharacter) + ", " + std::to_string(font->advances->size) +
        " advances: \"Wim\" is " + width + " wide");
}

// The weapons' serials, so that each hit tells which weapon dealt it.
constexpr int32_t kGunSerial = 101;
// Must differ from kGunSerial, or a single hit would raise both counters in OnMarkHit.
constexpr int32_t kLauncherSerial = 202;

// Unlike PrefabAt, this returns a spawned copy, placed at the position without rotation. It gives
// null both when the path holds no prefab and when the prefab has no T, so the caller needs just
// one check.
template <class T>
static T* SpawnPart(const char* path, te::Vector3 position)
{
    auto* prefab = static_cast<te::GameObject*>(
        te::Resources::Load(osk::NewString(path), te::TypeObjectFromHandle(te::GameObject::GetClass())));
    if (te::Object::op_Equality(prefab, nullptr))
        return nullptr;
    T* part = te::GameObject::GetComponent<T>(prefab);
    return part != nullptr ? part->template Spawn<T>(position, te::Quaternion{0.0f, 0.0f, 0.0f, 1.0f}) : nullptr;
}

// Sorts hits by the serial of the weapon that dealt them: 202 adds 0 to gunHits and 1 to
// shellHits. Damage from any other serial counts for neither.
void GameProbe::OnMarkHit(Game::CombatUnit*, int32_t sourceSerial)
{
    gunHits += sourceSerial == kGunSerial ? 1 : 0;
    shellHits += sourceSerial == kLauncherSerial ? 1 : 0;
}

void GameProbe::OnShell(Game::WeaponBase*)
{
    ++shells;
}

// Away from the map's units: a walker at z = -20, the autocannon 9.2 from its box's face and the
// howitzer behind it, both facing it along +z.
void GameProbe::SetUpWeapons()
{
    auto* walkerPrefab = static_cast<te::GameObject*>(
        te::Resources::Load(osk::NewString("units/walker"), te::TypeObjectFromHandle(te::GameObject::GetClass())));
    te::GameObject* walker =
        Game::ObjectPool::Spawn(walkerPrefab, te::Vector3{0.0f, 0.0f, -20.0f}, te::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    te::GameObject::SetActive(walker, true);
    mark = te::GameObject::GetComponent<Game::CombatUnit>(walker);
    // The gun's origin is 10 behind the walker's; taking off the 0.8 from the walker's centre to
    // the face of its box leaves the 9.2 named above. The howitzer stands 3 further back on the
    // same line.
    gun = SpawnPart<Game::HitscanGun>("units/autocannon", te::Vector3{0.0f, 0.0f, -30.0f});
    launcher = SpawnPart<Game::ShellLauncher>("units/howitzer", te::Vector3{0.0f, 0.0f, -33.0f});
    // After this return FireWeapons finds the same null reference in each later frame and does
    // nothing, so the message appears once.
    if (mark == nullptr || gun == nullptr || launcher == nullptr)
    {
        Say("weapons: the walker, autocannon or howitzer did not come from the resources");
        return;
    }
    // Handlers and serials are in place before the first shot, because Update calls FireWeapons
    // from the sixth update on. A shot fired without its serial would not be counted as that
    // weapon's hit.
    mark->Changed.Subscribe<&GameProbe::OnMarkHit>(this);
    launcher->Shot.Subscribe<&GameProbe::OnShell>(this);
    gun->ownerSerial = kGunSerial;
    launcher->ownerSerial = kLauncherSerial;
    Say("weapons ready: autocannon " + Yes(gun->tracer != nullptr) + " tracer, howitzer " +
        std::to_string(launcher->muzzles != nullptr ? launcher->muzzles->length : 0) + " muzzle");
}

// Each frame the weapons aim along +z and fire; each fires once its turret is aimed and its
// first cooldown is over.
void GameProbe::FireWeapons()
{
    // Covers a failed set-up and also the finished state, since gun is cleared once the result has
    // been reported.
    if (gun == nullptr || launcher == nullptr || mark == nullptr)
        return;
    for (Game::WeaponBase* weapon :
         {static_cast<Game::WeaponBase*>(gun.Get()), static_cast<Game::WeaponBase*>(launcher.Get())})
    {
        weapon->AimAt(te::Vector3{0.0f, 0.0f, 1.0f});
        osk::CallVirtual<&Game::WeaponBase::Fire>(weapon, mark.Get());
    }
    // Waits for both weapons, so one that never hits shows as a missing line and not as a "no".
    // The shell count may exceed 1, as the howitzer goes on firing while the other hit is awaited.
    if (gunHits > 0 && shellHits > 0)
    {
        Say("weapons hit the walker: autocannon " + Yes(gunHits > 0) + ", howitzer shell " + Yes(shellHits > 0) +
            " after " + std::to_string(shells) + " shell, back in the pool " +
            Yes(Game::ObjectPool::CountWaiting(osk::NewString("Shell")) > 0));
        // Ends the weapons step: the check at the top now returns, so the line is printed once and
        // neither weapon is told to fire again.
        gun = nullptr;
    }
}

// Awake, Start and Update each ask EnteredFromTheMenu() first; a new message handler needs the
// same test, or it would act in a match started from the menu.
void GameProbe::Awake()
{
    if (EnteredFromTheMenu())
        return;
    HoldDemonstration();
}

void GameProbe::Start()
{
    if (EnteredFromTheMenu())
        return;
    // Added to the probe's own object. It places its orders in its own second update, so the mech
    // check further down in this method is over before the factory's mechs appear.
    StartFactoryDelivery(te::Component::get_gameObject(this));
    ReportFont();
    for (const char* tag : {"Blue", "Red"})
    {
        Game::TeamInfo* side = Game::TeamInfo::FindByTag(osk::NewString(tag));
        if (side == nullptr)
        {
            Say(std::string(tag) + ": no side");
            continue;
        }
        // A missing unit list prints as -1, which keeps it apart from an empty one, printed as 0.
        Say(std::string(tag) + " side on " + NameOf(te::Component::get_gameObject(side)) + ": units " +
            std::to_string(side->units != nullptr ? side->units->size : -1) + ", strength " +
            std::to_string(side->GetStrength()) + ", opponent " +
            NameOf(side->opponent != nullptr ? te::Component::get_gameObject(side->opponent) : nullptr));
        // Resources and tasks are optional for a side: if one is absent, its line is left out
        // without a message.
        Game::SideResources* resources = Game::SideResources::FindByTag(osk::NewString(tag));
        if (resources != nullptr)
            Say(std::string(tag) + " resources " + std::to_string(resources->GetAmount()) + " of " +
                std::to_string(resources->cap) + ", supply " + std::to_string(resources->supplyLimit) + ", free " +
                std::to_string(resources->GetFreeSupply()));
        Game::TaskManager* tasks = Game::TaskManager::FindByTag(osk::NewString(tag));
        if (tasks != nullptr)
            Say(std::string(tag) + " tasks on " + NameOf(te::Component::get_gameObject(tasks)) + " under " +
                NameOf(te::Transform::GetParent(te::Component::get_transform(tasks))) + ", paused " +
                Yes(tasks->paused));
    }
    Game::PlayerResources* player = Game::PlayerResources::Instance();
    Say("player resources on " + NameOf(player != nullptr ? te::Component::get_gameObject(player) : nullptr));
    Say("pool ready: " + Yes(Game::ObjectPool::instance != nullptr));
    AssembleAndBreakMech();

    // A unit prefab by its resources path, taken from the pool, given back and taken again.
    auto* prefab = static_cast<te::GameObject*>(
        te::Resources::Load(osk::NewString("units/walker"), te::TypeObjectFromHandle(te::GameObject::GetClass())));
    // Leaving here or at the next check also skips the bot level table, which is reported last.
    if (te::Object::op_Equality(prefab, nullptr))
    {
        Say("no prefab at units/walker");
        return;
    }
    const te::Quaternion identity = {0.0f, 0.0f, 0.0f, 1.0f};
    te::GameObject* walker = Game::ObjectPool::Spawn(prefab, te::Vector3{0.0f, 0.0f, 5.0f}, identity);
    te::GameObject::SetActive(walker, true);
    auto* unit = te::GameObject::GetComponent<Game::CombatUnit>(walker);
    if (unit == nullptr || unit->health == nullptr)
    {
        Say("the spawned " + NameOf(walker) + " has no combat unit with health");
        return;
    }
    char health[64];
    std::snprintf(health, sizeof(health), "%g armour %d", static_cast<double>(unit->health->maximum),
                  unit->health->armour);
    Say("spawned " + NameOf(walker) + " from units/walker: health " + health + ", kind " + std::to_string(unit->kind) +
        ", in play " + Yes(osk::CallVirtual<&Game::CombatUnit::IsInPlay>(unit)));
    // Switched off before it is given back. The walker and unit pointers are kept on purpose, to
    // compare them with what the pool hands out next.
    te::GameObject::SetActive(walker, false);
    Game::ObjectPool::Despawn(walker);
    // unit still points into the first walker, so the "in play" answer describes this second spawn
    // only if the pool returned the same object. The copy is not activated here before the
    // question is asked.
    te::GameObject* again = Game::ObjectPool::Spawn(prefab, te::Vector3{1.0f, 0.0f, 5.0f}, identity);
    Say("the pool hands the same walker back: " + Yes(again == walker) + ", in play " +
        Yes(osk::CallVirtual<&Game::CombatUnit::IsInPlay>(unit)));

    // The bot level table from the bundle's resources, as the menus start matches with it.
    Game::BotLevelTable* table = Game::MatchSetup::LoadTable();
    if (table == nullptr || table->maps == nullptr || table->levels == nullptr || table->introductionMap == nullptr)
    {
        Say("no bot level table at " + std::string(Game::MatchSetup::kTablePath));
        return;
    }
    // Prints the number stored in the entry and not the one asked for, so a table whose order and
    // numbering disagree shows up as a value other than 10.
    Game::BotLevel* top = table->GetLevel(10);
    Say("bot level table: maps " + std::to_string(table->maps->size) + ", levels " +
        std::to_string(table->levels->size) + ", introduction " + osk::ToUtf8(table->introductionMap->name) +
        ", level 10 reads " + (top != nullptr ? std::to_string(top->number) : std::string("none")));
}

// The frames in order: 1 fills Red's roster and starts Blue's tasks, 2 samples the ticks, 3
// surveys the map, 4 reports the ticks, 5 sets up the weapons, and 6 onwards fires them. The two
// if chains are separate, but their frame numbers do not overlap.
void GameProbe::Update()
{
    if (EnteredFromTheMenu())
        return;
    ++updates;
    if (updates == 5)
        SetUpWeapons();
    else if (updates > 5)
        FireWeapons();
    if (updates == 1)
    {
        Game::TeamInfo* red = Game::TeamInfo::FindByTag(osk::NewString("Red"));
        auto* prefab = static_cast<te::GameObject*>(
            te::Resources::Load(osk::NewString("units/walker"), te::TypeObjectFromHandle(te::GameObject::GetClass())));
        // Returning here also leaves out the start of Blue's tasks at the end of this branch,
        // which the tick count of the later frames relies on.
        if (red == nullptr || red->units == nullptr || red->units->size < 1 || te::Object::op_Equality(prefab, nullptr))
            return;
        // The outpost joined by itself; two walkers join after it as a producer adds them.
        const te::Quaternion identity = {0.0f, 0.0f, 0.0f, 1.0f};
        for (float z : {-19.0f, -25.0f})
        {
            te::GameObject* copy = Game::ObjectPool::Spawn(prefab, te::Vector3{14.0f, 0.0f, z}, identity);
            te::GameObject::SetActive(copy, true);
            if (auto* unit = te::GameObject::GetComponent<Game::CombatUnit>(copy))
                red->AddUnit(unit);
        }
        // Gathered before the walker is removed, while the unit count in the report is read
        // afterwards, so the list may hold more serials than the count says.
        std::string serials;
        for (int32_t i = 0; i < red->units->size; ++i)
            serials += (i != 0 ? "," : "") + std::to_string(UnitAt(red->units, i)->serial);
        // With the outpost alone at index 0, index 1 is the walker spawned at z = -19. If Red
        // began with more units, this would pick one of those instead.
        Game::CombatUnit* walker = UnitAt(red->units, 1);
        // The damage goes straight to the health object and not through TakeDamage. The fraction
        // is read before RemoveFromPlay, so it shows the unit as damaged and not in whatever state
        // leaving play puts it.
        walker->health->ApplyDamage(10.0f);
        char fraction[32];
        std::snprintf(fraction, sizeof(fraction), "%g", static_cast<double>(walker->GetHealthFraction()));
        osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(walker);
        Say("Red serials " + serials + ", " + NameOf(te::Component::get_gameObject(walker)) + " health " + fraction +
            ", units " + std::to_string(red->units->size) + ", walkers lost " + std::to_string(red->GetLossCount(2)) +
            ", structures lost " + std::to_string(red->GetLossCount(1)));
        if (Game::TaskManager* tasks = Game::TaskManager::FindByTag(osk::NewString("Blue")))
            tasks->OnMatchStarted(nullptr);
    }
    else if (updates == 3)
    {
        // Every behaviour has started by now, so the areas hold their owners from the map.
        SurveyBattleMap(&Say);
    }
    else if (updates == 2 || updates == 4)
    {
        // Counted between two updates of the probe, whichever of the two behaviours updates first.
        Game::TaskManager* tasks = Game::TaskManager::FindByTag(osk::NewString("Blue"));
        // The difference cancels the update order. With one tick per frame from the first, a
        // manager that updates before the probe reads 2 and then 4, one that updates after it
        // reads 1 and then 3; both give 2.
        if (tasks != nullptr && updates == 2)
            ticksAtSecondUpdate = tasks->tick;
        else if (tasks != nullptr)
            Say("Blue tasks ticked " + std::to_string(tasks->tick - ticksAtSecondUpdate) + " times in two frames");
    }
}

// Each field of the struct is listed, and none is serialized, so no scene or prefab supplies their
// values. SetUpWeapons and FireWeapons are not listed; Update calls them directly.
OSK_DEFINE_CLASS(GameProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(updates, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ticksAtSecondUpdate, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(gun, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(launcher, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(mark, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(gunHits, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shellHits, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shells, osk::kPrivate, osk::kNotSerialized);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_METHOD(OnMarkHit, "unit", "sourceSerial");
    OSK_METHOD(OnShell, "weapon");
}
} // namespace PlayerTests
