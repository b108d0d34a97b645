#pragma once
// The device's back end for the event-based input system: it registers the touchscreen, the
// stylus, the hardware and on-screen keyboards and the game controllers with the input runtime
// and turns their callbacks into state and text events. It exists only when the player settings
// ask for the new input system's native back ends.
//
//   NewInputBackend backend(GetNativeInputRuntime());
//   backend.Initialize();
//   backend.ProcessTouches(touches);      // before the legacy touch tracking
//   backend.OnHardwareKey(97, true);      // "a" down
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

class CMMotionManager;
class MotionSensorDevice;
class NativeInputRuntime;
class NewInputControllers;

// A device state on its way into a STAT event: the 20-byte header, the format code, the state.
class InputStateEvent
{
public:
    InputStateEvent() = default;
    InputStateEvent(uint32_t format, size_t totalSize);
    void SetDevice(uint32_t deviceId);
    void SetTime(double time);
    template <typename T>
    void Put(size_t offset, T value);
    template <typename T>
    T Get(size_t offset) const;
    const uint8_t* Data() const { return m_Bytes.data(); }
    size_t Size() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};

// State formats of the devices (four-character codes).
extern const uint32_t kFormatTouch;      // TOUC, 60 bytes
extern const uint32_t kFormatPen;        // "PEN ", 60 bytes
extern const uint32_t kFormatKeys;       // KEYS, 40 bytes
extern const uint32_t kFormatController; // "IGC ", 108 bytes

// The bit of the keyboard state a legacy key code sets; -1 for codes without one.
int KeyboardStateBit(int keyCode);

class NewInputBackend
{
public:
    static constexpr int kMaxKeyCode = 310;
    static constexpr int kControllerButtonCount = 16;
    static constexpr int kControllerAxisCount = 4;
    static constexpr int kPauseButton = 14;

    NewInputBackend(NativeInputRuntime& runtime, TouchInput& touches);
    ~NewInputBackend();
    NewInputBackend(const NewInputBackend&) = delete;
    NewInputBackend& operator=(const NewInputBackend&) = delete;

    bool Initialize();
    void Shutdown();
    // Once a frame: the motion sensors' readings and the game controllers' changes.
    void PollDevices();

    void ProcessTouches(const TouchSet& touches);
    // Legacy key codes; codes above 310 and codes without a keyboard bit change nothing.
    void OnHardwareKey(int keyCode, bool down);
    // A key command's input (UTF-8): one TEXT event per UTF-16 unit.
    void OnHardwareKeyText(const std::string& input);
    void OnScreenKeyboardTextChanged(const std::string& text);
    // 0 shown, 1 done, 2 cancelled, 3 focus lost.
    void OnScreenKeyboardStatusChanged(int status);

    // Game controllers: registered when they connect; elements change their state.
    uint32_t ConnectController(const std::string& vendorName, bool extendedProfile);
    void DisconnectController(uint32_t deviceId);
    void SetControllerButton(uint32_t deviceId, int button, bool pressed, float value);
    void SetControllerAxis(uint32_t deviceId, int axis, float value);
    void OnControllerPaused(uint32_t deviceId);

    uint32_t GetTouchscreenId() const { return m_TouchscreenId; }
    uint32_t GetPenId() const { return m_PenId; }
    uint32_t GetKeyboardId() const { return m_KeyboardId; }
    uint32_t GetOnScreenKeyboardId() const { return m_OnScreenKeyboardId; }
    const std::u16string& GetComposedText() const { return m_ComposedText; }

private:
    int32_t AllocateTouchId();
    void OnStylusTouch(const UITouch& touch);
    void QueueState(const InputStateEvent& state);
    void QueueText(uint32_t deviceId, const std::u16string& text);

    NativeInputRuntime& m_Runtime;
    TouchInput& m_Touches;
    bool m_Initialized = false;

    int32_t m_LastTouchId = 0;
    std::map<const UITouch*, int32_t> m_TouchIds;
    uint32_t m_TouchscreenId = 0;
    uint32_t m_PenId = 0;
    InputStateEvent m_PenState;
    uint32_t m_KeyboardId = 0;
    InputStateEvent m_KeysState;
    uint32_t m_OnScreenKeyboardId = 0;
    std::u16string m_ComposedText;
    std::map<uint32_t, InputStateEvent> m_Controllers;
    std::unique_ptr<CMMotionManager> m_MotionManager;
    std::vector<std::unique_ptr<MotionSensorDevice>> m_Sensors;
    std::unique_ptr<NewInputControllers> m_ControllerScan;
};

// The player's back end: null unless InitializePlatformInput created it.
NewInputBackend* GetNewInputBackend();
bool CreateNewInputBackend();
void DestroyNewInputBackend();
