#pragma once
// Per renderer type, the code that wants to hear which renderers of that type a view found
// visible (particle systems, trails, skinned meshes ...). Register on the main thread; a cull
// collects lists only for types that have a listener.
//
//   GetRendererVisibilityListeners(kRendererParticle).Register(nullptr, &OnVisible, this);
//   // OnVisible(this, renderers, count, viewParameters)
#include <cstddef>
#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CallbackArray.h"

class BaseRenderer;

struct ListenerViewParameters
{
    int32_t source;
    Matrix4x4f viewMatrix;
    Matrix4x4f worldToCamera;
    Matrix4x4f cullingMatrix;
    Quaternionf viewRotation;
    Vector3f velocity;
    float viewWidthAtFar;
    float nearClip;
    float farClip;
    uint8_t orthographic;
    uint8_t fromLight;
};

typedef CallbackArray3<BaseRenderer* const*, size_t, const ListenerViewParameters&> RendererVisibilityListenerArray;

constexpr uint32_t kRendererVisibilityTypeCount = 16;

// The listener array of one renderer type (0 to 15).
RendererVisibilityListenerArray& GetRendererVisibilityListeners(uint32_t rendererType);
