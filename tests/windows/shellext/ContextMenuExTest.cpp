// The shell context menu under Wine: menus the test builds, the real shell's
// item menu, and menus of the test's own where Wine's shell has no Send To
// or paste entry. Choices are made by keys queued before the menu opens.
#include <gtest/gtest.h>

#include "tests/windows/shellext/ShellExtTestSupport.h"
#include "tests/windows/TestSupport.h"
#include "shellext/DrpComEx.h"

namespace {

struct TMenuTraits {
    static void Close(HMENU menu) { DestroyMenu(menu); }
};

// A menu the test builds; destroyed with its submenus.
class TTestMenu {
public:
    TTestMenu() : FMenu(CreatePopupMenu()) {}
    ~TTestMenu() { DestroyMenu(FMenu); }
    TTestMenu(const TTestMenu&) = delete;
    TTestMenu& operator=(const TTestMenu&) = delete;
    HMENU Get() const { return FMenu; }
    void Add(const char* text, UINT flags = MF_STRING, UINT id = 1) { AppendMenuA(FMenu, flags, id, text); }
    // With MF_POPUP the identifier argument carries the submenu's handle. The parent menu then
    // owns the submenu and destroys it, so the returned handle is for looking into it and must not
    // be destroyed by the test. The placeholder entries let a test see whether a submenu was
    // refilled or emptied.
    HMENU AddSubmenu(const char* text, UINT flags = 0, int entries = 1)
    {
        HMENU submenu = CreatePopupMenu();
        for (int i = 0; i < entries; ++i) AppendMenuA(submenu, MF_STRING, 999 + i, "(仮)");
        AppendMenuA(FMenu, MF_POPUP | flags, reinterpret_cast<UINT_PTR>(submenu), text);
        return submenu;
    }

private:
    HMENU FMenu;
};

// For an entry that opens a submenu, Id is the -1 of GetMenuItemID turned into a UINT.
struct TEntry {
    UINT Id;
    std::string Text;
};
std::vector<TEntry> EntriesOf(HMENU menu)
{
    std::vector<TEntry> entries;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[256] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        entries.push_back({GetMenuItemID(menu, i), text});
    }
    return entries;
}

// Records which Send To entry a choice reached, then sends as usual.
class TRecordingContextMenu : public TContextMenuEx {
public:
    TRecordingContextMenu() : TContextMenuEx(nullptr) {}
    std::vector<int> SentTo;

protected:
    void SendToTarget(HWND handle, IShellFolder* desktop, IMalloc* malloc, int index) override
    {
        // Noted before the sending starts, so a choice counts as reached even if the sending
        // itself fails, and an empty SentTo means this method was not called.
        SentTo.push_back(index);
        TContextMenuEx::SendToTarget(handle, desktop, malloc, index);
    }
};

class ContextMenuExTest : public testing::Test {
protected:
    ContextMenuExTest() : Files("shellext_menu"), SendToFiles("shellext_sendto")
    {
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) Files.Make(name, "x");
        SHGetDesktopFolder(&Desktop);
    }
    void TearDown() override
    {
        // Keys that no menu took must not reach the menu of a later test.
        DrainQueue();
        EXPECT_EQ(Malloc.Live(), 0u) << "an item list was not given back";
        // One reference is the fixture's own; a higher count means something still holds the
        // allocator.
        EXPECT_EQ(Malloc.References(), 1);
    }
    // Shows the menu for the named files with the keys queued first.
    void Show(IShellFolder* folder, const std::vector<std::string>& names, const std::vector<WORD>& keys)
    {
        // The block has to outlive the call, since the component gets a bare pointer into it. The
        // keys go first because ShowContextMenu does not return until the menu is closed, so
        // nothing could be typed afterwards.
        const std::vector<BYTE> block = Items.Block(names);
        QueueKeys(Host.Handle(), keys);
        Menu.ShowContextMenu(Host.Handle(), folder, reinterpret_cast<LPCITEMIDLIST>(block.data()),
                             static_cast<int>(names.size()), Host.Centre());
    }

    TempFolder Files;
    TempFolder SendToFiles;
    TFolderItems Items{Files.Path()};
    TComPtr<IShellFolder> Desktop;
    TCountingMalloc Malloc;
    THostWindow Host;
    TRecordingContextMenu Menu;
};

// --- FindMenuItem ------------------------------------------------------------------

TEST(FindMenuItemTest, FindsEnabledItemsByBytePositionOfTheFirstOccurrence)
{
    TTestMenu menu;
    menu.Add("開く(&O)");                       // 1
    menu.Add("送る(&N)", MF_STRING | MF_GRAYED);  // 2: skipped
    menu.Add(nullptr, MF_SEPARATOR);            // 3: skipped
    menu.Add("送る(&N)", MF_STRING | MF_DISABLED);  // 4: skipped
    menu.AddSubmenu("送る(&N)");                // 5
    menu.Add("貼り付け(&P)");                   // 6
    menu.Add("プロパティ(&P)");                 // 7
    menu.Add("ab(&Z)c(&Z)");                    // 8

    // Positions count bytes from 1, and a Japanese character takes two: "開く" fills bytes 1 to 4,
    // so "(&O)" is at 5; "貼り付け" puts "(&P)" at 9 and "プロパティ" puts it at 11. In "ab(&Z)c(&Z)" the
    // pattern occurs at 3 and 8, but 8 gives -1 because the first occurrence decides. "(&N)" gives
    // item 5, as items 2 and 4 cannot be chosen.
    const struct {
        const char* Pattern;
        int Position;
        int Expected;
    } cases[] = {
        {"(&O)", 5, 1},   {"(&O)", 4, -1},  {"(&N)", 5, 5}, {"(&P)", 9, 6},  {"(&P)", 11, 7},
        {"(&Z)", 3, 8},   {"(&Z)", 8, -1},  {"(&X)", 1, -1}, {"開く", 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TContextMenuEx::FindMenuItem(menu.Get(), c.Pattern, c.Position), c.Expected)
            << c.Pattern << " at " << c.Position;
}

TEST(FindMenuItemTest, FindsASubmenuWhateverItsNumberOfEntries)
{
    // A submenu's state carries its entry count above the flags: 8 to 15
    // entries must not read as a separator.
    for (int entries : {0, 1, 8, 9, 15, 16, 100}) {
        // The count sits in the state's high byte: 8 entries give 0x800, which is MF_SEPARATOR,
        // and 15 give 0xF00, which has that bit too. 16 give 0x1000 and 100 give 0x6400, which do
        // not. 0 covers a submenu that is still empty.
        TTestMenu menu;
        menu.Add("開く(&O)");
        menu.AddSubmenu("送る(&N)", 0, entries);
        EXPECT_EQ(TContextMenuEx::FindMenuItem(menu.Get(), "(&N)", 5), 2) << entries << " entries";
    }
}

TEST(FindMenuItemTest, OnlyUnusableItemsAndEmptyMenusGiveMinusOne)
{
    TTestMenu menu;
    EXPECT_EQ(TContextMenuEx::FindMenuItem(menu.Get(), "(&N)", 5), -1);
    menu.Add("送る(&N)", MF_STRING | MF_GRAYED);
    menu.Add(nullptr, MF_SEPARATOR);
    menu.AddSubmenu("送る(&N)", MF_DISABLED);
    // The pattern stands at byte 5 in both captions, so -1 here comes from the items' state and
    // not from a text that fails to match.
    EXPECT_EQ(TContextMenuEx::FindMenuItem(menu.Get(), "(&N)", 5), -1);
}

// --- FillSendToMenu ----------------------------------------------------------------

TEST_F(ContextMenuExTest, SendToSubmenuListsTheFirstHundredItemsOfTheSendToFolder)
{
    // Makes 101 files, one more than the submenu takes. Starting at 1000 keeps the names the same
    // length, send1000 to send1100, so a listed file can be known by its "send1" prefix, which the
    // folder made next does not have.
    for (int i = 0; i < 101; ++i) SendToFiles.Make("send" + std::to_string(1000 + i) + ".txt", "");
    SendToFiles.MakeFolder("a folder is not listed");
    const TSendToFolder redirect(SendToFiles.Path());
    TTestMenu menu;
    menu.Add("開く(&O)");
    HMENU submenu = menu.AddSubmenu("送る(&N)");

    EXPECT_TRUE(Menu.FillSendToMenu(Host.Handle(), Desktop.Get(), &Malloc, menu.Get()));
    const std::vector<TEntry> entries = EntriesOf(submenu);
    // Exactly 100 also shows that the placeholder entry was removed before the filling.
    ASSERT_EQ(entries.size(), 100u);
    std::set<std::string> captions;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Identifiers follow the entry's place without gaps, from 1525 to 1624, so an identifier
        // less 1525 is the entry's index.
        EXPECT_EQ(entries[i].Id, 1525 + i);
        EXPECT_EQ(entries[i].Text.rfind("send1", 0), 0u) << entries[i].Text;
        captions.insert(entries[i].Text);
    }
    // A set drops duplicates, so 100 captions mean 100 different files. Which of the 101 is left
    // out is not checked.
    EXPECT_EQ(captions.size(), 100u);
    EXPECT_EQ(GetMenuItemCount(menu.Get()), 2);
}

TEST_F(ContextMenuExTest, SendToSubmenuIsEmptiedWhenThereIsNoSendToFolder)
{
    const TSendToFolder redirect(Files.Path() + "\\missing");
    TTestMenu menu;
    HMENU submenu = menu.AddSubmenu("送る(&N)");
    // True although nothing could be listed: the result tells that a usable submenu was found. The
    // placeholder still goes, leaving no entry that leads nowhere.
    EXPECT_TRUE(Menu.FillSendToMenu(Host.Handle(), Desktop.Get(), &Malloc, menu.Get()));
    EXPECT_EQ(GetMenuItemCount(submenu), 0);
}

TEST_F(ContextMenuExTest, MenusWithoutAUsableSendToSubmenuAreLeftAlone)
{
    const TSendToFolder redirect(SendToFiles.Path());
    SendToFiles.Make("target.txt", "");
    TTestMenu noSubmenu;
    noSubmenu.Add("送る(&N)");
    TTestMenu grayed;
    HMENU grayedSubmenu = grayed.AddSubmenu("送る(&N)", MF_GRAYED);
    TTestMenu otherByte;
    HMENU otherSubmenu = otherByte.AddSubmenu("送り先(&N)");
    // The three fail for different reasons: the first has the caption but no submenu, the second
    // is grayed, and in the third "送り先" fills six bytes and puts "(&N)" at 7 instead of 5.
    for (HMENU menu : {noSubmenu.Get(), grayed.Get(), otherByte.Get()})
        EXPECT_FALSE(Menu.FillSendToMenu(Host.Handle(), Desktop.Get(), &Malloc, menu));
    EXPECT_EQ(EntriesOf(grayedSubmenu).size(), 1u);
    EXPECT_EQ(EntriesOf(otherSubmenu).size(), 1u);
}

// --- ShowContextMenu ---------------------------------------------------------------

TEST_F(ContextMenuExTest, NoMenuForBadCountsShortBlocksOrMissingArguments)
{
    TStandInFolder folder(Items.FolderRef());
    TStandInMenu shellMenu({{0, "開く(&O)"}});
    folder.Menu = &shellMenu;
    const std::vector<BYTE> two = Items.Block({"a.txt", "b.txt"});
    const auto pidls = reinterpret_cast<LPCITEMIDLIST>(two.data());
    for (const THandOver& c : BadHandOvers(Host.Handle(), &folder, pidls)) {
        QueueKeys(Host.Handle(), {VK_ESCAPE});  // closes a menu that should not have opened
        Menu.ShowContextMenu(c.Handle, c.Folder, c.Pidls, c.Count, Host.Centre());
        DrainQueue();
    }
    EXPECT_EQ(folder.UIObjectCalls, 0);
    EXPECT_TRUE(shellMenu.QueryFlags.empty());
    EXPECT_EQ(folder.References(), 1);
}

TEST_F(ContextMenuExTest, DismissingTheMenuRunsNothingAndReleasesEverything)
{
    TStandInFolder folder(Items.FolderRef());
    TStandInMenu shellMenu({{0, "開く(&O)"}, {25, "コピー(&C)"}});
    folder.Menu = &shellMenu;
    Show(&folder, {"a.txt", "b.txt"}, {VK_ESCAPE});

    // Both items arrive in one request, so the shell builds a single menu for the whole selection.
    EXPECT_EQ(folder.LastItemCount, 2u);
    ASSERT_EQ(shellMenu.QueryFlags.size(), 1u);
    EXPECT_EQ(shellMenu.QueryFlags[0], static_cast<UINT>(CMF_EXPLORE));
    EXPECT_TRUE(shellMenu.Verbs.empty());
    EXPECT_EQ(shellMenu.References(), 1);
    EXPECT_EQ(folder.References(), 1);
}

TEST_F(ContextMenuExTest, MenuMessagesReachTheShellsMenuOnlyWhileItIsShown)
{
    TStandInFolder folder(Items.FolderRef());
    TStandInMenu shellMenu({{0, "開く(&O)"}});
    folder.Menu = &shellMenu;
    Show(&folder, {"a.txt"}, {VK_ESCAPE});
    EXPECT_NE(std::count(shellMenu.Messages.begin(), shellMenu.Messages.end(), WM_INITMENUPOPUP), 0);

    shellMenu.Messages.clear();
    SendMessageA(Host.Handle(), WM_INITMENUPOPUP, 0, 0);
    EXPECT_TRUE(shellMenu.Messages.empty());
}

TEST_F(ContextMenuExTest, ChosenIdentifierReachesTheShellAsItsOffset)
{
    // The key is the letter after "&" in the caption. The shell's identifiers start at 1 and the
    // verb is the distance from there: "その他(&T)" at offset 1523 has identifier 1524 in the menu
    // and must come back as 1523.
    const struct {
        WORD Key;
        UINT_PTR Verb;
    } cases[] = {{'O', 0}, {'C', 25}, {'T', 1523}};
    for (const auto& c : cases) {
        TStandInFolder folder(Items.FolderRef());
        // 1524, the highest identifier the shell is given, is its own like any other.
        TStandInMenu shellMenu({{0, "開く(&O)"}, {25, "コピー(&C)"}, {1523, "その他(&T)"}});
        folder.Menu = &shellMenu;
        Show(&folder, {"a.txt"}, {c.Key});

        ASSERT_EQ(shellMenu.Verbs.size(), 1u) << char(c.Key);
        EXPECT_EQ(shellMenu.Verbs[0], c.Verb);
        const CMINVOKECOMMANDINFO& info = shellMenu.Infos[0];
        EXPECT_EQ(info.cbSize, sizeof info);
        EXPECT_EQ(info.fMask, 0u);
        EXPECT_EQ(info.hwnd, Host.Handle());
        EXPECT_EQ(info.lpParameters, nullptr);
        EXPECT_EQ(info.lpDirectory, nullptr);
        EXPECT_EQ(info.nShow, SW_SHOWNORMAL);
        EXPECT_TRUE(Menu.SentTo.empty());
        EXPECT_EQ(shellMenu.References(), 1);
    }
}

TEST_F(ContextMenuExTest, CopyFromTheShellsMenuPutsTheSelectedFilesOnTheClipboard)
{
    // Without this, files left on the clipboard by an earlier copy could satisfy the check. This
    // test uses the real folder, so the real shell does the copying; b.txt, which is not selected,
    // must be missing from the result.
    EmptyClipboardNow();
    Show(Items.Folder(), {"a.txt", "c.txt"}, {'C'});
    EXPECT_EQ(ClipboardFiles(), (std::vector<std::string>{Files.Path() + "\\a.txt", Files.Path() + "\\c.txt"}));
}

TEST_F(ContextMenuExTest, RefusedCommandIsReportedInTheComponentsBox)
{
    TStandInFolder folder(Items.FolderRef());
    TStandInMenu shellMenu({{0, "開く(&O)"}});
    shellMenu.InvokeResult = E_FAIL;
    folder.Menu = &shellMenu;
    // Must exist before Show, because the box comes up while Show is still running.
    MessageBoxWatcher boxes;
    Show(&folder, {"a.txt"}, {'O'});

    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, " InvokeCommand failed! ");
    EXPECT_EQ(boxes.Boxes[0].Title, " TContextMenuEx component version 2.04");
    EXPECT_TRUE(boxes.Boxes[0].AnyIcon);
    EXPECT_FALSE(boxes.Boxes[0].StopIcon);
    EXPECT_EQ(boxes.Boxes[0].Buttons, 1);
}

TEST_F(ContextMenuExTest, SendToChoiceCopiesTheItemsThenSendsToTheChosenEntry)
{
    SendToFiles.Make("first.txt", "");
    SendToFiles.Make("second.txt", "");
    const TSendToFolder redirect(SendToFiles.Path());
    TStandInFolder folder(Items.FolderRef());
    TStandInMenu shellMenu({{0, "開く(&O)"}, {25, "コピー(&C)"}, {40, "送る(&N)", MF_STRING, true}});
    folder.Menu = &shellMenu;
    // Up from wherever the submenu opens reaches its last entry.
    Show(&folder, {"a.txt", "b.txt"}, {'N', VK_UP, VK_RETURN});

    // The copy runs through the shell's menu at offset 25 and puts the items on the clipboard for
    // the sending that follows. The entry chosen is the last of two, so its index is 1.
    EXPECT_EQ(shellMenu.Verbs, std::vector<UINT_PTR>{25});
    EXPECT_EQ(Menu.SentTo, std::vector<int>{1});
}

TEST_F(ContextMenuExTest, TheShellsCommandsStayBelowTheSendToEntries)
{
    SendToFiles.Make("first.txt", "");
    const TSendToFolder redirect(SendToFiles.Path());
    TStandInFolder folder(Items.FolderRef());
    // A shell with many extensions fills identifiers up to the last it is
    // given: one at 1525 would be taken for the first Send To entry.
    TStandInMenu shellMenu({{0, "開く(&O)"}, {40, "送る(&N)", MF_STRING, true}, {1524, "拡張(&T)"}});
    folder.Menu = &shellMenu;
    Show(&folder, {"a.txt"}, {'T', VK_ESCAPE});

    ASSERT_EQ(shellMenu.QueryLast.size(), 1u);
    EXPECT_LT(shellMenu.QueryLast[0], TContextMenuEx::SendToFirstId);
    EXPECT_TRUE(shellMenu.Verbs.empty());
    EXPECT_TRUE(Menu.SentTo.empty());
}

TEST_F(ContextMenuExTest, FailedCopyOfASendToChoiceSendsNothing)
{
    SendToFiles.Make("first.txt", "");
    const TSendToFolder redirect(SendToFiles.Path());
    TStandInFolder folder(Items.FolderRef());
    // There is no copy entry here, yet offset 25 is invoked below: the component uses that number
    // itself and does not look it up in the menu.
    TStandInMenu shellMenu({{0, "開く(&O)"}, {40, "送る(&N)", MF_STRING, true}});
    shellMenu.InvokeResult = E_FAIL;
    folder.Menu = &shellMenu;
    MessageBoxWatcher boxes;
    Show(&folder, {"a.txt"}, {'N', VK_RETURN});

    EXPECT_EQ(shellMenu.Verbs, std::vector<UINT_PTR>{25});
    // The failed copy is reported once, and the sending is given up, since it would otherwise work
    // with whatever the clipboard held before.
    EXPECT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(Menu.SentTo.empty());
}

// --- InvokeVerb --------------------------------------------------------------------

TEST_F(ContextMenuExTest, VerbWithoutItsAttributeIsRefusedBeforeAnyMenu)
{
    const std::vector<BYTE> block = Items.Block({"a.txt"});
    const auto pidl = reinterpret_cast<LPCITEMIDLIST>(block.data());
    const struct {
        TShellVerb Verb;
        ULONG Missing;
    } cases[] = {{svCreateLink, SFGAO_CANLINK},
                 {svDelete, SFGAO_CANDELETE},
                 {svProperties, SFGAO_HASPROPSHEET},
                 {svCopy, SFGAO_CANCOPY}};
    for (const auto& c : cases) {
        TStandInFolder folder(Items.FolderRef());
        TStandInMenu shellMenu({{c.Verb == svCopy ? 25u : 17u, "x"}});
        folder.Menu = &shellMenu;
        // Every attribute bit is set except the one under test, so a refusal can come from that
        // bit alone.
        folder.Attributes = 0xFFFFFFFFu & ~c.Missing;
        MessageBoxWatcher boxes;
        EXPECT_FALSE(Menu.InvokeVerb(Host.Handle(), &folder, pidl, c.Verb)) << c.Verb;
        // The attributes are checked before the folder is asked for a menu. This refusal is
        // silent, unlike a command that the shell itself turns down, which shows a box.
        EXPECT_EQ(folder.UIObjectCalls, 0) << c.Verb;
        EXPECT_TRUE(boxes.Boxes.empty());
    }
}

TEST_F(ContextMenuExTest, VerbRefusedForMissingArgumentsAndFailedAttributes)
{
    const std::vector<BYTE> block = Items.Block({"a.txt"});
    const auto pidl = reinterpret_cast<LPCITEMIDLIST>(block.data());
    TStandInFolder folder(Items.FolderRef());
    TStandInMenu shellMenu({{25, "コピー(&C)"}});
    folder.Menu = &shellMenu;
    // One argument is bad at a time while the others stay valid, so each refusal has a single
    // cause. The cast numbers must be turned away as no verb at all.
    EXPECT_FALSE(Menu.InvokeVerb(nullptr, &folder, pidl, svCopy));
    EXPECT_FALSE(Menu.InvokeVerb(Host.Handle(), nullptr, pidl, svCopy));
    EXPECT_FALSE(Menu.InvokeVerb(Host.Handle(), &folder, nullptr, svCopy));
    EXPECT_FALSE(Menu.InvokeVerb(Host.Handle(), &folder, pidl, static_cast<TShellVerb>(5)));
    EXPECT_FALSE(Menu.InvokeVerb(Host.Handle(), &folder, pidl, static_cast<TShellVerb>(-1)));
    // S_FALSE passes SUCCEEDED, so this shows that S_OK is required before the attributes are
    // believed. It is set last to keep it from causing the refusals above.
    folder.AttributesResult = S_FALSE;
    EXPECT_FALSE(Menu.InvokeVerb(Host.Handle(), &folder, pidl, svCopy));
    EXPECT_EQ(folder.UIObjectCalls, 0);
    EXPECT_TRUE(shellMenu.Verbs.empty());
}

TEST_F(ContextMenuExTest, PasteNeedsAnEnabledPasteEntryAtItsByte)
{
    const std::vector<BYTE> block = Items.Block({"a.txt"});
    const auto pidl = reinterpret_cast<LPCITEMIDLIST>(block.data());
    // Paste is found by "(&P)" at byte 9. The properties entry has the same pattern and is
    // enabled, but at byte 11, so it must not be run in its place; a grayed paste entry does not
    // count either.
    const struct {
        std::vector<TMenuEntry> Entries;
        bool Pasted;
    } cases[] = {
        {{{0, "開く(&O)"}, {26, "貼り付け(&P)"}}, true},
        {{{0, "開く(&O)"}, {26, "貼り付け(&P)", MF_STRING | MF_GRAYED}}, false},
        {{{0, "開く(&O)"}, {19, "プロパティ(&P)"}}, false},
    };
    for (const auto& c : cases) {
        TStandInFolder folder(Items.FolderRef());
        TStandInMenu shellMenu(c.Entries);
        folder.Menu = &shellMenu;
        EXPECT_EQ(Menu.InvokeVerb(Host.Handle(), &folder, pidl, svPaste), c.Pasted);
        EXPECT_EQ(shellMenu.Verbs, c.Pasted ? std::vector<UINT_PTR>{26} : std::vector<UINT_PTR>{});
        EXPECT_EQ(shellMenu.References(), 1);
    }
}

TEST_F(ContextMenuExTest, CopyVerbPutsTheItemOnTheClipboardWithoutAMenu)
{
    // Starts from an empty clipboard so that only this call can put b.txt there. No keys are
    // queued, because InvokeVerb runs the command without opening a menu.
    EmptyClipboardNow();
    const std::vector<BYTE> block = Items.Block({"b.txt"});
    EXPECT_TRUE(Menu.InvokeVerb(Host.Handle(), Items.Folder(), reinterpret_cast<LPCITEMIDLIST>(block.data()), svCopy));
    EXPECT_EQ(ClipboardFiles(), std::vector<std::string>{Files.Path() + "\\b.txt"});
}

TEST_F(ContextMenuExTest, RefusedVerbIsReportedAndFalse)
{
    const std::vector<BYTE> block = Items.Block({"a.txt"});
    TStandInFolder folder(Items.FolderRef());
    TStandInMenu shellMenu({{17, "削除(&D)"}});
    shellMenu.InvokeResult = E_FAIL;
    folder.Menu = &shellMenu;
    MessageBoxWatcher boxes;
    EXPECT_FALSE(Menu.InvokeVerb(Host.Handle(), &folder, reinterpret_cast<LPCITEMIDLIST>(block.data()), svDelete));
    // The verb did reach the shell, at offset 17, so false here means a failed command rather than
    // a refusal beforehand, and the user is told with one box.
    EXPECT_EQ(shellMenu.Verbs, std::vector<UINT_PTR>{17});
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

TEST(ContextMenuExPropertyTest, FileNameListIsCopiedAndANullListChangesNothing)
{
    TContextMenuEx menu(nullptr);
    TStringList names;
    names.Add("one");
    menu.SetCMFileName(&names);
    // A null list is ignored and does not clear the names; the list set before must still be
    // there.
    menu.SetCMFileName(nullptr);
    EXPECT_EQ(menu.CMFileName().Items(), std::vector<std::string>{"one"});
}

}  // namespace
