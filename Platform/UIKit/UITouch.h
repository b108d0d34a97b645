#pragma once
// One finger or stylus on the screen, as the touch callbacks of a view report it. The shell (or
// a test) fills it in; locations are kept in the coordinates of the touch's own view and
// converted for other views through the view hierarchy (frame origins; transforms are not
// applied). Main thread only.
#include "Platform/UIKit/CGGeometry.h"

class UIView;

enum UITouchPhase
{
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

enum UITouchType
{
    UITouchTypeDirect = 0,
    UITouchTypeIndirect = 1,
    UITouchTypeStylus = 2,
};

class UITouch
{
public:
    int phase() const { return m_Phase; }
    void setPhase(int phase) { m_Phase = phase; }
    UITouchType type() const { return m_Type; }
    void setType(UITouchType type) { m_Type = type; }
    UIView* view() const { return m_View; }
    void setView(UIView* view) { m_View = view; }
    double timestamp() const { return m_Timestamp; }
    void setTimestamp(double timestamp) { m_Timestamp = timestamp; }
    int tapCount() const { return m_TapCount; }
    void setTapCount(int count) { m_TapCount = count; }

    double force() const { return m_Force; }
    void setForce(double force) { m_Force = force; }
    double maximumPossibleForce() const { return m_MaximumPossibleForce; }
    void setMaximumPossibleForce(double force) { m_MaximumPossibleForce = force; }
    double majorRadius() const { return m_MajorRadius; }
    void setMajorRadius(double radius) { m_MajorRadius = radius; }
    double majorRadiusTolerance() const { return m_MajorRadiusTolerance; }
    void setMajorRadiusTolerance(double tolerance) { m_MajorRadiusTolerance = tolerance; }
    double altitudeAngle() const { return m_AltitudeAngle; }
    void setAltitudeAngle(double angle) { m_AltitudeAngle = angle; }
    // The azimuth does not depend on the view here: views are not rotated against each other.
    double azimuthAngleInView(const UIView*) const { return m_AzimuthAngle; }
    void setAzimuthAngle(double angle) { m_AzimuthAngle = angle; }

    // Locations in the touch's own view.
    void setLocation(const CGPoint& point) { m_Location = point; }
    void setPreviousLocation(const CGPoint& point) { m_PreviousLocation = point; }
    void setPreciseLocation(const CGPoint& point) { m_PreciseLocation = point; }
    void setPrecisePreviousLocation(const CGPoint& point) { m_PrecisePreviousLocation = point; }

    // Locations in `view` (null or the touch's own view: unchanged).
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    CGPoint preciseLocationInView(const UIView* view) const;
    CGPoint precisePreviousLocationInView(const UIView* view) const;

private:
    CGPoint Convert(const CGPoint& point, const UIView* view) const;

    int m_Phase = UITouchPhaseBegan;
    UITouchType m_Type = UITouchTypeDirect;
    UIView* m_View = nullptr;
    double m_Timestamp = 0.0;
    int m_TapCount = 1;
    double m_Force = 0.0;
    double m_MaximumPossibleForce = 0.0;
    double m_MajorRadius = 0.0;
    double m_MajorRadiusTolerance = 0.0;
    double m_AltitudeAngle = 0.0;
    double m_AzimuthAngle = 0.0;
    CGPoint m_Location{};
    CGPoint m_PreviousLocation{};
    CGPoint m_PreciseLocation{};
    CGPoint m_PrecisePreviousLocation{};
};
