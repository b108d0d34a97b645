#pragma once
// The list of the lights that are enabled in active game objects, oldest first, with listeners
// that mirror it (global illumination), and the transform-change system through which moved
// lights get their shared data refreshed lazily, just before anyone reads it.
//
//   for (Light* light = GetLightManager()->GetFirstLight(); light != nullptr; light = light->GetNextLight())
//       ...
//
// Main thread only.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class Light;

class LightManager
{
public:
    class LightListener
    {
    public:
        virtual void OnLightAdded(Light& light) = 0;
        virtual void OnLightRemoved(Light& light) = 0;
        virtual void OnLightChanged(Light& light) = 0;

    protected:
        ~LightListener() = default;
    };

    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // A light already listed moves to the end.
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    // A listener registered late hears of every listed light; one removed hears them all go.
    void AddListener(LightListener& listener);
    void RemoveListener(LightListener& listener);
    void NotifyLightChanged(Light& light);

    bool IsTransformUpToDate(const Light& light) const;
    void FlushTransformChanges(const Light& light);
    // Refreshes the shared data of every light whose transform changed since the last call.
    void HandleTransformChanges();

    Light* GetFirstLight() const { return m_First; }
    size_t GetLightCount() const;

    // The transform-change system of lights; -1 while unregistered.
    static int32_t GetTransformSystem();

private:
    Light* m_First = nullptr;
    Light* m_Last = nullptr;
    dynamic_array<LightListener*> m_Listeners;
};

// Null before start-up and after shutdown.
LightManager* GetLightManager();
