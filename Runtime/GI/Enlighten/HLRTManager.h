#pragma once
// The engine's kit update manager: the kit's multithreaded CPU update manager whose system
// factory makes every kit system an AtlasedSystem.
#include "Platform/GIKit/UpdateManager.h"

class HLRTManager final : public Enlighten::MultithreadCpuUpdateManager
{
public:
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);
    void Release() override;

protected:
    Enlighten::CpuSystem* CreateCpuSystem(const Enlighten::InputWorkspace* workspace,
                                          const Enlighten::DataBlock* visibility,
                                          const Enlighten::RadSystemCore* core) override;

private:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties)
        : Enlighten::MultithreadCpuUpdateManager(properties)
    {
    }
    ~HLRTManager() override;
};
