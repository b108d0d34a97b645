#pragma once
// Game.PagedListScreen: a list shown a page of item buttons at a time, with previous and next
// buttons, optional page dots and a back button. The page shown last is remembered across runs in
// the player preferences under the list's name, which is also the screen's page name, so that
// lists of different names keep their own pages.
#include <cstdint>
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Game/Screens/Build/ListItemSource.h"
#include "Game/Screens/Menus/PageDots.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct PagedListScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kDefaultListName = "List";

    osk::Event<PagedListScreen*, int32_t> PageChanged; // (screen, new page)
    osk::Event<PagedListScreen*, int32_t> ItemClicked; // (screen, absolute item index)
    osk::Ref<osk::String> listName;
    osk::Ref<osk::ListObject> itemButtons; // List<UiButton>: the page size
    osk::Ref<UiButton> previousButton;
    osk::Ref<UiButton> nextButton;
    osk::Ref<UiButton> backButton;
    osk::Ref<ListItemSource> itemSource;
    osk::Ref<PageDots> pageDots; // optional
    int32_t pageCount;

    void Ctor();
    void Start();
    void Setup();
    int32_t GetPageCount();
    void SetPageCount(int32_t count);
    int32_t GetItemsPerPage();
    // 0 when nothing is stored.
    int32_t GetStoredPage();
    void SetStoredPage(int32_t page);
    void UpdatePageCount();
    // A page outside 0 .. page count - 1 changes nothing.
    void ShowPage(int32_t page);
    void ShowStoredPage();
    void OnItemClicked(UiButton* button);
    void OnPreviousClicked(UiButton* button);
    void OnNextClicked(UiButton* button);
    void OnBackClicked(UiButton* button);
    void Open();
    void Close();
};
} // namespace Game
