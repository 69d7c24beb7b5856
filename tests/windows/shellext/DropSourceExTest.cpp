// The shell drag source under Wine: the real shell's data object, OLE's drag
// loop and a drop target of the test's own, driven by real mouse buttons.
#include <gtest/gtest.h>

#include <thread>

#include "tests/windows/shellext/ShellExtTestSupport.h"
#include "tests/windows/TestSupport.h"
#include "shellext/DrpComEx.h"

namespace {

// A drop target of the test's own: records what the drag delivered.
class TTestDropTarget final : public IDropTarget {
public:
    // Public tallies that the tests read and, where one fixture runs several drags, reset between
    // them.
    int Enters = 0;
    int Drops = 0;
    // The effects the source allows, taken from the last DragEnter.
    DWORD OfferedEffects = 0;
    std::vector<std::string> DroppedFiles;
    // Compared with the time of the last button event, to show that the drop did not come early.
    DWORD DropTime = 0;  // GetTickCount
    LONG References() const { return FRefs; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *object = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&FRefs)); }
    // Reaching zero deletes nothing: the object is a member of the fixture, and the count exists
    // to be checked in TearDown.
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&FRefs)); }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        ++Enters;
        // The parameter is both input and output, so the offer has to be read before the answer
        // overwrites it.
        OfferedEffects = *effect;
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
        ++Drops;
        DropTime = GetTickCount();
        // The names are copied out while the call lasts, so the tests can compare them after the
        // data object is gone.
        DroppedFiles = FilesOf(data);
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }

private:
    // Starts at one for the owner, so a registration brings it to two.
    LONG FRefs = 1;
};

class DropSourceExTest : public testing::Test {
protected:
    DropSourceExTest() : Files("shellext_drag"), Target(RECT{500, 100, 800, 300})
    {
        // Items has already bound to the folder by now; the files need to exist before Block
        // parses their names.
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) Files.Make(name, "x");
        RegisterDragDrop(Target.Handle(), &DropTarget);
    }
    ~DropSourceExTest() override
    {
        // Runs after TearDown, which therefore still counts the registration's reference, and
        // before the members go, while window and drop target both exist.
        RevokeDragDrop(Target.Handle());
        // Button state belongs to the system, not to the test: a button left down, as in the
        // Escape test, would carry over into the next one.
        MouseButton(MOUSEEVENTF_LEFTUP);
        MouseButton(MOUSEEVENTF_RIGHTUP);
    }
    void TearDown() override
    {
        // Messages still waiting are handled first, so that whatever they release is out of the
        // counts below.
        DrainQueue();
        EXPECT_EQ(Malloc.Live(), 0u) << "an item list was not given back";
        EXPECT_EQ(Malloc.References(), 1);
        EXPECT_EQ(Folder.References(), 1);
        EXPECT_EQ(DropTarget.References(), 1 + 1);  // ours and the registration's
        EXPECT_EQ(TDropSourceObject::Instances(), 0);
    }
    void Drag(const std::vector<std::string>& names)
    {
        // The block has to outlive the call, since the source gets a bare pointer into it.
        const std::vector<BYTE> block = Items.Block(names);
        Source.StartShellDrag(Host.Handle(), &Folder, reinterpret_cast<LPCITEMIDLIST>(block.data()),
                              static_cast<int>(names.size()));
    }
    // Keeps the order of the names, and the comparisons with DroppedFiles depend on that order.
    std::vector<std::string> Paths(const std::vector<std::string>& names) const
    {
        std::vector<std::string> paths;
        for (const std::string& name : names) paths.push_back(Files.Path() + "\\" + name);
        return paths;
    }

    TempFolder Files;
    // Members are built in order of declaration: Items needs the path of Files, and Folder needs
    // the folder of Items.
    TFolderItems Items{Files.Path()};
    TStandInFolder Folder{Items.FolderRef()};
    // Declared before Source, so the counting allocator is still in place when Source is
    // destroyed.
    TCountingMalloc Malloc;
    THostWindow Host;
    THostWindow Target;
    TTestDropTarget DropTarget;
    TDropSourceEx Source{nullptr};
};

TEST(DropSourceObjectTest, AnswersFromEscapeAndTheMouseButtons)
{
    // The count starts at zero, so the first AddRef answers 1 and the last Release deletes the
    // object.
    TDropSourceObject* source = new TDropSourceObject;
    EXPECT_EQ(TDropSourceObject::Instances(), 1);
    EXPECT_EQ(source->AddRef(), 1u);
    // Escape wins over any button. Without it, a left or right button keeps the drag going, and
    // modifiers or the middle button alone mean a drop.
    const struct {
        BOOL Escape;
        DWORD Keys;
        HRESULT Expected;
    } cases[] = {
        {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},  {TRUE, 0, DRAGDROP_S_CANCEL},
        {FALSE, MK_LBUTTON, S_OK},              {FALSE, MK_RBUTTON, S_OK},
        {FALSE, MK_LBUTTON | MK_RBUTTON, S_OK}, {FALSE, MK_RBUTTON | MK_SHIFT, S_OK},
        {FALSE, 0, DRAGDROP_S_DROP},            {FALSE, MK_SHIFT | MK_CONTROL | MK_MBUTTON, DRAGDROP_S_DROP},
    };
    for (const auto& c : cases)
        EXPECT_EQ(source->QueryContinueDrag(c.Escape, c.Keys), c.Expected) << c.Escape << " " << c.Keys;
    for (DWORD effect : {DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
        EXPECT_EQ(source->GiveFeedback(effect), DRAGDROP_S_USEDEFAULTCURSORS);

    IUnknown* unknown = nullptr;
    EXPECT_EQ(source->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    // QueryInterface raised the count to 2, so this release leaves 1.
    EXPECT_EQ(unknown->Release(), 1u);
    // Starts as a non-null value, so the null check below proves that the refusal cleared it.
    IDropTarget* target = reinterpret_cast<IDropTarget*>(1);
    EXPECT_EQ(source->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&target)), E_NOINTERFACE);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_EQ(TDropSourceObject::Instances(), 0);
}

TEST_F(DropSourceExTest, NoDragForBadCountsShortBlocksOrMissingArguments)
{
    // A valid block of two items, so that a hand-over with count 3 asks for more than the block
    // holds.
    const std::vector<BYTE> two = Items.Block({"a.txt", "b.txt"});
    const auto pidls = reinterpret_cast<LPCITEMIDLIST>(two.data());
    for (const THandOver& c : BadHandOvers(Host.Handle(), &Folder, pidls))
        Source.StartShellDrag(c.Handle, c.Folder, c.Pidls, c.Count);
    // No call at all means the arguments were refused before the folder was asked for a data
    // object.
    EXPECT_EQ(Folder.UIObjectCalls, 0);
    EXPECT_EQ(DropTarget.Enters, 0);
}

TEST_F(DropSourceExTest, PressAndReleaseWithoutMovingDropsEverySelectedFileAtOnce)
{
    DWORD start = 0;
    // The drag runs inside this handler, and so inside DrainQueue. The release is queued by then,
    // so the loop finds the button up without waiting.
    Target.OnButtonDown = [&](UINT) {
        start = GetTickCount();
        Drag({"a.txt", "b.txt", "c.txt"});
    };
    MoveMouse(Target.Centre());
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MouseButton(MOUSEEVENTF_LEFTUP);
    DrainQueue();

    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_EQ(Folder.LastItemCount, 3u);
    EXPECT_EQ(DropTarget.Drops, 1);
    EXPECT_EQ(DropTarget.OfferedEffects, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK));
    EXPECT_EQ(DropTarget.DroppedFiles, Paths({"a.txt", "b.txt", "c.txt"}));
}

TEST_F(DropSourceExTest, EscapeCancelsTheDrag)
{
    Host.OnButtonDown = [&](UINT) {
        // Queued before the drag because Drag returns when the loop has ended; the key waits in
        // the input queue for it.
        QueueKeys(Host.Handle(), {VK_ESCAPE});
        Drag({"a.txt"});
    };
    MoveMouse(Host.Centre());
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    DrainQueue();
    // One request for a data object shows that the drag got under way and was not simply refused.
    EXPECT_EQ(Folder.UIObjectCalls, 1);
    EXPECT_EQ(DropTarget.Drops, 0);
}

// The drag starts on the first press over the host; a second thread moves
// the mouse onto the drop target and works the buttons as a hand would.
TEST_F(DropSourceExTest, HeldButtonsKeepTheDragGoingUntilBothAreReleased)
{
    const struct {
        const char* Name;
        DWORD Press;
        std::vector<DWORD> Later;  // one every 150 ms
    } cases[] = {
        {"right", MOUSEEVENTF_RIGHTDOWN, {MOUSEEVENTF_RIGHTUP}},
        {"left then right", MOUSEEVENTF_LEFTDOWN,
         {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTUP}},
    };
    for (const auto& c : cases) {
        // Both cases share one drop target, so its tally starts afresh.
        DropTarget.Drops = 0;
        DWORD lastRelease = 0;
        std::thread hand;
        Host.OnButtonDown = [&](UINT) {
            // Assigning to a thread that is still joinable would also end the program.
            if (hand.joinable()) return;  // the drag is under way already
            // Started before Drag, which blocks this thread until the buttons are up.
            hand = std::thread([&] {
                MoveMouse(Target.Centre());
                for (DWORD event : c.Later) {
                    Sleep(150);
                    // Taken before the event is sent, so a drop caused by it cannot carry an
                    // earlier time. After the loop it holds the time of the last event.
                    lastRelease = GetTickCount();
                    MouseButton(event);
                }
            });
            Drag({"b.txt"});
        };
        MoveMouse(Host.Centre());
        MouseButton(c.Press);
        DrainQueue();
        // Joining makes lastRelease final and ends the use of the locals the thread captured by
        // reference.
        if (hand.joinable()) hand.join();
        EXPECT_EQ(DropTarget.Drops, 1) << c.Name;
        // The signed difference survives a wrap of the tick counter. A drop at the left button's
        // release, about 150 ms before the right one's, would give about -150 and fail.
        EXPECT_GE(static_cast<LONG>(DropTarget.DropTime - lastRelease), 0) << c.Name;
        EXPECT_EQ(DropTarget.DroppedFiles, Paths({"b.txt"})) << c.Name;
        DropTarget.DroppedFiles.clear();
        // The handler refers to locals of this turn and must not outlive them.
        Host.OnButtonDown = nullptr;
    }
}

TEST(DropSourceExPropertyTest, FileNameListIsCopiedAndANullListChangesNothing)
{
    TDropSourceEx source(nullptr);
    TStringList names;
    names.Add("one");
    source.SetDSFileName(&names);
    // A null list neither clears nor replaces the names: the property still reads "one".
    source.SetDSFileName(nullptr);
    EXPECT_EQ(source.DSFileName().Items(), std::vector<std::string>{"one"});
}

}  // namespace
