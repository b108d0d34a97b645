#pragma once
// Views: a rectangle of the interface with a transform, a content scale, safe-area insets and
// subviews. Layout runs when asked for (setNeedsLayout then layoutIfNeeded) and whenever the
// bounds size changes. A view does not own its subviews: whoever creates a view keeps it, and a
// view that goes away leaves its superview and lets go of its subviews. Main thread only.
#include <memory>
#include <vector>
#include "Platform/UIKit/CGGeometry.h"

class UIWindow;

struct UIEdgeInsets
{
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
};

enum UIViewAutoresizing
{
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleWidth = 2,
    UIViewAutoresizingFlexibleHeight = 16,
};

class UIView
{
public:
    UIView();
    explicit UIView(const CGRect& frame);
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    // The frame is the bounds' size placed around the center (the transform is not applied).
    CGRect frame() const;
    void setFrame(const CGRect& frame);
    CGRect bounds() const { return m_Bounds; }
    // A new size lays the view out (and, through autoresizing, its flexible subviews).
    void setBounds(const CGRect& bounds);
    CGPoint center() const { return m_Center; }
    void setCenter(const CGPoint& center) { m_Center = center; }
    CGAffineTransform transform() const { return m_Transform; }
    void setTransform(const CGAffineTransform& transform) { m_Transform = transform; }

    double contentScaleFactor() const { return m_ContentScaleFactor; }
    virtual void setContentScaleFactor(double scale);
    int autoresizingMask() const { return m_AutoresizingMask; }
    void setAutoresizingMask(int mask) { m_AutoresizingMask = mask; }
    bool isMultipleTouchEnabled() const { return m_MultipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_MultipleTouchEnabled = enabled; }
    bool isHidden() const { return m_Hidden; }
    void setHidden(bool hidden) { m_Hidden = hidden; }

    // The insets the system keeps free of bars, rounded corners and cutouts. Set by the window
    // (or by tests); a change calls safeAreaInsetsDidChange.
    UIEdgeInsets safeAreaInsets() const { return m_SafeAreaInsets; }
    void setSafeAreaInsets(const UIEdgeInsets& insets);
    virtual void safeAreaInsetsDidChange() {}

    // A new view that shows what this one shows now (its bounds; there are no pixels to copy on
    // this platform). The caller owns it.
    std::unique_ptr<UIView> snapshotViewAfterScreenUpdates(bool afterUpdates);

    void addSubview(UIView* view);
    void removeFromSuperview();
    void bringSubviewToFront(UIView* view);
    const std::vector<UIView*>& subviews() const { return m_Subviews; }
    UIView* superview() const { return m_Superview; }
    // The window the view is in, or null.
    UIWindow* window();

    void setNeedsLayout() { m_NeedsLayout = true; }
    bool needsLayout() const { return m_NeedsLayout; }
    // Runs layoutSubviews when a layout is pending, then lays out the subviews that need it.
    void layoutIfNeeded();
    virtual void layoutSubviews();

    // Whether changes animate (the system's global switch).
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // The window overrides it.
    virtual UIWindow* asWindow() { return nullptr; }

private:
    CGRect m_Bounds;
    CGPoint m_Center;
    CGAffineTransform m_Transform;
    UIEdgeInsets m_SafeAreaInsets;
    double m_ContentScaleFactor = 1.0;
    int m_AutoresizingMask = UIViewAutoresizingNone;
    bool m_Hidden = false;
    bool m_MultipleTouchEnabled = false;
    bool m_NeedsLayout = true;
    UIView* m_Superview = nullptr;
    std::vector<UIView*> m_Subviews;
};
