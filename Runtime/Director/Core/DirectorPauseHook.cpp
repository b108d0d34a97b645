/*
 * Keeps the latest pause state and forwards each change request to the one installed function;
 * installing does not replay it, so a late installer reads IsDirectorPaused.
 */
#include "Runtime/Director/Core/DirectorPauseHook.h"

namespace directorpausehook
{
DirectorPauseFunction s_Function = nullptr;
bool s_Paused = false;
} // namespace directorpausehook

void SetDirectorPauseHook(DirectorPauseFunction function)
{
    directorpausehook::s_Function = function;
}

void SetDirectorPaused(bool paused)
{
    directorpausehook::s_Paused = paused;
    if (directorpausehook::s_Function != nullptr)
        directorpausehook::s_Function(paused);
}

bool IsDirectorPaused()
{
    return directorpausehook::s_Paused;
}
