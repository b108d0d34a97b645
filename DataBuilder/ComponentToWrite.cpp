/*
 * Adds a component while the simulation is switched off, then puts the flag back to its earlier
 * value.
 */
#include "DataBuilder/ComponentToWrite.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/GameObjectUtility.h"

Component* AddComponentToWrite(GameObject& gameObject, const TypeRecord* type)
{
    const bool playing = IsSimulationActive();
    SetSimulationActive(false);
    Component* component = AddComponent(gameObject, type);
    SetSimulationActive(playing);
    return component;
}
