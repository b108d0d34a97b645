#pragma once
// The process-wide owner of playable-graph evaluation, as far as the player uses it: the
// application's pause reaches every playing graph. This build has no playable graphs yet, so the
// manager only keeps the pause state; the director core's manager takes its place with the same
// entry points. Main thread only.
//
//   GetDirectorManager().SetPaused(true);   // the player pauses

class DirectorManager
{
public:
    // Stores the pause state; every playable of every playing graph hears of it (none exists in
    // this build).
    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused; }

private:
    bool m_Paused = false;
};

// The manager, created on first call.
DirectorManager& GetDirectorManager();
