#pragma once
// The realtime-GI module's interface to the core, as far as scene loading uses it. Reached
// through GetIEnlighten (ModuleInterfaces.h), null while no GI module is registered.

class IEnlighten
{
public:
    virtual ~IEnlighten() {}
    // A scene load starts reading its files (loading thread).
    virtual void SceneLoadStart() = 0;
};
