/*
 * Gives each test a temporary folder tree and points the home directory and the main bundle into
 * it. SetUp builds the scene and then the folders; TearDown lets go of both paths, deletes the
 * tree and takes the scene down last. RestartStore moves between two homes inside that tree.
 */
#include "Game/Tests/Fixtures/StoredProgressFixture.h"
#include <cstdio>
#include <cstdlib>
#include "Game/Screens/Services/GameStatistics.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/NSUserDefaults.h"

void StoredProgressTest::SetUp()
{
    GameSceneTest::SetUp();
    // mkdtemp writes the unique name over the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/tevra-game-progress-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    m_Root = pattern;
    const std::string home = m_Root + "/home";
    const std::string bundle = m_Root + "/Game.app";
    const std::string other = m_Root + "/other";
    for (const std::string& folder : {home, bundle, other})
        ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    FILE* plist = fopen((bundle + "/Info.plist").c_str(), "wb");
    ASSERT_NE(nullptr, plist);
    fputs("{\"CFBundleIdentifier\": \"com.example.mechs\"}", plist);
    fclose(plist);
    ASSERT_TRUE(foundation::SetHomeDirectory(home.c_str()));
    ASSERT_TRUE(NSBundle::SetMainBundlePath(bundle.c_str()));
}

void StoredProgressTest::TearDown()
{
    // These events are static and outlive the fixture; handlers left on them would still be called
    // in the next test.
    Game::GameStatistics::RatingChanged.Clear();
    Game::GameStatistics::RankChanged.Clear();
    Game::GameStatistics::MatchFinished.Clear();
    foundation::SetHomeDirectory(nullptr);
    NSBundle::SetMainBundlePath(nullptr);
    EXPECT_EQ(0, system(("rm -rf '" + m_Root + "'").c_str()));
    GameSceneTest::TearDown();
}

void StoredProgressTest::RestartStore()
{
    // Switching the home away and back drops the open store; the next read opens the file again.
    ASSERT_TRUE(foundation::SetHomeDirectory((m_Root + "/other").c_str()));
    // The store is asked for once while the other home is in force, between the two switches.
    NSUserDefaults::standardUserDefaults();
    ASSERT_TRUE(foundation::SetHomeDirectory((m_Root + "/home").c_str()));
}
