#pragma once
// The renderers' transform-hierarchy change system "Renderer::kSystemParentHierarchy": a game
// object that carries renderers in the scene has its transform interested in it, and a new parent
// takes those renderers out of their sorting groups.
class GameObject;

void RegisterRendererParentHierarchySystem();
void UnregisterRendererParentHierarchySystem();
// Sets or clears the interest of the game object's transform (nothing without one).
void SetRendererParentHierarchyInterest(GameObject* gameObject, bool interested);
bool GetRendererParentHierarchyInterest(const GameObject& gameObject);
