#pragma once
// Components that DataBuilder adds to the objects it makes to write into a bundle. Those objects
// are never played where they are made: a component that would take its place in the running
// world when added (a navigation agent looking for the navigation mesh, which the scene being
// built does not load) is added with the world not playing, and takes its place when the player
// loads it.
class Component;
class GameObject;
struct TypeRecord;

Component* AddComponentToWrite(GameObject& gameObject, const TypeRecord* type);
