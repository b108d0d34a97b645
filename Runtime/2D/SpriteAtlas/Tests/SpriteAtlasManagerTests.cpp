// The atlas manager without script listeners: requests, registration and linking, ambiguous
// tags and the purge of atlases that went away. Each test has a manager of its own: unanswered
// requests stay listed for good, so the engine-wide manager holds whatever tags earlier tests
// (and sprites read in other suites) requested, and they sort ahead of a test's own. Only a
// sprite's awake goes to the engine-wide one; that test uses tags of its own.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Objects made through the helpers are remembered by ID and destroyed after each test. The manager
// is a member, so it starts empty for every test, as the framework builds a new fixture each time.
class SpriteAtlasManagerTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        // Going through the ID lets a test destroy an object itself: the ID then resolves to null
        // and the object is not destroyed twice.
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
    }
    Sprite* NewSprite(const char* name, std::initializer_list<const char*> tags)
    {
        Sprite* sprite = CreateObjectFromCode<Sprite>();
        sprite->SetName(name);
        for (const char* tag : tags)
            sprite->GetAtlasTags().push_back(core::string(tag));
        // The instance ID makes each sprite's key distinct, so a region added for one sprite is
        // never found for another.
        SpriteRenderDataKey key;
        key.second = sprite->GetInstanceID();
        sprite->SetRenderDataKey(key);
        m_Made.push_back(sprite->GetInstanceID());
        return sprite;
    }
    SpriteAtlas* NewAtlas(const char* tag)
    {
        SpriteAtlas* atlas = CreateObjectFromCode<SpriteAtlas>();
        atlas->SetTag(tag);
        m_Made.push_back(atlas->GetInstanceID());
        return atlas;
    }
    static std::vector<int32_t> Ids(const dynamic_array<int32_t>* ids)
    {
        // A null list becomes an empty vector, so a missing entry fails a comparison with expected
        // IDs without a null dereference.
        return ids != nullptr ? std::vector<int32_t>(ids->begin(), ids->end()) : std::vector<int32_t>();
    }
    SpriteAtlasManager& Manager() { return m_Manager; }
    std::vector<int32_t> m_Made;
    SpriteAtlasManager m_Manager;
};

TEST_F(SpriteAtlasManagerTest, UnregisteredTagsAreRequestedInTextOrderAndTheFirstUnansweredIsNamed)
{
    // The tags are given in reverse text order, so a warning that names req-a shows that the send
    // sorted them.
    Sprite* sprite = NewSprite("Coin", {"req-b", "req-a"});
    EXPECT_EQ(nullptr, Manager().FindAtlasForSprite(sprite->GetInstanceID()));
    // One failed lookup must list the sprite under both of its tags, not just the first.
    EXPECT_EQ(std::vector<int32_t>{sprite->GetInstanceID()}, Ids(Manager().FindWaitingSprites(core::string("req-a"))));
    EXPECT_EQ(std::vector<int32_t>{sprite->GetInstanceID()}, Ids(Manager().FindWaitingSprites(core::string("req-b"))));
    EXPECT_TRUE(Manager().AreRequestsPending());

    // Asking again adds the sprite again but requests nothing new.
    Sprite* again = NewSprite("Gem", {"req-a"});
    Manager().FindAtlasForSprite(again->GetInstanceID());
    EXPECT_EQ(2u, Ids(Manager().FindWaitingSprites(core::string("req-a"))).size());

    LogCapture capture;
    Manager().Update();
    EXPECT_TRUE(capture.Contains("SpriteAtlasManager.atlasRequested wasn't listened to while req-a requested."));
    EXPECT_FALSE(capture.Contains("while req-b requested")) << "sending stops at the first refusal";
    // The flag drops even though the send stopped early; only the tag list survives.
    EXPECT_FALSE(Manager().AreRequestsPending());
    const dynamic_array<core::string>& kept = Manager().GetRequestedTags();
    ASSERT_GE(kept.size(), 2u) << "the list is kept for the next send";
    // Emptying the capture makes the last check see only what the second update logs. That update
    // sends nothing, as no request is pending.
    capture.Clear();
    Manager().Update();
    EXPECT_FALSE(capture.Contains("req-a")) << "not sent again until a new tag waits";
}

TEST_F(SpriteAtlasManagerTest, RegisteringLinksTheWaitingSpritesOnceAndListsTheAtlasOnce)
{
    Sprite* sprite = NewSprite("Shield", {"reg-ui"});
    // The lookup misses on purpose: it puts the sprite on the waiting list that Register consumes.
    Manager().FindAtlasForSprite(sprite->GetInstanceID());
    SpriteAtlas* atlas = NewAtlas("reg-ui");
    SpriteAtlasRenderData region;
    region.textureRect = Rectf(16, 32, 8, 8);
    region.settingsRaw = 0x20;
    atlas->AddRenderData(sprite->GetRenderDataKey(), region);
    // Lowered first, so that finding it raised after Register proves that linking set it.
    sprite->GetRenderData().m_UVsDirty = false;

    Manager().Register(atlas->GetInstanceID());
    EXPECT_EQ(atlas->GetInstanceID(), sprite->GetSpriteAtlas().GetInstanceID());
    EXPECT_EQ(Rectf(16, 32, 8, 8), sprite->GetRenderData().textureRect);
    EXPECT_EQ(0x20u, sprite->GetRenderData().settingsRaw);
    EXPECT_TRUE(sprite->GetRenderData().m_UVsDirty);
    // Null rather than an empty list: the tag's entry itself is gone.
    EXPECT_EQ(nullptr, Manager().FindWaitingSprites(core::string("reg-ui")));

    // The second call appends the ID again and the sort-and-unique step merges it, leaving one
    // entry.
    Manager().Register(atlas->GetInstanceID());
    EXPECT_EQ(std::vector<int32_t>{atlas->GetInstanceID()}, Ids(Manager().FindAtlases(core::string("reg-ui"))));
    Manager().Register(0); // a null atlas changes nothing
    // A sprite made after the registration is answered directly from the tag map and never waits.
    EXPECT_EQ(atlas, Manager().FindAtlasForSprite(NewSprite("Later", {"reg-ui"})->GetInstanceID()));
}

TEST_F(SpriteAtlasManagerTest, SeveralMatchingAtlasesWarnAndTheLowestIdWins)
{
    SpriteAtlas* first = NewAtlas("amb-a");
    SpriteAtlas* second = NewAtlas("amb-b");
    // The second atlas is registered first and the sprite names its tags in reverse, so neither
    // order can explain a lowest-ID result by accident.
    Manager().Register(second->GetInstanceID());
    Manager().Register(first->GetInstanceID());
    Sprite* sprite = NewSprite("Flag", {"amb-b", "amb-a"});
    LogCapture capture;
    SpriteAtlas* chosen = Manager().FindAtlasForSprite(sprite->GetInstanceID());
    // Which atlas has the lower ID is measured, not assumed, because creation order need not
    // decide it. The expected atlas and the order of tags in the warning both follow from it.
    const bool firstIsLower = first->GetInstanceID() < second->GetInstanceID();
    EXPECT_EQ(firstIsLower ? first : second, chosen);
    const std::string tags = firstIsLower ? "amb-a,amb-b," : "amb-b,amb-a,";
    EXPECT_TRUE(capture.Contains("Sprite Flag matches more than one atlases (" + tags + "). Default to first atlas."))
        << capture.Text();
}

TEST_F(SpriteAtlasManagerTest, AnAtlasThatWentAwayIsSkippedThenPurgedAtTheNextUpdate)
{
    SpriteAtlas* atlas = NewAtlas("dead-ui");
    // The ID is saved before the atlas is destroyed, since the pointer cannot be used afterwards.
    const int32_t atlasID = atlas->GetInstanceID();
    Manager().Register(atlasID);
    DestroySingleObject(atlas);
    Sprite* sprite = NewSprite("Ghost", {"dead-ui"});
    // This lookup does two things that the rest needs: it flags the dead atlas, without which
    // Update would skip the purge, and it queues the sprite's request.
    EXPECT_EQ(nullptr, Manager().FindAtlasForSprite(sprite->GetInstanceID()));
    EXPECT_EQ(std::vector<int32_t>{atlasID}, Ids(Manager().FindAtlases(core::string("dead-ui")))) << "until the update";
    LogCapture capture; // the sprite's request goes unanswered
    Manager().Update();
    // The dead atlas was the only one under its tag, so the purge removes the entry and not just
    // the ID.
    EXPECT_EQ(nullptr, Manager().FindAtlases(core::string("dead-ui")));
}

TEST_F(SpriteAtlasManagerTest, AwakeningFromCodeSkipsTheLookUpButStillCopiesALinkedRegion)
{
    SpriteAtlas* atlas = NewAtlas("awake-ui");
    Sprite* sprite = NewSprite("Star", {"awake-ui"});
    SpriteAtlasRenderData region;
    region.downscaleMultiplier = 0.5f;
    atlas->AddRenderData(sprite->GetRenderDataKey(), region);
    SpriteAtlasManager& manager = GetSpriteAtlasManager(); // the one a sprite's awake asks
    manager.Register(atlas->GetInstanceID());

    Sprite* unlinked = NewSprite("Moon", {"awake-missing"});
    // Moon's tag has no atlas, so a lookup would have left it on a waiting list; the missing list
    // shows that none took place.
    unlinked->AwakeFromLoad(kAwakeFromLoadFromCode);
    EXPECT_EQ(nullptr, manager.FindWaitingSprites(core::string("awake-missing"))) << "no look-up asked";

    // Star was never linked by hand, so both checks below depend on this awake finding the
    // registered atlas and copying its region. 0.5 is the value set on the region above.
    sprite->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(atlas->GetInstanceID(), sprite->GetSpriteAtlas().GetInstanceID());
    EXPECT_EQ(0.5f, sprite->GetRenderData().downscaleMultiplier);
}
} // namespace
