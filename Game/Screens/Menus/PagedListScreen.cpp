/*
 * Pages through an item source with a fixed set of buttons, whose number is the page size.
 * UpdatePageCount has to run before a page can be shown, since ShowPage refuses any page at or
 * above pageCount, and neither Start nor Open calls it. The current page has no field: ShowPage
 * writes it to the preferences, and the click handlers read it back from there.
 */
#include "Game/Screens/Menus/PagedListScreen.h"
#include "Game/Screens/Build/ListItems.h"
#include <algorithm>
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* ButtonListClass()
{
    return osk::GetListClass(UiButton::GetClass());
}
} // namespace

void PagedListScreen::Ctor()
{
    UiScreen::Ctor();
    listName = osk::NewString(kDefaultListName);
    itemButtons = osk::NewList(ButtonListClass());
}

void PagedListScreen::Start()
{
    Setup();
}

void PagedListScreen::Setup()
{
    if (te::Object::op_Implicit(backButton.Get()))
        backButton->Clicked.Subscribe<&PagedListScreen::OnBackClicked>(this);
    if (te::Object::op_Implicit(previousButton.Get()))
        previousButton->Clicked.Subscribe<&PagedListScreen::OnPreviousClicked>(this);
    if (te::Object::op_Implicit(nextButton.Get()))
        nextButton->Clicked.Subscribe<&PagedListScreen::OnNextClicked>(this);
    // Subscribes the buttons in the list at this moment; one added later counts towards the page
    // size but needs its own subscription.
    for (int32_t i = 0; i < GetItemsPerPage(); ++i)
        if (UiButton* button = LiveItemAt<UiButton>(itemButtons, i))
            button->Clicked.Subscribe<&PagedListScreen::OnItemClicked>(this);
}

int32_t PagedListScreen::GetPageCount()
{
    return pageCount;
}

void PagedListScreen::SetPageCount(int32_t count)
{
    pageCount = count;
}

int32_t PagedListScreen::GetItemsPerPage()
{
    return itemButtons != nullptr ? itemButtons->size : 0;
}

int32_t PagedListScreen::GetStoredPage()
{
    return te::PlayerPrefs::GetInt(listName, 0);
}

void PagedListScreen::SetStoredPage(int32_t page)
{
    te::PlayerPrefs::SetInt(listName, page);
}

void PagedListScreen::UpdatePageCount()
{
    const int32_t items = te::Object::op_Implicit(itemSource.Get())
                              ? osk::CallVirtual<&ListItemSource::GetCount>(itemSource.Get())
                              : 0;
    const int32_t size = GetItemsPerPage();
    // Without item buttons there is no page to show.
    if (size <= 0 || items <= 0)
    {
        pageCount = 0;
        return;
    }
    // Rounds up so that a part-filled last page counts: 13 items at 6 per page give (13 + 5) / 6 =
    // 3. The sum is taken in 64 bits because a count near the int32_t maximum would overflow.
    pageCount = static_cast<int32_t>((static_cast<int64_t>(items) + size - 1) / size);
}

void PagedListScreen::ShowPage(int32_t page)
{
    // A stored page from an older, longer list (or a damaged preference) may be out of range.
    if (page >= pageCount || page < 0)
        return;
    const int32_t size = GetItemsPerPage();
    // Fill is also called for buttons past the last item: with 13 items and 6 buttons, page 2 asks
    // for indices 12 to 17. The source decides what such a button shows.
    for (int32_t i = 0; i < size; ++i)
        if (UiButton* button = LiveItemAt<UiButton>(itemButtons, i); button != nullptr && te::Object::op_Implicit(itemSource.Get()))
            osk::CallVirtual<&ListItemSource::Fill>(itemSource.Get(), button, i + page * size);
    // Page 0 has no previous button and the last page no next one, so a single page has neither.
    ShowIfPresent(previousButton, page > 0);
    ShowIfPresent(nextButton, page < pageCount - 1);
    if (te::Object::op_Implicit(pageDots.Get()))
        pageDots->Select(page);
    // Stored before the event is raised, so a subscriber that reads the stored page already gets
    // the new one.
    SetStoredPage(page);
    PageChanged.Raise(this, page);
}

// With 3 pages a stored 7 becomes page 2. With none, the inner max keeps the upper bound at 0, as
// std::clamp needs it not to be below the lower one, and ShowPage then refuses page 0, so nothing
// changes.
void PagedListScreen::ShowStoredPage()
{
    // A page stored for an older, longer list (or a damaged preference) shows the nearest page
    // rather than leaving the buttons as they were.
    ShowPage(std::clamp(GetStoredPage(), 0, std::max(pageCount - 1, 0)));
}

void PagedListScreen::OnItemClicked(UiButton* button)
{
    if (!ItemClicked.HasHandlers())
        return;
    // A button not of the page (a stale subscription) stands for no item.
    const int32_t position = LiveIndexOf(itemButtons, button);
    if (position < 0)
        return;
    // Inverse of the index ShowPage gives to Fill: on page 1 with 6 buttons, position 3 is item 1
    // * 6 + 3 = 9.
    ItemClicked.Raise(this, GetStoredPage() * GetItemsPerPage() + position);
}

// On page 0 this asks for page -1, which ShowPage ignores; OnNextClicked relies on the same check
// at the other end.
void PagedListScreen::OnPreviousClicked(UiButton*)
{
    ShowPage(GetStoredPage() - 1);
}

void PagedListScreen::OnNextClicked(UiButton*)
{
    ShowPage(GetStoredPage() + 1);
}

void PagedListScreen::OnBackClicked(UiButton*)
{
    Close();
}

void PagedListScreen::Open()
{
    OpenPage(this, osk::ToUtf8(listName).c_str());
}

void PagedListScreen::Close()
{
    GoBack(this);
}

OSK_DEFINE_CLASS(PagedListScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(PageChanged);
    OSK_FIELD(ItemClicked);
    OSK_FIELD(listName);
    OSK_FIELD(itemButtons, osk::TypeIs(&ButtonListClass));
    OSK_FIELD(previousButton);
    OSK_FIELD(nextButton);
    OSK_FIELD(backButton);
    OSK_FIELD(itemSource);
    OSK_FIELD(pageDots);
    OSK_FIELD(pageCount, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(GetPageCount);
    OSK_METHOD(SetPageCount, "count");
    OSK_METHOD(GetItemsPerPage);
    OSK_METHOD(GetStoredPage);
    OSK_METHOD(SetStoredPage, "page");
    OSK_METHOD(UpdatePageCount);
    OSK_METHOD(ShowPage, "page");
    OSK_METHOD(ShowStoredPage);
    OSK_METHOD(OnItemClicked, "button");
    OSK_METHOD(OnPreviousClicked, "button");
    OSK_METHOD(OnNextClicked, "button");
    OSK_METHOD(OnBackClicked, "button");
    OSK_METHOD(Open);
    OSK_METHOD(Close);
}
} // namespace Game
