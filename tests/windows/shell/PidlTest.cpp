// Item identifier lists and the shell services, against the real desktop
// where Wine can show a behaviour, and against a small stand-in folder for the
// name forms and failures Wine never produces.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ShellTestSupport.h"
#include "shell/ShellServices.h"

namespace {

// A list whose records have these sizes, each record's data bytes set to its number.
TPidl MakeList(std::vector<USHORT> sizes)
{
    // Starts at 2 for the terminator, a record size of zero. Sizes {20, 14} make 36 bytes and {}
    // makes 2.
    UINT total = 2;
    for (USHORT size : sizes) total += size;
    // The block comes zero-filled, so the terminator needs no write of its own. While allocations
    // are refused only {} may be asked for, as the loop below would otherwise write through a null
    // pointer.
    TPidl list(AllocPidl(total));
    auto* bytes = reinterpret_cast<BYTE*>(list.get());
    BYTE number = 1;
    for (USHORT size : sizes) {
        // A record's size counts its own two bytes, so each size must be at least 2. {6, 8, 4}
        // gives four bytes of 1, six of 2 and two of 3, which lets a test tell the records apart.
        std::memcpy(bytes, &size, 2);
        std::memset(bytes + 2, number++, size - 2u);
        bytes += size;
    }
    return list;
}

std::vector<BYTE> Bytes(LPCITEMIDLIST list)
{
    auto* bytes = reinterpret_cast<const BYTE*>(list);
    // The size includes the terminator, so equal results mean equal records and an equal end.
    return {bytes, bytes + GetPidlSize(list)};
}

std::vector<BYTE> Records(LPCITEMIDLIST list, int first, int count)
{
    auto* bytes = reinterpret_cast<const BYTE*>(list);
    // Steps by the stored sizes and not through NextItemID, so the expected bytes do not rest on
    // the functions under test. For {6, 8, 4}, first 2 and count 1 skip 14 bytes and take the next
    // 4.
    for (int i = 0; i < first; ++i) bytes += reinterpret_cast<LPCITEMIDLIST>(bytes)->mkid.cb;
    auto* end = bytes;
    for (int i = 0; i < count; ++i) end += reinterpret_cast<LPCITEMIDLIST>(end)->mkid.cb;
    std::vector<BYTE> result(bytes, end);
    // The two zeros are the terminator a copied part must have, so those 4 bytes become 6.
    result.push_back(0);
    result.push_back(0);
    return result;
}

class PidlTest : public testing::Test {
protected:
    TCountingMalloc Malloc;
    // Runs after the test body's locals are gone, so each TPidl has freed its list by then and
    // whatever is still live was leaked.
    void TearDown() override { EXPECT_EQ(Malloc.Live(), 0u) << "a list was not given back"; }
};

TEST_F(PidlTest, SizeCountsRecordsAndTerminator)
{
    EXPECT_EQ(GetPidlSize(nullptr), 0u);
    EXPECT_EQ(GetPidlSize(MakeList({}).get()), 2u);
    EXPECT_EQ(GetPidlSize(MakeList({20, 14}).get()), 36u);
    TPidl list = MakeList({20, 14});
    // The step equals the size stored in the first record, 20.
    EXPECT_EQ(reinterpret_cast<BYTE*>(NextItemID(list.get())) - reinterpret_cast<BYTE*>(list.get()), 20);
}

TEST_F(PidlTest, AllocPidlIsZeroFilledAndNilWhenRefused)
{
    TPidl block(AllocPidl(8));
    ASSERT_TRUE(block);
    EXPECT_EQ(std::vector<BYTE>(reinterpret_cast<BYTE*>(block.get()), reinterpret_cast<BYTE*>(block.get()) + 8),
              std::vector<BYTE>(8, 0));
    // Refuses from the very next allocation on, so all the calls below go without memory.
    Malloc.RefuseAfter = Malloc.Allocations() + 1;
    EXPECT_EQ(AllocPidl(8), nullptr);
    TPidl list = MakeList({});  // refused too
    EXPECT_FALSE(list);
    EXPECT_EQ(ConcatPidls(nullptr, nullptr), nullptr);
    // Eight zero bytes read as an empty list. Its copy would normally be a new two-byte list, so
    // null here can only come from the refusal.
    EXPECT_EQ(CopyFirstItemID(block.get()), nullptr);
}

TEST_F(PidlTest, CopyFirstItemID)
{
    EXPECT_EQ(CopyFirstItemID(nullptr), nullptr);
    TPidl empty = MakeList({});
    TPidl emptyCopy(CopyFirstItemID(empty.get()));
    ASSERT_TRUE(emptyCopy);
    // Even an empty list is copied into a block of its own, which the caller has to free.
    EXPECT_NE(emptyCopy.get(), empty.get());
    EXPECT_EQ(GetPidlSize(emptyCopy.get()), 2u);
    TPidl three = MakeList({6, 8, 4});
    TPidl first(CopyFirstItemID(three.get()));
    EXPECT_EQ(Bytes(first.get()), Records(three.get(), 0, 1));
}

TEST_F(PidlTest, ConcatPidls)
{
    // Two nulls still give a real, empty list, which keeps null free to mean that memory was
    // refused.
    TPidl both(ConcatPidls(nullptr, nullptr));
    ASSERT_TRUE(both);
    EXPECT_EQ(GetPidlSize(both.get()), 2u);
    TPidl a = MakeList({6, 8});
    TPidl b = MakeList({4});
    const std::vector<BYTE> original = Bytes(a.get());
    TPidl aNil(ConcatPidls(a.get(), nullptr));
    TPidl nilA(ConcatPidls(nullptr, a.get()));
    EXPECT_EQ(Bytes(aNil.get()), original);
    EXPECT_EQ(Bytes(nilA.get()), original);
    TPidl ab(ConcatPidls(a.get(), b.get()));
    // The first list's terminator must go, or the joined list would end there. {6, 8} takes 16
    // bytes, 14 without the terminator; the second list adds 6, so 20 are expected.
    std::vector<BYTE> expected(original.begin(), original.end() - 2);
    const std::vector<BYTE> second = Bytes(b.get());
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Bytes(ab.get()), expected);
    EXPECT_EQ(Bytes(a.get()), original);  // arguments untouched
}

TEST_F(PidlTest, ConcatPidlsAndFreeFreesBothEvenWhenRefused)
{
    // release() gives up ownership, since the call frees both arguments itself.
    TPidl joined(ConcatPidlsAndFree(MakeList({6}).release(), MakeList({4}).release()));
    EXPECT_EQ(GetPidlSize(joined.get()), 12u);
    // Both lists are made before the refusal starts, because building them needs memory too.
    LPITEMIDLIST a = MakeList({6}).release();
    LPITEMIDLIST b = MakeList({4}).release();
    Malloc.RefuseAfter = Malloc.Allocations() + 1;
    EXPECT_EQ(ConcatPidlsAndFree(a, b), nullptr);
    Malloc.RefuseAfter = 0;
    // The two inputs are gone although the join failed. No TPidl owns them any more, so a function
    // that freed them only on success would leak both.
    EXPECT_EQ(Malloc.Live(), 1u);  // only `joined`
}

TEST_F(PidlTest, NextItemIDOrNil)
{
    TPidl three = MakeList({6, 8, 4});
    // The result points into the same block and is not a copy, so it must not be freed and lasts
    // only as long as the whole list.
    LPITEMIDLIST second = NextItemIDOrNil(three.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mkid.cb, 8);
    LPITEMIDLIST third = NextItemIDOrNil(second);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(NextItemIDOrNil(third), nullptr);           // the last record
    EXPECT_EQ(NextItemIDOrNil(NextItemID(third)), nullptr);  // the terminator
}

TEST_F(PidlTest, CopyParentPidl)
{
    EXPECT_EQ(CopyParentPidl(nullptr), nullptr);
    EXPECT_EQ(CopyParentPidl(MakeList({}).get()), nullptr);
    // A single record has no parent here: the answer is null and not an empty list for the
    // desktop, so callers have to handle that case.
    EXPECT_EQ(CopyParentPidl(MakeList({6}).get()), nullptr);
    TPidl three = MakeList({6, 8, 4});
    TPidl parent(CopyParentPidl(three.get()));
    // Records of 6 and 8 bytes plus the terminator, 16 in all.
    EXPECT_EQ(Bytes(parent.get()), Records(three.get(), 0, 2));
}

TEST_F(PidlTest, CopyLastItemID)
{
    EXPECT_EQ(CopyLastItemID(nullptr), nullptr);
    TPidl emptyLast(CopyLastItemID(MakeList({}).get()));
    ASSERT_TRUE(emptyLast);
    // An empty list has no last record and gives a new empty list; only a null argument gives
    // null.
    EXPECT_EQ(GetPidlSize(emptyLast.get()), 2u);
    TPidl three = MakeList({6, 8, 4});
    TPidl last(CopyLastItemID(three.get()));
    EXPECT_EQ(Bytes(last.get()), Records(three.get(), 2, 1));
}

TEST_F(PidlTest, FreePidlOfNilDoesNothing)
{
    FreePidl(nullptr);
}

// A folder that answers names and comparisons the way it is told.
class TStandInFolder : public IShellFolder {
public:
    // Handed out as a plain copy. A wide string inside it passes to the caller, who frees it, so
    // each such call needs a freshly allocated one.
    STRRET Name{};
    HRESULT NameResult = S_OK;
    HRESULT CompareResult = S_OK;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts, since the folder lives on the test's stack and must not delete itself when a
    // reference is released.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, LPITEMIDLIST*, ULONG*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BindToObject(LPCITEMIDLIST, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BindToStorage(LPCITEMIDLIST, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
    // Ignores both lists, so the test alone decides the code that CompareItemIDs has to interpret.
    HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, LPCITEMIDLIST, LPCITEMIDLIST) override { return CompareResult; }
    HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, LPCITEMIDLIST*, SFGAOF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, LPCITEMIDLIST*, REFIID, UINT*, void**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDisplayNameOf(LPCITEMIDLIST, SHGDNF, STRRET* name) override
    {
        *name = Name;
        // The name is filled in even when the result is a failure, so a reader that ignores the
        // result would be caught returning it.
        return NameResult;
    }
    HRESULT STDMETHODCALLTYPE SetNameOf(HWND, LPCITEMIDLIST, LPCOLESTR, SHGDNF, LPITEMIDLIST*) override
    {
        return E_NOTIMPL;
    }
};

TEST_F(PidlTest, GetDisplayNameReadsEveryStringForm)
{
    TStandInFolder folder;
    std::string name = "old";
    // An offset string lives inside the item's own record.
    TPidl item = MakeList({12});
    // The offset counts from the start of the record, its two size bytes included. The text takes
    // bytes 4 to 7 of 12, and its zero is needed because the bytes after it are filled with 1.
    std::memcpy(reinterpret_cast<BYTE*>(item.get()) + 4, "abc\0", 4);
    folder.Name.uType = STRRET_OFFSET;
    folder.Name.uOffset = 4;
    EXPECT_TRUE(GetDisplayName(&folder, item.get(), SHGDN_NORMAL, name));
    EXPECT_EQ(name, "abc");

    folder.Name.uType = STRRET_CSTR;
    std::memset(folder.Name.cStr, 'z', sizeof folder.Name.cStr);  // no zero byte: all 260 are the name
    EXPECT_TRUE(GetDisplayName(&folder, item.get(), SHGDN_NORMAL, name));
    EXPECT_EQ(name, std::string(260, 'z'));

    folder.Name.uType = STRRET_WSTR;
    // Must come from the shell's allocator, because the reader gives the string back there.
    folder.Name.pOleStr = static_cast<LPWSTR>(ShellMalloc->Alloc(sizeof L"表示"));
    std::memcpy(folder.Name.pOleStr, L"表示", sizeof L"表示");
    EXPECT_TRUE(GetDisplayName(&folder, item.get(), SHGDN_NORMAL, name));
    EXPECT_EQ(name, "表示");  // code page 932 bytes; the wide string went back to the allocator

    // A form that is none of the known ones counts as a failure and empties the name left by the
    // call before.
    folder.Name.uType = 7;
    EXPECT_FALSE(GetDisplayName(&folder, item.get(), SHGDN_NORMAL, name));
    EXPECT_EQ(name, "");
    // S_FALSE passes the usual SUCCEEDED test, so it shows that only S_OK counts as having a name.
    for (HRESULT failure : {E_FAIL, S_FALSE}) {
        // Set again in each round, or the text emptied by the round before would hide a call that
        // leaves the name alone.
        name = "old";
        folder.Name.uType = STRRET_CSTR;
        folder.NameResult = failure;
        EXPECT_FALSE(GetDisplayName(&folder, item.get(), SHGDN_NORMAL, name));
        EXPECT_EQ(name, "");
    }
}

TEST_F(PidlTest, CompareItemIDsGivesTheFoldersOrderOrMinusOne)
{
    TFixtureTree tree("PidlCompare");
    tree.File("a.html");
    tree.File("b.html");
    TPidl a = ParsePath(tree.At("a.html"));
    TPidl b = ParsePath(tree.At("b.html"));
    TPidl folderPidl = ParsePath(tree.Path());
    TComPtr<IShellFolder> folder;
    ASSERT_HRESULT_SUCCEEDED(
        DesktopFolder->BindToObject(folderPidl.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder)));
    // A folder compares items relative to itself, so the full lists are cut down to their last
    // record.
    TPidl lastA(CopyLastItemID(a.get()));
    TPidl lastB(CopyLastItemID(b.get()));
    // A second block with the same content, so equality cannot come from comparing pointers.
    TPidl copyA(CopyFirstItemID(lastA.get()));
    EXPECT_EQ(CompareItemIDs(folder.Get(), lastA.get(), copyA.get()), 0);
    EXPECT_LT(CompareItemIDs(folder.Get(), lastA.get(), lastB.get()), 0);
    EXPECT_GT(CompareItemIDs(folder.Get(), lastB.get(), lastA.get()), 0);
    // Full lists through the desktop.
    EXPECT_LT(CompareItemIDs(DesktopFolder.Get(), a.get(), b.get()), 0);

    TStandInFolder failing;
    failing.CompareResult = E_INVALIDARG;
    // Even a list compared with itself gives -1 when the folder fails, so -1 alone does not prove
    // an order.
    EXPECT_EQ(CompareItemIDs(&failing, lastA.get(), lastA.get()), -1);
    failing.CompareResult = MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0xFFFE);  // -2 as a 16-bit code
    // The code is the low 16 bits read as a signed number. Taken as unsigned it would be 65534,
    // and the order would turn round.
    EXPECT_EQ(CompareItemIDs(&failing, lastA.get(), lastB.get()), -2);
}

TEST_F(PidlTest, DisplayNameAndIconOfARealItem)
{
    TFixtureTree tree("PidlNames");
    const std::string file = tree.File("ページ.html");
    TPidl pidl = ParsePath(file);
    std::string name;
    EXPECT_TRUE(GetDisplayName(DesktopFolder.Get(), pidl.get(), SHGDN_FORPARSING, name));
    EXPECT_EQ(name, file);
    // The index depends on the system's image list, so only its sign can be checked.
    EXPECT_GE(GetIconIndex(pidl.get(), SHGFI_SYSICONINDEX | SHGFI_SMALLICON), 0);
}

}  // namespace
