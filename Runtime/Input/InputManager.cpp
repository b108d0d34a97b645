/*
 * Turns raw key, mouse and joystick state into named virtual axes and buttons. Setters such as
 * SetKeyState and SetJoystickAxis record the state, Process hands it to the axis entries, and the
 * Get functions look entries up by name. Several entries may share a name, so a lookup does not
 * settle for the first one that bears it. InputEndFrame has to run after the frame's readers,
 * because it drops the down and up bits they rely on.
 */
#include "Runtime/Input/InputManager.h"
#include <cmath>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    MakeDefaultAxes();
}

InputManager::~InputManager() = default;

void InputManager::Reset()
{
    Super::Reset();
    // MakeDefaultAxes only appends, so without this clear a reset would leave the old axes in
    // front of a second set of defaults.
    m_Axes.clear();
    MakeDefaultAxes();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Live input starts from zero here, so no axis value or held key carries over.
    ResetInputAxes();
}

// Key names are resolved to codes once, here, and lookups then work on the codes. An empty or
// unknown name becomes 0, which AnyAxisButton treats as "no button".
void InputManager::AddAxis(const char* name, int type, const char* positive, const char* negative,
                           const char* altPositive, const char* altNegative, float gravity, float dead,
                           float sensitivity, bool snap, bool invert, int axis)
{
    InputAxis entry;
    entry.SetName(core::string(name));
    entry.type = type;
    entry.positiveButton = StringToKey(positive);
    entry.negativeButton = StringToKey(negative);
    entry.altPositiveButton = StringToKey(altPositive);
    entry.altNegativeButton = StringToKey(altNegative);
    entry.gravity = gravity;
    entry.dead = dead;
    entry.sensitivity = sensitivity;
    entry.snap = snap;
    entry.invert = invert;
    entry.axis = axis;
    m_Axes.push_back(entry);
}

void InputManager::MakeDefaultAxes()
{
    const int key = InputAxis::kKeyOrMouseButton;
    const int mouse = InputAxis::kMouseMovement;
    const int stick = InputAxis::kJoystickAxis;
    AddAxis("Horizontal", key, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0);
    AddAxis("Vertical", key, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0);
    AddAxis("Fire1", key, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0);
    AddAxis("Fire2", key, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0);
    AddAxis("Fire3", key, "left shift", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0);
    AddAxis("Jump", key, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0);
    AddAxis("Mouse X", mouse, "", "", "", "", 0, 0, 0.1f, false, false, 0);
    AddAxis("Mouse Y", mouse, "", "", "", "", 0, 0, 0.1f, false, false, 1);
    AddAxis("Mouse ScrollWheel", mouse, "", "", "", "", 0, 0, 0.1f, false, false, 2);
    // These entries repeat names used above on purpose: the keyboard and the stick each get an
    // entry of their own, and StrongestAxis picks between them on every read.
    AddAxis("Horizontal", stick, "", "", "", "", 0, 0.19f, 1, false, false, 0);
    AddAxis("Vertical", stick, "", "", "", "", 0, 0.19f, 1, false, true, 1);
    AddAxis("Fire1", key, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0);
    AddAxis("Fire2", key, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0);
    AddAxis("Fire3", key, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0);
    AddAxis("Jump", key, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0);
    AddUIAxes();
}

// "Submit" needs two entries because one entry holds just two positive buttons, and four keys
// trigger it: return, joystick button 0, enter and space. "return" is code 13 and "enter" the
// keypad's 271.
void InputManager::AddUIAxes()
{
    const int key = InputAxis::kKeyOrMouseButton;
    AddAxis("Submit", key, "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0);
    AddAxis("Submit", key, "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0);
    AddAxis("Cancel", key, "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0);
}

// Serves GetAxis and GetAxisRaw, which differ only in the member they pass as field. The hash
// comparison rejects most entries cheaply; the name comparison then rules out two names with the
// same hash.
template <typename Field>
float InputManager::StrongestAxis(const core::string& name, Field field) const
{
    const uint32_t hash = HashAxisName(name.c_str(), name.size());
    float best = 0.0f;
    for (const InputAxis& entry : m_Axes)
    {
        if (entry.nameHash != hash || entry.m_Name != name)
            continue;
        const float candidate = entry.*field;
        // Strength is the distance from zero and the sign survives: -0.4 from the keys and 0.7
        // from the stick give 0.7, while -0.9 and 0.7 give -0.9. The strict comparison keeps the
        // earlier entry on a tie.
        if (std::fabs(candidate) > std::fabs(best))
            best = candidate;
    }
    return best;
}

float InputManager::GetAxis(const core::string& name) const
{
    return StrongestAxis(name, &InputAxis::value);
}

float InputManager::GetAxisRaw(const core::string& name) const
{
    return StrongestAxis(name, &InputAxis::rawValue);
}

// The state argument is one of GetKey, GetKeyDown or GetKeyUp, so the three button queries share
// one search. Negative buttons count as much as positive ones: "left" makes the "Horizontal"
// button read as held.
bool InputManager::AnyAxisButton(const core::string& name, bool (InputManager::*state)(int) const) const
{
    const uint32_t hash = HashAxisName(name.c_str(), name.size());
    for (const InputAxis& entry : m_Axes)
    {
        if (entry.nameHash != hash || entry.m_Name != name)
            continue;
        for (int code : {entry.positiveButton, entry.negativeButton, entry.altPositiveButton, entry.altNegativeButton})
            if (code != 0 && (this->*state)(code))
                return true;
    }
    return false;
}

bool InputManager::GetButton(const core::string& name) const
{
    // The second test catches a key pressed and released within one frame: its held bit is already
    // clear, but its down bit stays until InputEndFrame, so the press is still seen.
    return AnyAxisButton(name, &InputManager::GetKey) || AnyAxisButton(name, &InputManager::GetKeyDown);
}

bool InputManager::GetButtonDown(const core::string& name) const
{
    return AnyAxisButton(name, &InputManager::GetKeyDown);
}

bool InputManager::GetButtonUp(const core::string& name) const
{
    return AnyAxisButton(name, &InputManager::GetKeyUp);
}

namespace
{
bool IsKeyCode(int code)
{
    // Has to pass before a code reaches a bitset: test and set throw on a position out of range,
    // and a negative code cast to size_t becomes a huge one.
    return code >= 0 && code < kKeyCount;
}
} // namespace

bool InputManager::GetKey(int code) const
{
    return IsKeyCode(code) && m_KeyHeld.test(static_cast<size_t>(code));
}

bool InputManager::GetKeyDown(int code) const
{
    return IsKeyCode(code) && m_KeyDownThisFrame.test(static_cast<size_t>(code));
}

bool InputManager::GetKeyUp(int code) const
{
    return IsKeyCode(code) && m_KeyUpThisFrame.test(static_cast<size_t>(code));
}

void InputManager::SetKeyState(int code, bool down)
{
    // Codes come from the shell and from controllers: one outside the table changes nothing.
    if (!IsKeyCode(code))
        return;
    const size_t bit = static_cast<size_t>(code);
    if (down)
    {
        // Only the change from up to down counts, so repeated down reports for a held key do not
        // raise the down bit again. The old held bit must be read before it is set below.
        if (!m_KeyHeld.test(bit))
            m_KeyDownThisFrame.set(bit);
        m_KeyHeld.set(bit);
    }
    else
    {
        // A release counts only for a key known to be held. After ResetInputAxes has cleared the
        // held bits, a late release therefore raises no up bit.
        if (m_KeyHeld.test(bit))
            m_KeyUpThisFrame.set(bit);
        m_KeyHeld.reset(bit);
    }
}

void InputManager::SetJoystickAxis(int row, int axis, float value)
{
    if (row < 0 || row >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    m_JoystickAxes[row][axis] = value;
}

float InputManager::GetJoystickAxis(int row, int axis) const
{
    if (row < 0 || row >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.0f;
    return m_JoystickAxes[row][axis];
}

// Joysticks are combined before the axes update, because each entry receives this manager and must
// find row 0 up to date.
void InputManager::Process()
{
    // Row 0 takes, axis by axis, the strongest value of any joystick.
    float* combined = m_JoystickAxes[0];
    // Row 0 is rebuilt from nothing each time, so a value set there directly lasts only until this
    // point. With 0.3 on joystick 1 and -0.8 on joystick 2, the row ends up with -0.8.
    for (int i = 0; i < kJoystickAxisCount; ++i)
        combined[i] = 0.0f;
    for (int row = 1; row < kJoystickRowCount; ++row)
        for (int i = 0; i < kJoystickAxisCount; ++i)
            if (std::fabs(m_JoystickAxes[row][i]) > std::fabs(combined[i]))
                combined[i] = m_JoystickAxes[row][i];

    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the axes still update, with a step of zero seconds.
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& entry : m_Axes)
        entry.Update(*this, dt);
}

void InputManager::InputEndFrame()
{
    // Held bits stay, since a key may be down for many frames. A down or up bit left here would
    // report the same press or release again next frame.
    m_KeyDownThisFrame.reset();
    m_KeyUpThisFrame.reset();
    m_MouseDelta = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    m_InputString.clear();
}

// The axis definitions survive, as do the mouse position and the typed text.
void InputManager::ResetInputAxes()
{
    for (InputAxis& entry : m_Axes)
    {
        entry.value = 0.0f;
        entry.rawValue = 0.0f;
    }
    m_KeyHeld.reset();
    m_KeyDownThisFrame.reset();
    m_KeyUpThisFrame.reset();
    for (auto& row : m_JoystickAxes)
        for (float& value : row)
            value = 0.0f;
    m_MouseDelta = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
        transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
    {
        // StrongestAxis and AnyAxisButton compare nameHash first, so an entry whose hash did not
        // match its loaded name would never be found.
        for (InputAxis& entry : m_Axes)
            entry.RecomputeNameHash();
    }
    // Settings stored before the UI axes existed get them.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 1 settings are extended after the stored axes are in place, so the user's own
        // entries keep their positions and the UI axes follow them.
        if (transfer.IsVersionSmallerOrEqual(1))
            AddUIAxes();
    }
}

IMPLEMENT_OBJECT_CLASS(InputManager, kClassIDInputManager, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager* GetInputManagerPtr()
{
    Object* manager = GetManagerFromContext(ManagerContext::kInputManager);
    return DynamicObjectCast<InputManager>(manager);
}
