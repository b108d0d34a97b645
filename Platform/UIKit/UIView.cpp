/*
 * Stores a view's geometry as bounds and center and derives the frame from them, so a size change
 * passes through setBounds, which stretches flexible subviews and lays out at once. The hierarchy
 * consists of raw pointers in both directions, which adding, removing and destroying a view keep
 * in step. Whether animations are enabled is one flag shared by all views.
 */
#include "Platform/UIKit/UIView.h"
#include <algorithm>

namespace
{
bool s_AnimationsEnabled = true;
}

UIView::UIView() = default;

UIView::UIView(const CGRect& frame)
{
    setFrame(frame);
}

UIView::~UIView()
{
    // Both directions are unlinked here, because the superview's list and the subviews' back
    // pointers would otherwise still name a destroyed view.
    removeFromSuperview();
    for (UIView* subview : m_Subviews)
        subview->m_Superview = nullptr;
}

CGRect UIView::frame() const
{
    CGRect frame;
    frame.width = m_Bounds.width;
    frame.height = m_Bounds.height;
    frame.x = m_Center.x - frame.width / 2.0;
    frame.y = m_Center.y - frame.height / 2.0;
    return frame;
}

void UIView::setFrame(const CGRect& frame)
{
    // The center is set before setBounds, which may run layout straight away; layout code would
    // otherwise read a frame at the old position. For x 10 and width 100 the center is 60, and
    // frame() gets back 60 - 50 = 10.
    m_Center.x = frame.x + frame.width / 2.0;
    m_Center.y = frame.y + frame.height / 2.0;
    CGRect bounds = m_Bounds;
    bounds.width = frame.width;
    bounds.height = frame.height;
    setBounds(bounds);
}

void UIView::setBounds(const CGRect& bounds)
{
    const bool resized = bounds.width != m_Bounds.width || bounds.height != m_Bounds.height;
    // The changes have to be taken before m_Bounds is overwritten. A bounds change that moves only
    // the origin is stored but triggers no layout.
    const double widthChange = bounds.width - m_Bounds.width;
    const double heightChange = bounds.height - m_Bounds.height;
    m_Bounds = bounds;
    if (!resized)
        return;
    m_NeedsLayout = true;
    for (UIView* subview : m_Subviews)
    {
        const int mask = subview->m_AutoresizingMask;
        if ((mask & (UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight)) == 0)
            continue;
        // The subview keeps its left and top edges and takes the whole change: when this view
        // grows from 100 to 150 wide, a flexible subview of 80 becomes 130. Its setFrame passes
        // the change on to its own subviews.
        CGRect frame = subview->frame();
        if (mask & UIViewAutoresizingFlexibleWidth)
            frame.width += widthChange;
        if (mask & UIViewAutoresizingFlexibleHeight)
            frame.height += heightChange;
        subview->setFrame(frame);
    }
    layoutIfNeeded();
}

void UIView::setContentScaleFactor(double scale)
{
    m_ContentScaleFactor = scale;
}

void UIView::setSafeAreaInsets(const UIEdgeInsets& insets)
{
    const bool changed = insets.top != m_SafeAreaInsets.top || insets.left != m_SafeAreaInsets.left ||
                         insets.bottom != m_SafeAreaInsets.bottom || insets.right != m_SafeAreaInsets.right;
    // Stored before the hook runs, so an override reads the new insets.
    m_SafeAreaInsets = insets;
    if (changed)
        safeAreaInsetsDidChange();
}

void UIView::addSubview(UIView* view)
{
    if (view == nullptr || view == this)
        return;
    // Leaving the old superview first keeps a view in one list only; adding it again to the same
    // superview moves it to the end.
    view->removeFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

std::unique_ptr<UIView> UIView::snapshotViewAfterScreenUpdates(bool)
{
    std::unique_ptr<UIView> snapshot = std::make_unique<UIView>(frame());
    // Carries over the bounds origin, which a frame does not contain; the size already matches.
    snapshot->setBounds(m_Bounds);
    return snapshot;
}

void UIView::removeFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    std::vector<UIView*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

void UIView::bringSubviewToFront(UIView* view)
{
    auto found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (found == m_Subviews.end())
        return;
    m_Subviews.erase(found);
    m_Subviews.push_back(view);
}

UIWindow* UIView::window()
{
    for (UIView* view = this; view != nullptr; view = view->m_Superview)
    {
        if (UIWindow* window = view->asWindow())
            return window;
    }
    return nullptr;
}

void UIView::layoutIfNeeded()
{
    if (m_NeedsLayout)
    {
        // Cleared before the call, so that a setNeedsLayout made inside layoutSubviews stays
        // pending instead of being wiped afterwards.
        m_NeedsLayout = false;
        layoutSubviews();
    }
    // A copy: layout may add or remove subviews.
    const std::vector<UIView*> subviews = m_Subviews;
    for (UIView* subview : subviews)
        subview->layoutIfNeeded();
}

void UIView::layoutSubviews() {}

void UIView::setAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

bool UIView::areAnimationsEnabled()
{
    return s_AnimationsEnabled;
}
