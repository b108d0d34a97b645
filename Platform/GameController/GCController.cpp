/*
 * Keeps the connected controllers in two vectors that run in step: one owns the objects, the other
 * holds the plain pointers that controllers() hands out. Connecting appends to both and
 * disconnecting erases the same index from both, so an index means the same controller in each.
 */
#include "Platform/GameController/GCController.h"
#include <algorithm>

namespace
{
bool g_FrameworkPresent = true;

std::vector<std::unique_ptr<GCController>>& OwnedControllers()
{
    static std::vector<std::unique_ptr<GCController>> owned;
    return owned;
}

std::vector<GCController*>& ControllerList()
{
    static std::vector<GCController*> list;
    return list;
}
} // namespace

void GCControllerButtonInput::setValue(float value)
{
    m_Value = std::clamp(value, 0.0f, 1.0f);
    // Taken from the clamped value, so setValue(-0.5) stores 0 and reads as not pressed, while 1.7
    // stores 1 and reads as pressed.
    m_Pressed = m_Value > 0.0f;
}

void GCControllerAxisInput::setValue(float value)
{
    m_Value = std::clamp(value, -1.0f, 1.0f);
}

GCControllerButtonInput* GCExtendedGamepad::valueForKey(std::string_view key)
{
    if (!m_HasOptionalButtons)
        return nullptr;
    // The order ties each name to its slot in m_Optional: "buttonMenu" matches at index 2 and
    // returns &m_Optional[2]. The two arrays must keep the same length.
    static constexpr std::string_view kKeys[] = {"leftThumbstickButton", "rightThumbstickButton", "buttonMenu",
                                                 "buttonOptions"};
    for (size_t i = 0; i < m_Optional.size(); ++i)
    {
        if (kKeys[i] == key)
            return &m_Optional[i];
    }
    return nullptr;
}

GCController::GCController(std::string vendorName, GCControllerProfile profile, bool attached, bool hasMotion)
    : m_VendorName(std::move(vendorName)), m_Attached(attached)
{
    if (profile == kGCProfileExtended)
        m_Extended = std::make_unique<GCExtendedGamepad>();
    else
        m_Basic = std::make_unique<GCGamepad>();
    if (hasMotion)
        m_Motion = std::make_unique<GCMotion>();
}

const std::vector<GCController*>& GCController::controllers()
{
    return ControllerList();
}

void GCController::pressPause()
{
    if (m_PauseHandler)
        m_PauseHandler(this);
}

namespace gamecontroller
{
bool IsFrameworkPresent()
{
    return g_FrameworkPresent;
}

void SetFrameworkPresent(bool present)
{
    g_FrameworkPresent = present;
}

GCController* ConnectController(const std::string& vendorName, GCControllerProfile profile, bool attached,
                                bool hasMotion)
{
    OwnedControllers().push_back(std::make_unique<GCController>(vendorName, profile, attached, hasMotion));
    // The pointer stays valid when the owning vector grows, since only the unique_ptr moves, not
    // the controller.
    ControllerList().push_back(OwnedControllers().back().get());
    return ControllerList().back();
}

bool DisconnectController(size_t index)
{
    if (index >= ControllerList().size())
        return false;
    // The pointer goes before its owner, so the list never holds a destroyed controller. Later
    // controllers move down one index.
    ControllerList().erase(ControllerList().begin() + static_cast<std::ptrdiff_t>(index));
    OwnedControllers().erase(OwnedControllers().begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

void DisconnectAll()
{
    ControllerList().clear();
    OwnedControllers().clear();
}
} // namespace gamecontroller
