/*
 * Appends the requested screen to the presented views, then runs the finish callback
 * synchronously.
 */
#include "Platform/GameKit/GKGameCenterViewController.h"
#include "Platform/GameKit/GameKitState.h"

void GKGameCenterViewController::present()
{
    gamekit::detail::AddPresentedView({m_ViewState, m_LeaderboardIdentifier, m_TimeScope});
    if (m_DidFinish)
        m_DidFinish();
}
