#pragma once
// The audio module's interface to the core, as far as scene loading and the player use it.
// Reached through GetIAudio (ModuleInterfaces.h), null while no audio module is registered.

class IAudio
{
public:
    virtual ~IAudio() {}
    // A single scene load is about to destroy the loaded scenes.
    virtual void BeforeScenesUnload() = 0;
    // The player pauses (true) or resumes (false): every playing sound with it.
    virtual void PauseAll(bool paused) = 0;
    // The application quits: the output stops.
    virtual void ShutdownOutput() = 0;
};
