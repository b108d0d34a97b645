#pragma once
// Game.TechPlan: what a bot side may build at one bot level: two technology lines of product ids
// in order, and extras released one at a time. The plan's mode, chosen at the match's start,
// sets how far along the lines the side starts and how its commander, buyer and placers act; in
// the match it advances along the lines when the enemy fields stronger mechs or money piles up,
// and releases an extra once the side is near its unit cap. It answers the mech buyer's rating
// limits (the slope from the lines' length, the cap from its progress) and the placers' product
// list, and sets how strongly the buyer's draw leans to higher-rated designs.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct BotDirector;

struct TechPlan : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr int32_t kModeCount = 5;

    int32_t level;
    osk::Ref<osk::Array> lineA;  // int[]
    osk::Ref<osk::Array> lineB;  // int[]
    osk::Ref<osk::Array> extras; // int[]
    int32_t maxStep;
    float placerRadius;
    int32_t mode;
    int32_t indexA;
    int32_t indexB;
    int32_t extraIndex;
    osk::Ref<osk::ListObject> products; // List<int>: the newest extras first

    void Ctor();

    float CurrentTier();
    float TopTier();
    // The buyer's limits and the placers' list.
    float GetSlope();
    float GetCap();
    osk::ListObject* GetProducts();

    void SetMode(BotDirector* director, int32_t newMode, float x);
    void Update(BotDirector* director, float x);
    void Advance();
    bool AdvanceA();
    bool AdvanceB();
    void ReleaseExtra();
    void Allow(int32_t productId);
    // The id, among the lines, the extras and the placers' list, whose structure researches a
    // part the buyer's designs use and the side does not hold; -1 when there is none.
    int32_t RestoringProduct(BotDirector* director);
    // Moves the id to the front of the placers' list, adding it when it is not there.
    void PutFirst(int32_t productId);

    static osk::Class* IntArrayClass();
    static osk::Class* IntListClass();
};
} // namespace Game
