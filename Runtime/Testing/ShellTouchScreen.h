#pragma once
// The process's touch input for the length of a test: a main view of 375 x 667 points on a screen
// of 750 x 1334 pixels (so a point is two pixels, y counted from the bottom), no live shell
// touches and nothing published. Afterwards the touches are cleared and the main view is gone.
//
//   ShellTouchScreen m_Screen;               // a fixture member
//   DeliverShellTouch(kTouchBegan, 1, 10, 600, 1.0);
//   FinishTouchFrame();                      // published at (20, 134)
#include "Platform/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/ShellTouches.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

class ShellTouchScreen
{
public:
    ShellTouchScreen()
    {
        GetTouchInput().SetScreenSizeQuery(&ScreenSize);
        SetTouchMainView(&m_MainView);
        Clear();
    }
    ~ShellTouchScreen()
    {
        Clear();
        SetTouchMainView(nullptr);
    }
    ShellTouchScreen(const ShellTouchScreen&) = delete;
    ShellTouchScreen& operator=(const ShellTouchScreen&) = delete;

    static Vector2f ScreenSize() { return Vector2f(750.0f, 1334.0f); }
    UIView& MainView() { return m_MainView; }

private:
    static void Clear()
    {
        ResetShellTouches();
        ResetTouchInput();
    }

    UIView m_MainView{CGRect{0, 0, 375, 667}};
};
