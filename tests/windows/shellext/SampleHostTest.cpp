// The sample host program's window with the shell's context menu and drag
// source linked, driven by real mouse and key input as a person would use it.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "app/sample/ShellSample.h"
#include "shell/ShView.h"
#include "shellext/DrpComEx.h"
#include "tests/windows/TestSupport.h"
#include "tests/windows/shellext/ShellExtTestSupport.h"

namespace {

// Collects the files of a drop.
class TFileDropTarget final : public IDropTarget {
public:
    // Stays empty until a drop arrives, so a drag that never lands fails the comparison.
    std::vector<std::string> Files;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *object = static_cast<IDropTarget*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed answers instead of a count: the target lives on the test's stack, and no release may
    // delete it. QueryInterface can therefore skip AddRef.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override
    {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        Files = FilesOf(data);
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
};

class SampleHostTest : public testing::Test {
protected:
    SampleHostTest() : Files("shellext_sample")
    {
        for (const char* name : {"p1.html", "p2.html"}) Files.Make(name, "<a href=\"x/y.html\">");
        Form = std::make_unique<TShellSampleForm>(nullptr);
        Form->LinkShellCompanions();
        Form->Show();
        // The folder goes to the list as the tree hands it over.
        TComPtr<IShellFolder> desktop;
        SHGetDesktopFolder(&desktop);
        // ParseDisplayName takes a writable buffer, hence a local copy and not a temporary.
        std::wstring wide = Wide(Files.Path());
        LPITEMIDLIST folder = nullptr;
        ULONG eaten = 0;
        desktop->ParseDisplayName(nullptr, nullptr, wide.data(), &eaten, &folder, nullptr);
        Form->FileView->SetFolderPidl(folder);
        // The list from ParseDisplayName belongs to this fixture and is freed right after the
        // hand-over.
        CoTaskMemFree(folder);
        // Lets the window work through its pending messages before a test looks for items.
        DrainQueue();
    }
    ~SampleHostTest() override
    {
        // The form goes first, while the folder it shows still exists; messages left by its
        // closing are then dispatched.
        Form.reset();
        DrainQueue();
    }
    // The screen point at the middle of a list item's label, found by its
    // file name (captions follow Explorer's setting for extensions).
    POINT ItemPoint(const std::string& fileName) const
    {
        HWND list = Form->FileView->Handle();
        int index = -1;
        const TListItems& items = Form->FileView->Items();
        for (int i = 0; i < items.Count(); ++i)
            if (Form->FileView->FileName(items[i]) == fileName) index = items[i]->Index();
        // Gathers the captions for the failure message, to show what the list held instead.
        std::string seen;
        for (int i = 0; i < items.Count(); ++i) seen += "[" + items[i]->Caption() + "]";
        EXPECT_GE(index, 0) << fileName << " among " << seen;
        RECT rect{};
        // The message reads the wanted part of the item from this field and then overwrites the
        // whole rectangle.
        rect.left = LVIR_LABEL;
        SendMessageA(list, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
        // Eight pixels into the label and halfway down: a label at left 40, top 20, bottom 36
        // gives (48, 28).
        POINT at{rect.left + 8, (rect.top + rect.bottom) / 2};
        ClientToScreen(list, &at);
        return at;
    }

    TempFolder Files;
    std::unique_ptr<TShellSampleForm> Form;
};

TEST_F(SampleHostTest, RightClickOnAListItemShowsTheShellsMenuAndItsCopyRuns)
{
    // A copy left from earlier must not pass for the result of this one.
    EmptyClipboardNow();
    const POINT at = ItemPoint("p2.html");
    MoveMouse(at);
    MouseButton(MOUSEEVENTF_RIGHTDOWN);
    MouseButton(MOUSEEVENTF_RIGHTUP);
    // Queued before the messages are drained, because the menu's own loop runs inside that call
    // and takes the key from the input queue.
    QueueKeys(Form->FileView->Handle(), {'C'});
    DrainQueue();
    EXPECT_EQ(ClipboardFiles(), std::vector<std::string>{Files.Path() + "\\p2.html"});
}

TEST_F(SampleHostTest, ListItemsDragOutToADropTarget)
{
    THostWindow target(RECT{860, 100, 1010, 300});
    TFileDropTarget drop;
    RegisterDragDrop(target.Handle(), &drop);
    const POINT at = ItemPoint("p1.html");
    MoveMouse(at);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    // A thread of its own moves the mouse, since the drag loop holds the test's thread inside
    // DrainQueue.
    std::thread hand([&] {
        // Four small steps, ending 24 pixels right and 12 down, let the list see a press turn into
        // a drag before the jump to the target.
        for (int step = 1; step <= 4; ++step) {
            Sleep(60);
            MoveMouse({at.x + 6 * step, at.y + 3 * step});
        }
        Sleep(60);
        MoveMouse(target.Centre());
        Sleep(150);
        MouseButton(MOUSEEVENTF_LEFTUP);
    });
    const DWORD start = GetTickCount();
    // The hand needs about 450 ms (five waits of 60 and one of 150), so 1500 ms leaves room for
    // the drag to begin and finish.
    while (GetTickCount() - start < 1500) {
        DrainQueue();
        Sleep(10);
    }
    // The thread uses the target window and the point, so it ends before either goes out of scope.
    hand.join();
    DrainQueue();
    // Ends the registration while window and drop target both still exist.
    RevokeDragDrop(target.Handle());
    EXPECT_EQ(drop.Files, std::vector<std::string>{Files.Path() + "\\p1.html"});
}

}  // namespace
