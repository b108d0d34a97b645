#pragma once
// The project's legacy input settings and the per-frame input state (manager slot 1): the
// virtual axes scripts read by name, which keys are held or went down or up this frame, the
// mouse (or simulated mouse) position and movement, joystick axis values and the text typed
// this frame. The platform input code writes the state, the player loop advances it once per
// frame and script calls read it.
//
//   InputManager& input = *GetInputManagerPtr();
//   input.SetKeyState(StringToKey("space"), true);
//   input.Process();                    // EarlyUpdate: axes follow the state
//   float jump = input.GetAxis("Jump");
//   input.InputEndFrame();              // PostLateUpdate: this frame's down/up bits go
//
// Main thread only.
#include <bitset>
#include <cstdint>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

constexpr int kJoystickRowCount = 17;
constexpr int kJoystickAxisCount = 28;

class InputManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)

    InputManager(MemLabelId label, ObjectCreationMode mode);
    ~InputManager() override;

    // Empties the axes and rebuilds the 18 defaults; key and joystick state stay.
    void Reset() override;
    void CheckConsistency() override;

    const dynamic_array<InputAxis>& GetAxes() const { return m_Axes; }
    dynamic_array<InputAxis>& GetAxes() { return m_Axes; }

    // The strongest value among the axes of that name (ties keep the earlier axis); 0 when no
    // axis bears it.
    float GetAxis(const core::string& name) const;
    float GetAxisRaw(const core::string& name) const;
    // Whether any button of an axis of that name is held, went down or went up this frame;
    // false when no axis bears the name.
    bool GetButton(const core::string& name) const;
    bool GetButtonDown(const core::string& name) const;
    bool GetButtonUp(const core::string& name) const;

    // Held now, went down this frame, went up this frame; false for codes outside 0..669.
    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    // A key or button changed; codes outside 0..669 are ignored.
    void SetKeyState(int code, bool down);

    // Joystick values: row 0 combines all joysticks, rows 1..16 are joysticks 1..16. Rows or
    // axes out of range are ignored when set and read 0.
    void SetJoystickAxis(int row, int axis, float value);
    float GetJoystickAxis(int row, int axis) const;

    // Screen pixels, origin at the bottom left.
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    // Movement this frame: x, y, wheel x, wheel y.
    const Vector4f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector4f& delta) { m_MouseDelta = delta; }

    // Characters typed this frame (UTF-8).
    const core::string& GetInputString() const { return m_InputString; }
    void AppendInputString(const core::string& text) { m_InputString.append(text); }

    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool value) { m_SimulateMouseWithTouches = value; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool value) { m_TextFieldInput = value; }

    // Once per frame: combines the joysticks into row 0, then updates every axis by the time
    // manager's frame delta.
    void Process();
    // Clears this frame's down and up bits, the mouse movement and the typed text.
    void InputEndFrame();
    // Zeroes every axis value, key bit, joystick value and the mouse movement.
    void ResetInputAxes();

    // The player's quit state: the player's quit path sets it and the frame entry reads it; the
    // input manager itself never does. All clear at construction.
    bool GetShouldQuit() const { return m_ShouldQuit; }
    void SetShouldQuit(bool value) { m_ShouldQuit = value; }
    bool GetShouldUnload() const { return m_ShouldUnload; }
    void SetShouldUnload(bool value) { m_ShouldUnload = value; }
    int32_t GetExitCode() const { return m_ExitCode; }
    void SetExitCode(int32_t value) { m_ExitCode = value; }

private:
    void MakeDefaultAxes();
    // The UI axes ("Submit", "Submit", "Cancel"), also appended to settings stored before them.
    void AddUIAxes();
    void AddAxis(const char* name, int type, const char* positive, const char* negative, const char* altPositive,
                 const char* altNegative, float gravity, float dead, float sensitivity, bool snap, bool invert,
                 int axis);
    bool AnyAxisButton(const core::string& name, bool (InputManager::*state)(int) const) const;
    template <typename Field>
    float StrongestAxis(const core::string& name, Field field) const;

    dynamic_array<InputAxis> m_Axes;
    std::bitset<kKeyCount> m_KeyHeld;
    std::bitset<kKeyCount> m_KeyDownThisFrame;
    std::bitset<kKeyCount> m_KeyUpThisFrame;
    Vector4f m_MouseDelta{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f m_MousePosition{0.0f, 0.0f};
    float m_JoystickAxes[kJoystickRowCount][kJoystickAxisCount] = {};
    core::string m_InputString;
    bool m_TextFieldInput = false;
    bool m_ShouldUnload = false;
    bool m_ShouldQuit = false;
    int32_t m_ExitCode = 0;
    bool m_SimulateMouseWithTouches = true;
};

// The loaded input manager (manager slot 1); null before the managers load.
InputManager* GetInputManagerPtr();
