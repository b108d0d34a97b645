#include "Platform/UIKit/UIScreen.h"
#include <memory>
#include <mutex>

namespace
{
struct ScreenState
{
    std::mutex mutex;
    std::vector<std::unique_ptr<UIScreen>> screens;
};

ScreenState& GetState()
{
    static ScreenState s_State;
    return s_State;
}

void EnsureDefault(ScreenState& state)
{
    if (state.screens.empty())
        state.screens.push_back(std::make_unique<UIScreen>(UIScreenDescription()));
}

bool IsValid(const UIScreenDescription& screen)
{
    return screen.width > 0.0 && screen.height > 0.0 && screen.scale > 0.0 && screen.maximumFramesPerSecond >= 1 &&
           screen.maximumFramesPerSecond <= 1000;
}
} // namespace

std::vector<UIScreen*> UIScreen::screens()
{
    ScreenState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    EnsureDefault(state);
    std::vector<UIScreen*> result;
    for (const auto& screen : state.screens)
        result.push_back(screen.get());
    return result;
}

UIScreen* UIScreen::mainScreen()
{
    ScreenState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    EnsureDefault(state);
    return state.screens.front().get();
}

CGRect UIScreen::bounds() const
{
    CGRect rect;
    rect.width = m_Description.width;
    rect.height = m_Description.height;
    return rect;
}

double UIScreen::scale() const
{
    return m_Description.scale;
}

int UIScreen::maximumFramesPerSecond() const
{
    return m_Description.maximumFramesPerSecond;
}

UIDisplayGamut UIScreen::displayGamut() const
{
    return m_Description.displayGamut;
}

namespace uikit
{
bool SetScreens(const std::vector<UIScreenDescription>& screens)
{
    if (screens.empty())
        return false;
    for (const UIScreenDescription& screen : screens)
    {
        if (!IsValid(screen))
            return false;
    }
    ScreenState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.screens.clear();
    for (const UIScreenDescription& screen : screens)
        state.screens.push_back(std::make_unique<UIScreen>(screen));
    return true;
}

void ResetScreens()
{
    ScreenState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.screens.clear();
}
} // namespace uikit
