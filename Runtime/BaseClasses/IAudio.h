#pragma once
// The audio module's interface to the core, as far as scene loading uses it. Reached through
// GetIAudio (ModuleInterfaces.h), null while no audio module is registered.

class IAudio
{
public:
    virtual ~IAudio() {}
    // A single scene load is about to destroy the loaded scenes.
    virtual void BeforeScenesUnload() = 0;
};
