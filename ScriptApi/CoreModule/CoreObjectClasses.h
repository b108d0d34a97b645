#pragma once
// The core module's object classes are defined together, in one part of the image: they name
// one another in their methods (a game object's components, a component's game object), so
// every class record exists before any member is added. Each class's source adds its members.
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace TevraEngine
{
struct CoreObjectClasses
{
    osk::Class* object = nullptr;
    osk::Class* gameObject = nullptr;
    osk::Class* component = nullptr;
    osk::Class* behaviour = nullptr;
    osk::Class* scriptBehaviour = nullptr;
    osk::Class* transform = nullptr;
};

// The records; null members before the core module is defined.
const CoreObjectClasses& GetCoreObjectClasses();

void DefineObjectMembers(osk::ClassBuilder& builder, const CoreObjectClasses& classes);
void DefineGameObjectMembers(osk::ClassBuilder& builder, const CoreObjectClasses& classes);
void DefineComponentMembers(osk::ClassBuilder& builder, const CoreObjectClasses& classes);
void DefineBehaviourMembers(osk::ClassBuilder& builder, const CoreObjectClasses& classes);
void DefineScriptBehaviourMembers(osk::ClassBuilder& builder, const CoreObjectClasses& classes);
void DefineTransformMembers(osk::ClassBuilder& builder, const CoreObjectClasses& classes);
void DefineTransformEnumerator(osk::Image& image, const CoreObjectClasses& classes);
} // namespace TevraEngine
