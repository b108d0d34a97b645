#pragma once
// Keeps the new input system's controller devices in step with the connected game controllers:
// a rescan registers controllers that appeared and removes those that went away (a controller
// that comes back gets a new device ID), and each poll sends the elements that changed as the
// controller's state. The pause button, which reports no release, is sent as a press and a
// release. Main thread only.
#include <cstdint>
#include <vector>
#include "Platform/GameController/GCController.h"

class NewInputBackend;

class NewInputControllers
{
public:
    explicit NewInputControllers(NewInputBackend& backend) : m_Backend(backend) {}
    ~NewInputControllers();
    NewInputControllers(const NewInputControllers&) = delete;
    NewInputControllers& operator=(const NewInputControllers&) = delete;

    void Rescan();
    // Rescans first, so a controller that went away is never read.
    void Poll();
    // The device ID of a connected controller; 0 when it has none.
    uint32_t GetDeviceId(const GCController* controller) const;

private:
    struct Known
    {
        GCController* controller = nullptr;
        uint32_t deviceId = 0;
        float buttons[16] = {};
        bool pressed[16] = {};
        float axes[4] = {};
        bool connected = false;
        GCController::PauseHandler previousPauseHandler;
    };
    void ReadElements(Known& known);

    NewInputBackend& m_Backend;
    std::vector<Known> m_Known;
};
