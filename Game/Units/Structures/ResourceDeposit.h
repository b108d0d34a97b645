#pragma once
// Game.ResourceDeposit: a field of the map that harvesters mine. It keeps its capacity and the
// amount mined so far, hands out its mining points in turn, and shows how full it is on a row of
// fill elements that fill one after another. Where depletion is hidden while unseen, a deposit
// outside every revealed area shows itself full; the check runs on every 10th frame.
#include <cstdint>
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct ResourceDeposit : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    int32_t capacity;
    osk::Ref<osk::Array> fillElements; // UiFillBar[]
    osk::Ref<osk::Array> miningPoints; // Transform[]
    int32_t mined;
    bool hideDepletionWhileUnseen;
    osk::Ref<AreaSet> areas;
    int32_t nextPoint;

    void Ctor();
    // Every loaded deposit.
    static osk::Array* FindAll();
    int32_t GetMined();
    // Does not refresh the display.
    void SetMined(int32_t value);
    // capacity - mined; negative once mined past the capacity.
    int32_t GetRemaining();
    // 1 - mined / capacity within 0..1; a deposit without capacity counts as empty.
    float GetFullness();
    void Mine(int32_t amount);
    // The world position of the next mining point in turn; the deposit's own position when it has
    // none.
    TevraEngine::Vector3 NextMiningPoint();
    AreaSet* GetAreas();
    void Start();
    void Update();
    void Refresh();
    void UpdateSeen();
    void ShowFill(float x);
    // Editor drawing: a yellow sphere of radius 0.5 at each mining point (missing ones skipped).
    void DrawGizmos();
    void OnDrawGizmos();

    static osk::Class* ArrayClass();
};

// Game.DistanceComparer: orders components by their squared distance to a point, nearer first.
struct DistanceComparer : osk::Object
{
    OSK_CLASS(osk::Object);

    TevraEngine::Vector3 point;

    static DistanceComparer* New(TevraEngine::Vector3 point);
    int32_t Compare(TevraEngine::Component* a, TevraEngine::Component* b);
};
} // namespace Game
