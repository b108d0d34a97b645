/*
 * Keeps a side's technology state and tells listeners when it changes. Research lives in a
 * dictionary keyed by the component object, and each record's own Changed event is passed on
 * through ResearchChanged. Unlocked components and standing structures are plain lists of names,
 * searched from the front by string comparison. Methods that raise an event change the state
 * first, so a handler that queries the registry sees the new state.
 */
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include <string>
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
using TevraEngine::Object;

namespace
{
// The constructor and the field declaration both take the type from here, so the dictionary made
// matches the type declared for its field.
osk::Class* ResearchTableClass()
{
    return osk::GetDictionaryClass(Object::GetClass(), ResearchRecord::GetClass());
}

osk::Class* NameListClass()
{
    return osk::GetListClass(osk::Corlib().string);
}

osk::Class* ComponentArrayClass()
{
    return osk::GetArrayClass(Object::GetClass(), 1);
}

osk::Class* ContextMenuClass()
{
    return TevraEngine::ContextMenu::GetClass();
}

// Builds the attribute that puts PrintComponents in the component's context menu in the editor.
void PrintComponentsMenu(osk::Object* attribute)
{
    TevraEngine::ContextMenu::Ctor(static_cast<TevraEngine::ContextMenu*>(attribute),
                                   osk::NewString("Print unit components"));
}

// Compares text, not references, and gives the first match. An unset list gives -1, the same as a
// missing name.
int32_t IndexOfName(osk::ListObject* list, osk::String* name)
{
    for (int32_t i = 0; list != nullptr && i < list->size; ++i)
    {
        if (osk::StringEquals(*static_cast<osk::String**>(osk::ListElementAddress(list, i)), name))
            return i;
    }
    return -1;
}

// Appends to a list the scene may have left unset.
void AddName(osk::Ref<osk::ListObject>& list, osk::String* name)
{
    // The list is taken by reference, so a new one lands in the registry's own field and later
    // calls add to it.
    if (list == nullptr)
        list = osk::NewList(NameListClass());
    osk::ListAdd(list, &name);
}
} // namespace

void UnitComponentRegistry::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    // Research is not serialized and starts empty here. The name lists come with the scene, or are
    // made by the first AddName.
    research = osk::NewDictionary(ResearchTableClass());
}

UnitComponentRegistry* UnitComponentRegistry::FindByTag(osk::String* tag)
{
    // The cast relies on the search being limited to this class by its first argument.
    return static_cast<UnitComponentRegistry*>(FindFirstWithTag(GetClass(), tag));
}

ResearchRecord* UnitComponentRegistry::GetOrCreateResearch(Object* component)
{
    if (ResearchRecord* record = FindResearch(component))
        return record;
    ResearchRecord* record = ResearchRecord::New(Object::get_name(component));
    osk::DictionarySet(research, &component, &record, true);
    // The one place that subscribes, reached once per record because the record is already in the
    // table. A second subscription would raise ResearchChanged twice for one change.
    record->Changed.Subscribe<&UnitComponentRegistry::OnResearchChanged>(this);
    return record;
}

// Unlike the name lists, this looks up the object itself, so two components that share a name have
// separate records.
ResearchRecord* UnitComponentRegistry::FindResearch(Object* component)
{
    if (research == nullptr || component == nullptr)
        return nullptr;
    void* found = osk::DictionaryFind(research, &component);
    // The dictionary returns the address of the value slot, hence the extra dereference; null
    // means no entry.
    return found != nullptr ? *static_cast<ResearchRecord**>(found) : nullptr;
}

void UnitComponentRegistry::OnResearchChanged(ResearchRecord* record)
{
    // Lets a listener follow all of the side's research without subscribing to single records.
    ResearchChanged.Raise(this, record);
}

bool UnitComponentRegistry::IsResearched(Object* component)
{
    ResearchRecord* record = FindResearch(component);
    return record != nullptr && record->state == ResearchState::Done;
}

bool UnitComponentRegistry::AreAllResearched(osk::Array* components)
{
    const int64_t count = components != nullptr ? static_cast<int64_t>(components->length) : 0;
    for (int64_t i = 0; i < count; ++i)
    {
        if (!IsResearched(osk::ArrayElements<Object*>(components)[i]))
            return false;
    }
    // Nothing required counts as met, so an item without prerequisites is available from the
    // start.
    return true;
}

void UnitComponentRegistry::Unlock(Object* component)
{
    AddName(unlockedNames, Object::get_name(component));
    ComponentUnlocked.Raise(this, component);
}

bool UnitComponentRegistry::IsUnlocked(Object* component)
{
    return IndexOfName(unlockedNames, Object::get_name(component)) >= 0;
}

void UnitComponentRegistry::RegisterBuilding(Object* structure)
{
    // Adds an entry even when the name is present, which makes the list a count per kind. With A,
    // B, A listed, unregistering one A leaves B, A, and HasBuilding still finds A.
    AddName(buildingNames, Object::get_name(structure));
    BuildingAdded.Raise(this, structure);
}

void UnitComponentRegistry::UnregisterBuilding(Object* structure)
{
    const int32_t index = IndexOfName(buildingNames, Object::get_name(structure));
    if (index >= 0)
        osk::ListRemoveAt(buildingNames, index);
    // Raised whether or not an entry was found, so a handler should not take it to mean that the
    // last of a kind is gone; HasBuilding answers that.
    BuildingRemoved.Raise(this, structure);
}

bool UnitComponentRegistry::HasBuilding(Object* structure)
{
    return IndexOfName(buildingNames, Object::get_name(structure)) >= 0;
}

// Does not compare with the old level: setting the same value raises LevelsChanged again.
void UnitComponentRegistry::SetUpgradeLevel0(int32_t level)
{
    upgradeLevel0 = level;
    LevelsChanged.Raise(this);
}

void UnitComponentRegistry::SetUpgradeLevel1(int32_t level)
{
    upgradeLevel1 = level;
    LevelsChanged.Raise(this);
}

void UnitComponentRegistry::SetUpgradeLevel2(int32_t level)
{
    upgradeLevel2 = level;
    LevelsChanged.Raise(this);
}

int32_t UnitComponentRegistry::GetUpgradeLevel0()
{
    return upgradeLevel0;
}

int32_t UnitComponentRegistry::GetUpgradeLevel1()
{
    return upgradeLevel1;
}

int32_t UnitComponentRegistry::GetUpgradeLevel2()
{
    return upgradeLevel2;
}

// To change several levels with one event, store the first two and set the last: LevelsChanged is
// raised once, and its handlers read all three new values.
void UnitComponentRegistry::StoreUpgradeLevel0(int32_t level)
{
    upgradeLevel0 = level;
}

void UnitComponentRegistry::StoreUpgradeLevel1(int32_t level)
{
    upgradeLevel1 = level;
}

void UnitComponentRegistry::StoreUpgradeLevel2(int32_t level)
{
    upgradeLevel2 = level;
}

void UnitComponentRegistry::PrintComponents()
{
    if (research == nullptr)
        return;
    // Records are never removed, so the entries are dense and in the order they were made.
    for (int32_t i = 0; i < research->count; ++i)
    {
        ResearchRecord* record = osk::ArrayElements<ResearchRecord*>(research->values)[i];
        if (record == nullptr)
            continue;
        const std::string line = "Research " + osk::ToUtf8(record->name) + ": " + ResearchStateName(record->state) +
                                 " (" + std::to_string(record->progress) + "%)";
        TevraEngine::Debug::Log(osk::NewString(line));
    }
}

OSK_DEFINE_CLASS(UnitComponentRegistry, kGameImageName, kGameNamespace)
{
    OSK_FIELD(BuildingAdded);
    OSK_FIELD(BuildingRemoved);
    OSK_FIELD(ResearchChanged);
    OSK_FIELD(ComponentUnlocked);
    OSK_FIELD(LevelsChanged);
    // TypeIs supplies the key and value types, which the C++ field type does not carry.
    OSK_FIELD(research, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&ResearchTableClass));
    OSK_FIELD(unlockedNames, osk::TypeIs(&NameListClass));
    OSK_FIELD(buildingNames, osk::TypeIs(&NameListClass));
    OSK_FIELD(upgradeLevel0);
    OSK_FIELD(upgradeLevel1);
    OSK_FIELD(upgradeLevel2);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(FindByTag, "tag");
    OSK_METHOD(GetOrCreateResearch, "component");
    OSK_METHOD(FindResearch, "component");
    OSK_METHOD(OnResearchChanged, "record");
    OSK_METHOD(IsResearched, "component");
    OSK_METHOD(AreAllResearched, osk::Param("components", &ComponentArrayClass));
    OSK_METHOD(Unlock, "component");
    OSK_METHOD(IsUnlocked, "component");
    OSK_METHOD(RegisterBuilding, "structure");
    OSK_METHOD(UnregisterBuilding, "structure");
    OSK_METHOD(HasBuilding, "structure");
    OSK_METHOD(SetUpgradeLevel0, "level");
    OSK_METHOD(SetUpgradeLevel1, "level");
    OSK_METHOD(SetUpgradeLevel2, "level");
    OSK_METHOD(GetUpgradeLevel0);
    OSK_METHOD(GetUpgradeLevel1);
    OSK_METHOD(GetUpgradeLevel2);
    OSK_METHOD(StoreUpgradeLevel0, "level");
    OSK_METHOD(StoreUpgradeLevel1, "level");
    OSK_METHOD(StoreUpgradeLevel2, "level");
    OSK_METHOD(PrintComponents, osk::WithAttribute(&ContextMenuClass, &PrintComponentsMenu));
}
} // namespace Game
