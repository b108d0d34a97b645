/*
 * Answers the location queries by shifting a stored point from the touch's own view into another
 * one: both origins are summed up to the top of the hierarchy, and their difference is applied.
 */
#include "Platform/UIKit/UITouch.h"
#include "Platform/UIKit/UIView.h"

namespace
{
// Where the view's coordinate origin lies in the coordinates of the top of its hierarchy.
CGPoint OriginInRoot(const UIView* view)
{
    CGPoint origin;
    for (const UIView* v = view; v; v = v->superview())
    {
        const CGRect frame = v->frame();
        const CGRect bounds = v->bounds();
        // A moved bounds origin shifts the content the other way: frame x 10 with bounds x 4 adds
        // 6.
        origin.x += frame.x - bounds.x;
        origin.y += frame.y - bounds.y;
    }
    return origin;
}
} // namespace

CGPoint UITouch::Convert(const CGPoint& point, const UIView* view) const
{
    if (!view || view == m_View)
        return point;
    const CGPoint from = OriginInRoot(m_View);
    const CGPoint to = OriginInRoot(view);
    // With from.x 30 and to.x 10, point x 5 becomes 25. Both views must share a root for this to
    // hold.
    return CGPoint{point.x + from.x - to.x, point.y + from.y - to.y};
}

CGPoint UITouch::locationInView(const UIView* view) const
{
    return Convert(m_Location, view);
}

CGPoint UITouch::previousLocationInView(const UIView* view) const
{
    return Convert(m_PreviousLocation, view);
}

CGPoint UITouch::preciseLocationInView(const UIView* view) const
{
    return Convert(m_PreciseLocation, view);
}

CGPoint UITouch::precisePreviousLocationInView(const UIView* view) const
{
    return Convert(m_PrecisePreviousLocation, view);
}
