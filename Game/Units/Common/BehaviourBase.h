#pragma once
// Game.BehaviourBase: the base of most game behaviours. It caches the game object's transform
// (fetched again when the engine reports it gone) and offers one-call pose operations over it,
// an overridable active switch, and TickEvery, a call-counting divisor test for per-frame work.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
struct BehaviourBase : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<TevraEngine::Transform> cachedTransform;
    int32_t tickCount;

    void Ctor();

    TevraEngine::Transform* GetTransform();
    void SetPosition(TevraEngine::Vector3 position);
    TevraEngine::Vector3 GetPosition();
    void SetLocalPosition(TevraEngine::Vector3 position);
    TevraEngine::Vector3 GetLocalPosition();
    void SetRotation(TevraEngine::Quaternion rotation);
    TevraEngine::Quaternion GetRotation();
    void SetLocalRotation(TevraEngine::Quaternion rotation);
    TevraEngine::Quaternion GetLocalRotation();
    void SetLocalScale(TevraEngine::Vector3 scale);
    TevraEngine::Vector3 GetLocalScale();
    // Re-parents keeping the world pose; null detaches.
    void SetParent(TevraEngine::Transform* parent);
    TevraEngine::Transform* GetParent();
    TevraEngine::Vector3 GetForward();
    void SetForward(TevraEngine::Vector3 direction);
    TevraEngine::Vector3 GetUp();
    void SetUp(TevraEngine::Vector3 direction);
    void LookAt(TevraEngine::Vector3 point);
    // space 0 turns about the world's axes, 1 about the object's own.
    void Rotate(TevraEngine::Vector3 eulers, int32_t space);

    // Virtual: sets the game object's own active flag only when IsActive differs from value.
    void SetActive(bool value);
    // Virtual: the game object's own active flag.
    bool IsActive();

    // True when the number of earlier calls is a multiple of divisor (so on the first call for
    // every divisor); divisor 0 is true on the first call only, -1 on every call.
    bool TickEvery(int32_t divisor);
};
} // namespace Game
