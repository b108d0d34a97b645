#include "Runtime/Input/GUIEventManager.h"

void GUIEventManager::QueueEvent(const GUIInputEvent& event)
{
    switch (event.type)
    {
        case 9:
        case 10:
        case 11:
        case 15:
        case 16:
        case 20:
        case 21: return;
        default: m_Events.push_back(event);
    }
}

void GUIEventManager::Clear()
{
    // Cleared every frame: the storage stays for the next frame's events.
    m_Events.clear();
}

GUIEventManager& GetGUIEventManager()
{
    static GUIEventManager manager;
    return manager;
}
