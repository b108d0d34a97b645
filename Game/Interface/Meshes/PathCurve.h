#pragma once
// Game.PathCurve: a curve through an array of points, chosen by their number: one point, a
// straight segment (clamped), a quadratic Bezier curve, or a Catmull-Rom spline that runs from the
// second point to the last but one. The curve holds the array it is given, not a copy.
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct PathCurve : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::Array> points; // Vector3[]

    void Ctor();
    void CtorWithPoints(osk::Array* curvePoints);
    static PathCurve* New(osk::Array* curvePoints);

    osk::Array* GetPoints();
    void SetPoints(osk::Array* curvePoints);
    // The length of the control polygon; 0 for fewer than two points.
    float GetLength();
    TevraEngine::Vector3 Evaluate(float t);
    TevraEngine::Vector3 GetTangent(float t);
    // The polyline through Evaluate at 0, s, 2s, ... below 1 (the stretch up to 1 is left out);
    // 0 for a step that is not positive.
    float GetSampledLength(float stepSize);
};
} // namespace Game
