/*
 * Turns a clip's rotation curves into compressed records and back, pairing curve and record by
 * index. The clip's transfer compresses just before writing and decompresses right after reading,
 * in both cases only for a clip flagged as compressed.
 */
#include "Modules/Animation/AnimationClipRotationCompression.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/Logging/LogAssert.h"

void CompressRotationCurves(const AnimationClip& clip, dynamic_array<CompressedAnimationCurve>& output)
{
    const dynamic_array<QuaternionCurve>& curves = clip.GetRotationCurves();
    output.resize_initialized(curves.size(), CompressedAnimationCurve());
    bool reported = false;
    for (size_t i = 0; i < curves.size(); ++i)
    {
        const AnimationCurveQuat& curve = curves[i].curve;
        // Testing the first key alone relies on keys being in time order. The tolerance ignores
        // rounding: -0.000005 passes as zero, -0.01 is reported.
        if (!reported && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            reported = true;
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeLog, clip.GetInstanceID(),
                                    "Animation Clip %s contains negative time keys. This may cause your animation to "
                                    "look wrong, as negative time keys are not supported in compressed animation clips!",
                                    clip.GetName());
        }
        output[i].CompressRotationCurve(curves[i]);
    }
}

void DecompressRotationCurves(AnimationClip& clip, const dynamic_array<CompressedAnimationCurve>& input)
{
    dynamic_array<QuaternionCurve>& curves = clip.GetRotationCurves();
    // Resizing to the record count drops surplus curves, so no records means no rotation curves.
    curves.resize_initialized(input.size(), QuaternionCurve());
    for (size_t i = 0; i < input.size(); ++i)
    {
        // A refused record leaves its curve without keys, so that nothing reads its garbage; the
        // path stays, so the curve still names what it would have driven.
        if (!input[i].DecompressRotationCurve(curves[i]))
        {
            curves[i].curve.GetArray().clear();
            curves[i].path = input[i].m_Path;
        }
    }
}
