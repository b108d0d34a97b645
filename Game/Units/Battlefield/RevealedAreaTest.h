#pragma once
// The followers' test against the revealed areas: the scene's AreaSet, cached in a field of the
// caller and looked up again when the cached one is gone. Without an area set nothing counts as
// inside.
#include "Game/Interface/Areas/AreaSet.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Component.h"

namespace Game
{
// Frames between two tests of a follower's position.
inline constexpr int32_t kVisibilityPollInterval = 5;

AreaSet* CachedAreaSet(osk::Ref<AreaSet>& cache);
bool InsideRevealedArea(osk::Ref<AreaSet>& cache, TevraEngine::Vector3 point);
// Enables or disables every behaviour of the array (Behaviour[], null allowed, null entries skipped).
void SetBehavioursEnabled(osk::Array* behaviours, bool enabled);
// The game objects of every active renderer under the component's object, in hierarchy order.
osk::Array* RendererObjectsInChildren(TevraEngine::Component* component);
// The editor menu entry "Add all renderers" (a ContextMenu attribute) of the unit followers.
osk::Class* ContextMenuType();
void AddAllRenderersMenu(osk::Object* attribute);
osk::Class* GameObjectArrayType();
osk::Class* BehaviourArrayType();
} // namespace Game
