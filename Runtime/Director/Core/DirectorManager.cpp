#include "Runtime/Director/Core/DirectorManager.h"

void DirectorManager::SetPaused(bool paused)
{
    m_Paused = paused;
}

DirectorManager& GetDirectorManager()
{
    static DirectorManager s_Manager;
    return s_Manager;
}
