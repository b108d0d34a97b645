/*
 * Checks the cache of displays that the engine reads by index: which screen sits in which entry,
 * when sizes are measured and what is passed on to scripts. Tests feed it arrays of screens with
 * TevraUpdateDisplayList and read it back with TevraGetDisplay. The cache is process-wide and
 * holds plain screen pointers, so the fixture empties it before and after each test. A second
 * fixture adds recording script callbacks and puts the saved ones back afterwards.
 */
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "Classes/DisplayList.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"

namespace
{
class DisplayListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TevraResetDisplayList();
        for (int i = 0; i < 10; ++i)
        {
            UIScreenDescription description;
            // Widths run from 100 to 109, so no two screens are the same size.
            description.width = 100.0 + i;
            description.height = 200.0;
            description.scale = 2.0;
            // Held by unique_ptr so that a screen keeps its address while the vector grows; the
            // tests compare addresses.
            m_Screens.push_back(std::make_unique<UIScreen>(description));
        }
    }
    // Runs before the members are destroyed, so the cache lets go of the screens while they still
    // exist.
    void TearDown() override { TevraResetDisplayList(); }

    UIScreen* Screen(int i) { return m_Screens[size_t(i)].get(); }

    std::vector<std::unique_ptr<UIScreen>> m_Screens;
};
} // namespace

TEST_F(DisplayListTest, ANinthDisplayIsNotCachedAndIndicesOutsideTheCacheAreNull)
{
    std::vector<UIScreen*> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(Screen(i));
    TevraUpdateDisplayList(nine.data(), 9);
    EXPECT_EQ(8, TevraGetDisplayCount());
    for (int i = 0; i < 8; ++i)
    {
        const TevraDisplay* display = TevraGetDisplay(i);
        ASSERT_NE(nullptr, display) << i;
        EXPECT_EQ(Screen(i), display->screen);
    }
    // 8 is the first index past the cache's eight entries, and -1 lies just before them.
    EXPECT_EQ(nullptr, TevraGetDisplay(8));
    EXPECT_EQ(nullptr, TevraGetDisplay(-1));
}

TEST_F(DisplayListTest, GoneScreensFreeTheirEntryAndNewOnesTakeTheFirstFreeOne)
{
    UIScreen* first[] = {Screen(0), Screen(1), Screen(2)};
    TevraUpdateDisplayList(first, 3);
    // Screen 1 is unplugged and screen 3 arrives: it takes the freed entry, the others stay put.
    UIScreen* second[] = {Screen(0), Screen(2), Screen(3)};
    TevraUpdateDisplayList(second, 3);
    EXPECT_EQ(3, TevraGetDisplayCount());
    // The list given was 0, 2, 3 but the cache reads 0, 3, 2: a screen that stays keeps its index,
    // whatever its place in the new list.
    EXPECT_EQ(Screen(0), TevraGetDisplay(0)->screen);
    EXPECT_EQ(Screen(3), TevraGetDisplay(1)->screen);
    EXPECT_EQ(Screen(2), TevraGetDisplay(2)->screen);
    // Only the main screen left: the others are free and answer null.
    UIScreen* third[] = {Screen(0)};
    TevraUpdateDisplayList(third, 1);
    EXPECT_EQ(nullptr, TevraGetDisplay(1));
    EXPECT_EQ(nullptr, TevraGetDisplay(2));
    // The count of 4 has to be ignored here, or the update would read through the null pointer.
    TevraUpdateDisplayList(nullptr, 4);
    EXPECT_EQ(nullptr, TevraGetDisplay(0)) << "a null list counts as empty";
}

TEST_F(DisplayListTest, SizesAreMeasuredOnTheFirstRequestAndAgainOnlyAfterBeingForgotten)
{
    std::vector<UIScreenDescription> descriptions(1);
    descriptions[0].width = 375.0;
    descriptions[0].height = 812.0;
    descriptions[0].scale = 3.0;
    ASSERT_TRUE(uikit::SetScreens(descriptions));
    UIScreen* main = UIScreen::mainScreen();
    // The main display, with its window and view as the application controller makes them.
    DisplayManager::Destroy();
    UIWindow window(main->bounds());
    UIView view(main->bounds());
    view.setContentScaleFactor(main->scale());
    // Ties the window and view made above to the main display, so that there is something to
    // measure.
    DisplayManager::Instance()->mainDisplay()->createWithWindow(&window, &view);
    TevraUpdateDisplayList(&main, 1);
    const TevraDisplay* display = TevraGetDisplay(0);
    ASSERT_NE(nullptr, display);
    // 375 points at scale 3 give 1125 pixels, and 812 give 2436.
    EXPECT_EQ(1125, display->renderingWidth);
    EXPECT_EQ(2436, display->renderingHeight);

    // The cached size stays until it is forgotten; the screen is the same object throughout.
    TevraDisplay* mutableDisplay = const_cast<TevraDisplay*>(display);
    // A wrong size planted on purpose: while 1 comes back nothing was measured again, and 1125
    // shows a new measurement.
    mutableDisplay->renderingWidth = 1;
    EXPECT_EQ(1, TevraGetDisplay(0)->renderingWidth);
    TevraForgetDisplaySizes(main);
    EXPECT_EQ(1125, TevraGetDisplay(0)->renderingWidth);
    mutableDisplay->renderingWidth = 1;
    TevraUpdateDisplayList(&main, 1);
    EXPECT_EQ(1125, TevraGetDisplay(0)->renderingWidth) << "an update forgets every size";
    // The manager goes while the window and view, locals of this test, still exist.
    DisplayManager::Destroy();
    uikit::ResetScreens();
}

namespace
{
std::vector<std::vector<const void*>> s_ListsSent;
int s_UpdatesFired = 0;
void RecordDisplayList(const void* const* displays, int32_t count)
{
    // Copies the pointers, so the record does not depend on the sender's array afterwards. A count
    // of 0 records an empty list.
    s_ListsSent.emplace_back(displays, displays + count);
}
void RecordDisplaysUpdated()
{
    ++s_UpdatesFired;
}

class DisplayListToScriptsTest : public DisplayListTest
{
protected:
    void SetUp() override
    {
        DisplayListTest::SetUp();
        s_ListsSent.clear();
        s_UpdatesFired = 0;
        m_Saved = GetCoreScriptMethodInvokers();
        // Starts with no callbacks at all, then sets just the two that record.
        CoreScriptMethodInvokers scripts = {};
        scripts.recreateDisplayList = &RecordDisplayList;
        scripts.fireDisplaysUpdated = &RecordDisplaysUpdated;
        SetCoreScriptMethodInvokers(scripts);
    }
    void TearDown() override
    {
        SetCoreScriptMethodInvokers(m_Saved);
        DisplayListTest::TearDown();
    }
    CoreScriptMethodInvokers m_Saved = {};
};
} // namespace

TEST_F(DisplayListToScriptsTest, ScriptsGetTheCachedScreensAndThenTheUpdate)
{
    TevraSendDisplayListToScripts();
    ASSERT_EQ(s_ListsSent.size(), 1u);
    EXPECT_TRUE(s_ListsSent[0].empty()) << "no display cached: an empty list";

    std::vector<UIScreen*> two = {Screen(0), Screen(1)};
    TevraUpdateDisplayList(two.data(), 2);
    std::vector<UIScreen*> replaced = {Screen(1), Screen(2)};
    TevraUpdateDisplayList(replaced.data(), 2);
    TevraDisplaysChanged();
    // Two lists in total, one from the first send and one from TevraDisplaysChanged: the cache
    // updates in between sent nothing themselves.
    ASSERT_EQ(s_ListsSent.size(), 2u);
    EXPECT_EQ(s_ListsSent[1], (std::vector<const void*>{Screen(2), Screen(1)}))
        << "in cache order: the new screen took the freed first entry";
    EXPECT_EQ(s_UpdatesFired, 1) << "after the list";
}
