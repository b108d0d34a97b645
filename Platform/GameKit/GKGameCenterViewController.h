#pragma once
// Game Center's own screen (achievements or leaderboards). The stand-in has no display: presenting
// records the screen (GameKitState.h) and closes it at once, telling the delegate it finished.
#include <functional>
#include <string>

class GKGameCenterViewController
{
public:
    enum ViewState
    {
        GKGameCenterViewControllerStateLeaderboards = 0,
        GKGameCenterViewControllerStateAchievements = 1,
    };

    void setViewState(int state) { m_ViewState = state; }
    void setLeaderboardIdentifier(const std::string& identifier) { m_LeaderboardIdentifier = identifier; }
    void setLeaderboardTimeScope(int scope) { m_TimeScope = scope; }
    // Called when the screen closes.
    void setGameCenterDelegate(std::function<void()> didFinish) { m_DidFinish = std::move(didFinish); }
    void present();

private:
    int m_ViewState = GKGameCenterViewControllerStateLeaderboards;
    std::string m_LeaderboardIdentifier;
    int m_TimeScope = -1;
    std::function<void()> m_DidFinish;
};
