#pragma once
// One virtual axis of the legacy input model ("Horizontal", "Fire1", "Mouse X"...): how keys,
// mouse movement or a joystick axis drive a value that scripts read by name.
//
//   axis.SetName("Jump");               // also caches the name's hash for lookups
//   axis.Update(GetInputManager(), dt); // once per frame
#include <cstdint>
#include <type_traits>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Core/TriviallyRelocatable.h"
#include "Runtime/Input/KeyNames.h"

class InputManager;
class TypeTreeGenerate;

// FNV-1a, 32 bits, of the bytes of a name: axes compare it before comparing names.
uint32_t HashAxisName(const char* bytes, size_t length);

struct InputAxis
{
    enum Type
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2
    };

    core::string m_Name;
    uint32_t nameHash = HashAxisName("", 0);
    core::string descriptiveName;
    core::string descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;
    int32_t type = kKeyOrMouseButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    int32_t axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

    static const char* GetTypeString() { return "InputAxis"; }

    void SetName(const core::string& name);
    void RecomputeNameHash() { nameHash = HashAxisName(m_Name.c_str(), m_Name.size()); }

    // Advances the value by one frame of dt seconds from the input manager's state.
    void Update(const InputManager& input, float dt);
    // Moves the value back towards 0 by gravity x dt, stopping at 0.
    void ApplyGravity(float dt);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
        transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    if constexpr (TransferFunction::IsReading())
        RecomputeNameHash();
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    // Buttons are stored by key name; a name that is no key reads as no button.
    int32_t* const buttons[] = {&negativeButton, &positiveButton, &altNegativeButton, &altPositiveButton};
    const char* const names[] = {"negativeButton", "positiveButton", "altNegativeButton", "altPositiveButton"};
    for (int i = 0; i < 4; ++i)
    {
        core::string name;
        if constexpr (!TransferFunction::IsReading())
            name = KeyToString(*buttons[i]);
        transfer.Transfer(name, names[i]);
        if constexpr (TransferFunction::IsReading())
            *buttons[i] = StringToKey(name);
    }
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

namespace core
{
template <>
struct is_trivially_relocatable<InputAxis> : std::true_type
{
};
} // namespace core
