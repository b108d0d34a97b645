#pragma once
// A screen of a chosen size (and safe area, when one is given) for tests that depend on it.
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"

class SizedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    Rectf GetSafeArea() const override { return m_Safe.width > 0.0f ? m_Safe : ScreenManager::GetSafeArea(); }

    int m_Width = 1136;
    int m_Height = 640;
    Rectf m_Safe{0.0f, 0.0f, 0.0f, 0.0f};
};
