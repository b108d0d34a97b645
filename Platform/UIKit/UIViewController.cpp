/*
 * Collects completions until the rotation's coordinator is completed, and forwards rotation
 * attempts to uikit.
 */
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIRotation.h"

void UIViewControllerTransitionCoordinator::animateAlongsideTransition(std::function<void()> completion)
{
    if (completion)
        m_Completions.push_back(std::move(completion));
}

void UIViewControllerTransitionCoordinator::complete()
{
    std::vector<std::function<void()>> completions;
    // The member is emptied before the calls, so a completion that queues another one does not
    // disturb this loop.
    completions.swap(m_Completions);
    for (const std::function<void()>& completion : completions)
        completion();
}

void UIViewController::viewWillTransitionToSize(CGSize, UIViewControllerTransitionCoordinator*) {}

void UIViewController::attemptRotationToDeviceOrientation()
{
    uikit::AttemptRotationToDeviceOrientation();
}
