#pragma once
// The links that tie a live object into the hierarchy in memory, kept across a reread of the
// object from its file. The file's copy of them names the hierarchy as it was written: put in
// place of the live ones, a transform would list children that moved elsewhere (and forget ones
// added since, which still name it as their father), and a game object would drop components that
// still name it. Destroying either afterwards leaves the other side pointing at freed memory.
//
//   ReloadedObjectLinks links(object);   // before the read
//   ... read the object's data ...
//   links.Restore();                     // after it: live links back, read values applied
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/DynamicArray.h"

class Transform;

class ReloadedObjectLinks
{
public:
    explicit ReloadedObjectLinks(Object& object);
    ReloadedObjectLinks(const ReloadedObjectLinks&) = delete;
    ReloadedObjectLinks& operator=(const ReloadedObjectLinks&) = delete;

    // Puts the saved links back. A transform that is part of a live hierarchy then takes the
    // local values just read, through its setters, as if a script had set them.
    void Restore();

private:
    Transform* m_Transform = nullptr;
    Transform* m_Father = nullptr;
    dynamic_array<Transform*> m_Children;
    GameObject* m_GameObject = nullptr;
    GameObjectComponentArray m_Components;
};
