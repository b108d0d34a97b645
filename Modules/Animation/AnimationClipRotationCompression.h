#pragma once
// A clip's rotation curves to and from their compressed stored form: key times in hundredths of
// a second, rotations in 32 bits, tangents in 6 bits (CompressedAnimationCurve). Compressing
// reports, once per pass, a clip whose keys start before time 0 (their times are shifted). A
// stored record that does not hold its items leaves that curve without keys (logged).
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"

class AnimationClip;

void CompressRotationCurves(const AnimationClip& clip, dynamic_array<CompressedAnimationCurve>& output);
void DecompressRotationCurves(AnimationClip& clip, const dynamic_array<CompressedAnimationCurve>& input);
