/*
 * Turns touches, key callbacks and controller changes into events queued on the input runtime.
 * CreateNewInputBackend builds the single backend and publishes it once Initialize has registered
 * the devices; from then on callbacks arrive directly, while PollDevices drives the motion sensors
 * and the controller scan. The hardware keyboard, the pen and each controller keep a lasting
 * InputStateEvent that is edited and queued whole, because an event carries the full state; a
 * finger touch gets a fresh event instead. Shutdown takes things down in dependency order, and a
 * second call does nothing.
 */
#include "PlatformDependent/iPhonePlayer/NewInputBackend.h"
#include <cmath>
#include <cstring>
#include "Platform/CoreMotion/CMMotionManager.h"
#include "Platform/UIKit/UITouch.h"
#include "PlatformDependent/iPhonePlayer/MotionSensorDevices.h"
#include "PlatformDependent/iPhonePlayer/NewInputControllers.h"
#include "Platform/UIKit/UIView.h"
#include "Runtime/Input/InputDeviceDescriptor.h"
#include "Runtime/Input/NativeInputRuntime.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"

// The extern declarations in the header give these constants external linkage; a plain
// namespace-scope const would be local to this source file.
const uint32_t kFormatTouch = MakeFourCC('T', 'O', 'U', 'C');
const uint32_t kFormatPen = MakeFourCC('P', 'E', 'N', ' ');
const uint32_t kFormatKeys = MakeFourCC('K', 'E', 'Y', 'S');
const uint32_t kFormatController = MakeFourCC('I', 'G', 'C', ' ');

namespace
{
// Sizes cover the whole event: the 20-byte header, the 4-byte format code and the state, so state
// data starts at offset 24.
constexpr size_t kTouchStateSize = 60;
constexpr size_t kPenStateSize = 60;
// Leaves 40 - 24 = 16 bytes of state, room for 128 key bits.
constexpr size_t kKeysStateSize = 40;
constexpr size_t kControllerStateSize = 108;
// The button bits take 4 bytes at 24, the 16 button values 64 bytes from 28, and the 4 axes 16
// bytes from 92, which ends at 108. Changing one count moves everything behind it.
constexpr size_t kControllerButtonsOffset = 24;
constexpr size_t kControllerValuesOffset = 28;
constexpr size_t kControllerAxesOffset = 92;

// The keyboard state bits of the legacy key codes 0..310; 0 where a code has none.
struct KeyboardStateMap
{
    int bits[NewInputBackend::kMaxKeyCode + 1] = {};
    KeyboardStateMap()
    {
        // Codes that fit none of the consecutive runs below. 48 ("0") is here because its bit, 50,
        // follows that of "9" instead of preceding that of "1".
        const std::pair<int, int> single[] = {
            {8, 65},   {9, 3},    {13, 2},   {27, 60},  {32, 1},   {39, 5},   {44, 8},   {45, 13},
            {47, 9},   {48, 50},  {59, 6},   {61, 14},  {91, 12},  {92, 10},  {93, 11},  {96, 4},
            {266, 82}, {267, 78}, {268, 79}, {269, 81}, {270, 80}, {271, 77}, {272, 83}, {273, 63},
            {274, 64}, {275, 62}, {276, 61}, {301, 72}, {304, 51}, {306, 55}, {308, 53}, {310, 57},
        };
        for (const auto& [code, bit] : single)
            bits[code] = bit;
        // "1" to "9" take bits 41 to 49.
        for (int code = 49; code <= 57; ++code)
            bits[code] = 41 + (code - 49);
        // "a" to "z" take bits 15 to 40.
        for (int code = 97; code <= 122; ++code)
            bits[code] = 15 + (code - 97);
        // Codes 256 to 265 take bits 84 to 93, the highest in use and still below the 128 that
        // OnHardwareKey accepts.
        for (int code = 256; code <= 265; ++code)
            bits[code] = 84 + (code - 256);
    }
};

// The table is built on the first lookup and shared read-only afterwards.
const KeyboardStateMap& KeyMap()
{
    static const KeyboardStateMap map;
    return map;
}

// The product name is what tells the on-screen keyboard from the hardware one, as both register
// with the type "Keyboard".
InputDeviceDescriptor DeviceDescriptor(const char* type, const char* product = "")
{
    InputDeviceDescriptor descriptor;
    descriptor.interfaceName = "iOS";
    descriptor.type = type;
    descriptor.product = product;
    return descriptor;
}

std::unique_ptr<NewInputBackend> g_Backend;
} // namespace

// Writes the header fields that stay fixed for the life of the event: type at 0, total size at 4,
// format code at 20. The device ID at 6 and the time at 8 are filled in later, and every other
// byte starts as zero.
InputStateEvent::InputStateEvent(uint32_t format, size_t totalSize) : m_Bytes(totalSize, 0)
{
    Put<uint32_t>(0, kInputEventState);
    Put<uint16_t>(4, static_cast<uint16_t>(totalSize));
    Put<uint32_t>(20, format);
}

void InputStateEvent::SetDevice(uint32_t deviceId)
{
    // The header has only 16 bits for the ID, so higher bits are dropped.
    Put<uint16_t>(6, static_cast<uint16_t>(deviceId));
}

void InputStateEvent::SetTime(double time)
{
    Put<double>(8, time);
}

// Offsets count from the start of the event, not of the state. A write that would run past the end
// is dropped, so a default-constructed event, which has no bytes, ignores them all. memcpy keeps
// unaligned offsets legal.
template <typename T>
void InputStateEvent::Put(size_t offset, T value)
{
    if (offset + sizeof(T) <= m_Bytes.size())
        std::memcpy(m_Bytes.data() + offset, &value, sizeof(T));
}

// Reading past the end gives zero, matching the dropped writes of Put.
template <typename T>
T InputStateEvent::Get(size_t offset) const
{
    T value{};
    if (offset + sizeof(T) <= m_Bytes.size())
        std::memcpy(&value, m_Bytes.data() + offset, sizeof(T));
    return value;
}

// The template bodies live in this source file, so other files can link only against the types
// instantiated here. A new value type needs its own line.
template void InputStateEvent::Put<uint8_t>(size_t, uint8_t);
template void InputStateEvent::Put<uint16_t>(size_t, uint16_t);
template void InputStateEvent::Put<uint32_t>(size_t, uint32_t);
template void InputStateEvent::Put<int32_t>(size_t, int32_t);
template void InputStateEvent::Put<float>(size_t, float);
template void InputStateEvent::Put<double>(size_t, double);
template uint8_t InputStateEvent::Get<uint8_t>(size_t) const;
template uint16_t InputStateEvent::Get<uint16_t>(size_t) const;
template uint32_t InputStateEvent::Get<uint32_t>(size_t) const;
template int32_t InputStateEvent::Get<int32_t>(size_t) const;
template float InputStateEvent::Get<float>(size_t) const;
template double InputStateEvent::Get<double>(size_t) const;

// Zero in the table means "no bit", so bit 0 can't be assigned to a key. Code 32 gives 1, while
// code 65 has no entry and gives -1. The range check must come before the table is indexed.
int KeyboardStateBit(int keyCode)
{
    if (keyCode < 0 || keyCode > NewInputBackend::kMaxKeyCode)
        return -1;
    const int bit = KeyMap().bits[keyCode];
    return bit > 0 ? bit : -1;
}

NewInputBackend::NewInputBackend(NativeInputRuntime& runtime, TouchInput& touches)
    : m_Runtime(runtime), m_Touches(touches)
{
}

// Defined here, where the types held by the unique_ptr members are complete; the header only
// forward-declares them. After an explicit Shutdown this does nothing more.
NewInputBackend::~NewInputBackend()
{
    Shutdown();
}

// Registers the devices after telling the runtime that the input system is up. Sensors and the pen
// are registered only where the hardware reports them. Controllers already connected are picked up
// at once by the first Rescan, which calls back into ConnectController.
bool NewInputBackend::Initialize()
{
    m_Runtime.InputSystemInitialized();
    m_ControllerScan = std::make_unique<NewInputControllers>(*this);
    m_ControllerScan->Rescan();
    m_MotionManager = std::make_unique<CMMotionManager>();
    if (m_MotionManager->isAccelerometerAvailable())
        m_Sensors.push_back(
            std::make_unique<MotionSensorDevice>(MotionSensorDevice::kAccelerometer, *m_MotionManager, m_Runtime));
    if (m_MotionManager->isGyroAvailable())
        m_Sensors.push_back(
            std::make_unique<MotionSensorDevice>(MotionSensorDevice::kGyroscope, *m_MotionManager, m_Runtime));
    if (m_MotionManager->isDeviceMotionAvailable())
        m_Sensors.push_back(
            std::make_unique<MotionSensorDevice>(MotionSensorDevice::kMotion, *m_MotionManager, m_Runtime));
    m_KeyboardId = m_Runtime.RegisterInputDeviceFromDescriptor(DeviceDescriptor("Keyboard"), nullptr);
    // Kept between key events, so that pressing one key still reports the others that are held.
    m_KeysState = InputStateEvent(kFormatKeys, kKeysStateSize);
    m_KeysState.SetDevice(m_KeyboardId);
    m_LastTouchId = 0;
    m_TouchscreenId = m_Runtime.RegisterInputDeviceFromDescriptor(DeviceDescriptor("Touchscreen"), nullptr);
    // Without stylus support m_PenId stays 0, which OnStylusTouch takes as "no pen".
    if (m_Touches.IsStylusSupported())
    {
        m_PenId = m_Runtime.RegisterInputDeviceFromDescriptor(DeviceDescriptor("Pen"), nullptr);
        m_PenState = InputStateEvent(kFormatPen, kPenStateSize);
        m_PenState.SetDevice(m_PenId);
    }
    m_OnScreenKeyboardId =
        m_Runtime.RegisterInputDeviceFromDescriptor(DeviceDescriptor("Keyboard", "On-Screen Keyboard"), nullptr);
    m_Initialized = true;
    return true;
}

void NewInputBackend::Shutdown()
{
    if (!m_Initialized)
        return;
    m_Initialized = false;
    // The sensors hold a reference to the motion manager and stop their updates through it when
    // destroyed, so they must go first.
    m_Sensors.clear();
    m_MotionManager.reset();
    // Destroying the scan calls DisconnectController for each controller it knows, so
    // m_Controllers must still be filled here. The loop below removes those that were connected
    // without the scan.
    m_ControllerScan.reset();
    const double now = GetInputEventTime();
    for (const auto& entry : m_Controllers)
        m_Runtime.RemoveInputDevice(entry.first, now);
    m_Controllers.clear();
    m_TouchIds.clear();
    m_Runtime.InputSystemShutdown();
}

void NewInputBackend::PollDevices()
{
    for (const auto& sensor : m_Sensors)
        sensor->Update();
    // Null before Initialize and after Shutdown, when the sensor list is empty too.
    if (m_ControllerScan)
        m_ControllerScan->Poll();
}

void NewInputBackend::QueueState(const InputStateEvent& state)
{
    // The constructor, SetDevice and SetTime lay the first bytes out as the event header, which is
    // what lets the buffer be passed as one.
    m_Runtime.QueueInputEvent(reinterpret_cast<const InputEventHeader*>(state.Data()));
}

// The sum is done unsigned because signed overflow is undefined. 2147483647 is followed by
// -2147483648, and -1 by 1.
int32_t NewInputBackend::AllocateTouchId()
{
    // Wraps past the largest ID; 0 is never handed out.
    int32_t next = static_cast<int32_t>(static_cast<uint32_t>(m_LastTouchId) + 1u);
    if (next == 0)
        next = 1;
    m_LastTouchId = next;
    return next;
}

// Queues one event per finger touch and sends stylus touches to the pen. A touch is followed by
// its object's address, which maps to an ID from its first report until it ends or is cancelled. A
// touch in a bad state is logged and skipped without holding up the rest of the set.
void NewInputBackend::ProcessTouches(const TouchSet& touches)
{
    for (const std::shared_ptr<UITouch>& touch : touches)
    {
        if (!touch)
            continue;
        if (touch->type() == UITouchTypeStylus)
        {
            OnStylusTouch(*touch);
            continue;
        }
        const int phase = touch->phase();
        if (phase < UITouchPhaseBegan || phase > UITouchPhaseCancelled)
        {
            TEVRA_LOG_ERROR("Unknown touch event: %d", phase);
            continue;
        }
        int32_t id = 0;
        uint8_t statePhase = 0;
        auto found = m_TouchIds.find(touch.get());
        if (phase == UITouchPhaseBegan)
        {
            // A second "began" keeps the existing ID and queues nothing.
            if (found != m_TouchIds.end())
            {
                TEVRA_LOG_ERROR("Touch was already allocated");
                continue;
            }
            id = AllocateTouchId();
            m_TouchIds[touch.get()] = id;
            statePhase = 1;
        }
        else if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
        {
            if (found == m_TouchIds.end())
            {
                TEVRA_LOG_ERROR("Touch was already deallocated");
                continue;
            }
            id = found->second;
            // Erased at once, since a later touch may reuse the same object address and must get a
            // new ID.
            m_TouchIds.erase(found);
            statePhase = phase == UITouchPhaseEnded ? 3 : 4;
        }
        else if (found != m_TouchIds.end())
        {
            id = found->second;
            // Moved and stationary touches are both reported as phase 2.
            statePhase = 2;
        }
        else
        {
            // The touch moved but its start was never seen here, for example because it was down
            // before the backend existed. It is reported as newly begun, so that its ID starts
            // with phase 1.
            id = AllocateTouchId();
            m_TouchIds[touch.get()] = id;
            statePhase = 1;
        }

        const UIView* measure = m_Touches.GetMainView() ? m_Touches.GetMainView() : touch->view();
        const CGPoint location = touch->locationInView(touch->view());
        const Vector2f position = m_Touches.ViewPointToScreen(location.x, location.y, measure);
        const bool pressure = touch->type() == UITouchTypeStylus || m_Touches.IsForceTouchCapable();

        InputStateEvent state(kFormatTouch, kTouchStateSize);
        state.SetDevice(m_TouchscreenId);
        // Touch time stamps are on the input events' clock already.
        state.SetTime(touch->timestamp());
        state.Put<int32_t>(24, id);
        state.Put<float>(28, position.x);
        state.Put<float>(32, position.y);
        // Screens that can't measure force report a constant 1.
        state.Put<float>(44, pressure ? static_cast<float>(touch->force()) : 1.0f);
        state.Put<float>(48, static_cast<float>(touch->majorRadius()));
        state.Put<float>(52, static_cast<float>(touch->majorRadius()));
        state.Put<uint8_t>(56, statePhase);
        state.Put<uint8_t>(59, touch->type() == UITouchTypeIndirect ? 1 : 0);
        QueueState(state);
    }
}

// Updates the lasting pen state and queues it. Bit 0 of the buttons follows contact; other bits
// are carried over. An unknown phase is logged and leaves the buttons alone, but position and tilt
// are still sent.
void NewInputBackend::OnStylusTouch(const UITouch& touch)
{
    if (m_PenId == 0)
        return;
    const int phase = touch.phase();
    uint16_t buttons = m_PenState.Get<uint16_t>(56);
    if (phase == UITouchPhaseBegan || phase == UITouchPhaseMoved || phase == UITouchPhaseStationary)
        buttons |= 1;
    else if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
        buttons &= static_cast<uint16_t>(~1u);
    else
        TEVRA_LOG_ERROR("Unknown stylus event: %d", phase);

    const UIView* measure = m_Touches.GetMainView() ? m_Touches.GetMainView() : touch.view();
    const CGPoint location = touch.locationInView(touch.view());
    const Vector2f position = m_Touches.ViewPointToScreen(location.x, location.y, measure);
    const double altitude = touch.altitudeAngle();
    const double azimuth = touch.azimuthAngleInView(touch.view());
    const double maximum = touch.maximumPossibleForce();

    m_PenState.SetTime(touch.timestamp());
    m_PenState.Put<float>(24, position.x);
    m_PenState.Put<float>(28, position.y);
    // The tilt is the pen's direction projected on the screen: an upright pen (altitude 90
    // degrees) gives 0, 0, and a flat one gives a vector of length 1 along its azimuth.
    m_PenState.Put<float>(40, static_cast<float>(std::cos(altitude) * std::cos(azimuth)));
    m_PenState.Put<float>(44, static_cast<float>(std::cos(altitude) * std::sin(azimuth)));
    // A pen that reports no maximum force has no pressure scale.
    m_PenState.Put<float>(48, maximum > 0.0 ? static_cast<float>(touch.force() / maximum) : 0.0f);
    m_PenState.Put<uint16_t>(56, buttons);
    QueueState(m_PenState);
}

// Sets or clears one bit of the lasting key state, then queues all of it. For code 97 the bit is
// 15: byte 24 + 1 = 25, mask 1 << 7 = 0x80.
void NewInputBackend::OnHardwareKey(int keyCode, bool down)
{
    const int bit = KeyboardStateBit(keyCode);
    if (bit < 0 || bit >= 128)
        return;
    const size_t byteOffset = 24 + static_cast<size_t>(bit / 8);
    uint8_t bits = m_KeysState.Get<uint8_t>(byteOffset);
    const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    bits = down ? static_cast<uint8_t>(bits | mask) : static_cast<uint8_t>(bits & ~mask);
    m_KeysState.Put<uint8_t>(byteOffset, bits);
    m_KeysState.SetTime(GetInputEventTime());
    QueueState(m_KeysState);
}

// A character outside the basic plane takes two events, high surrogate first.
void NewInputBackend::QueueText(uint32_t deviceId, const std::u16string& text)
{
    for (char16_t unit : text)
        m_Runtime.QueueIntEvent(kInputEventText, deviceId, unit, GetInputEventTime());
}

void NewInputBackend::OnHardwareKeyText(const std::string& input)
{
    m_KeysState.SetTime(GetInputEventTime());
    QueueText(m_KeyboardId, ConvertUTF8toUTF16(input));
}

void NewInputBackend::OnScreenKeyboardTextChanged(const std::string& text)
{
    if (m_OnScreenKeyboardId == 0)
        return;
    // The full text is kept even when the event below is cut, because
    // OnScreenKeyboardStatusChanged sends it as text events on "done".
    m_ComposedText = ConvertUTF8toUTF16(text);
    // Zero-initialised, so units after the text read as 0.
    CompositionInputEvent event{};
    event.header.type = kInputEventComposition;
    event.header.sizeInBytes = sizeof(CompositionInputEvent);
    event.header.deviceId = static_cast<uint16_t>(m_OnScreenKeyboardId);
    event.header.time = GetInputEventTime();
    // The event holds 64 units; longer text is cut there, never past the record.
    size_t length = std::min(m_ComposedText.size(), kCompositionEventCapacity);
    // A cut between the halves of a surrogate pair drops the lone high half.
    if (length < m_ComposedText.size() && length > 0 && m_ComposedText[length - 1] >= 0xD800 &&
        m_ComposedText[length - 1] <= 0xDBFF)
        --length;
    event.length = static_cast<uint32_t>(length);
    std::memcpy(event.characters, m_ComposedText.data(), length * sizeof(char16_t));
    m_Runtime.QueueInputEvent(&event.header);
}

// Only "done" commits the composed text; shown, cancelled and focus lost discard it. Any other
// status changes nothing.
void NewInputBackend::OnScreenKeyboardStatusChanged(int status)
{
    if (status == 0 || status == 2 || status == 3)
        m_ComposedText.clear();
    else if (status == 1)
        QueueText(m_OnScreenKeyboardId, m_ComposedText);
}

// Returns the new device's ID, or 0 if the runtime refuses it, in which case no state is stored
// and later calls with that ID do nothing.
uint32_t NewInputBackend::ConnectController(const std::string& vendorName, bool extendedProfile)
{
    InputDeviceDescriptor descriptor = DeviceDescriptor("iOSGameController");
    descriptor.product = vendorName.empty() ? "Unknown" : vendorName;
    std::string json = descriptor.ToJson();
    // Drops the closing brace so that one more member can be appended; the brace is put back at
    // the end.
    json.pop_back();
    json += ",\"capabilities\":\"";
    std::string capabilities = "{\"controllerType\":";
    capabilities += extendedProfile ? "1}" : "0}";
    // The capabilities are a JSON document inside a JSON string, so their quotes must be escaped:
    // "capabilities":"{\"controllerType\":1}" for an extended profile.
    json += EscapeJsonString(capabilities);
    json += "\"}";
    const uint32_t id = m_Runtime.RegisterInputDevice(json, nullptr);
    if (id == 0)
        return 0;
    InputStateEvent state(kFormatController, kControllerStateSize);
    state.SetDevice(id);
    m_Controllers[id] = state;
    return id;
}

// An ID that is unknown or already removed is ignored, so the runtime gets one removal per
// connected controller.
void NewInputBackend::DisconnectController(uint32_t deviceId)
{
    auto found = m_Controllers.find(deviceId);
    if (found == m_Controllers.end())
        return;
    m_Runtime.RemoveInputDevice(deviceId, GetInputEventTime());
    m_Controllers.erase(found);
}

void NewInputBackend::SetControllerButton(uint32_t deviceId, int button, bool pressed, float value)
{
    auto found = m_Controllers.find(deviceId);
    // The range check also protects the layout: button 16 would write its value at 28 + 64 = 92,
    // over the first axis.
    if (found == m_Controllers.end() || button < 0 || button >= kControllerButtonCount)
        return;
    InputStateEvent& state = found->second;
    uint32_t bits = state.Get<uint32_t>(kControllerButtonsOffset);
    // Button 14, for example, is mask 0x4000, with its value at 28 + 56 = 84.
    bits = pressed ? (bits | (1u << button)) : (bits & ~(1u << button));
    state.Put<uint32_t>(kControllerButtonsOffset, bits);
    state.Put<float>(kControllerValuesOffset + 4 * static_cast<size_t>(button), value);
    state.SetTime(GetInputEventTime());
    QueueState(state);
}

void NewInputBackend::SetControllerAxis(uint32_t deviceId, int axis, float value)
{
    auto found = m_Controllers.find(deviceId);
    if (found == m_Controllers.end() || axis < 0 || axis >= kControllerAxisCount)
        return;
    InputStateEvent& state = found->second;
    // Axis 3 lands at 92 + 12 = 104, the last four bytes of the event.
    state.Put<float>(kControllerAxesOffset + 4 * static_cast<size_t>(axis), value);
    state.SetTime(GetInputEventTime());
    QueueState(state);
}

void NewInputBackend::OnControllerPaused(uint32_t deviceId)
{
    // The pause button reports no release: a press and a release are sent together.
    SetControllerButton(deviceId, kPauseButton, true, 1.0f);
    SetControllerButton(deviceId, kPauseButton, false, 0.0f);
}

NewInputBackend* GetNewInputBackend()
{
    return g_Backend.get();
}

// Succeeds without doing anything if a backend exists. The global is set only after Initialize, so
// GetNewInputBackend returns null while the devices are being registered.
bool CreateNewInputBackend()
{
    if (g_Backend)
        return true;
    auto backend = std::make_unique<NewInputBackend>(GetNativeInputRuntime(), GetTouchInput());
    if (!backend->Initialize())
        return false;
    g_Backend = std::move(backend);
    return true;
}

void DestroyNewInputBackend()
{
    // reset clears the pointer before it runs the destructor, so GetNewInputBackend already
    // returns null during Shutdown.
    g_Backend.reset();
}
