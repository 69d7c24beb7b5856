#include "shell/FolderView.h"

#include <shellapi.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "shell/ComboView.h"
#include "shell/FileView.h"
#include "shell/FolderChanges.h"
#include "shell/ItemKinds.h"
#include "shell/ShellServices.h"
#include "vcl/Cursor.h"
#include "vcl/ViewSupport.h"

namespace {

constexpr UINT kNormalIcon = SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
constexpr UINT kOpenIcon = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON;

LPCITEMIDLIST DataOf(TTreeNode* node)
{
    return static_cast<LPCITEMIDLIST>(node->Data);
}

int CompareNodes(TTreeNode* a, TTreeNode* b, LPARAM folder)
{
    return CompareItemIDs(reinterpret_cast<IShellFolder*>(folder), DataOf(a), DataOf(b));
}

// A child node as the shell describes it, before it goes into the tree.
struct TChild {
    TPidl Item;
    TTreeNodes::TNewNode Node;
    // Orders the in-folder names as a comparison ignoring case does, byte by byte.
    std::string SortKey;
};

std::string SortKey(const std::wstring& name)
{
    constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE;
    const int size = LCMapStringW(LOCALE_USER_DEFAULT, kFlags, name.c_str(), -1, nullptr, 0);
    std::string key(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) LCMapStringW(LOCALE_USER_DEFAULT, kFlags, name.c_str(), -1, reinterpret_cast<LPWSTR>(key.data()), size);
    return key;
}

// Orders the children by their names ignoring case, the shell's order for a
// file-system folder's sub-folders, and has the shell check each pair of
// neighbours: one comparison through the shell per child instead of the
// tree sorting with about thirteen each (5,000 children). False when the
// shell's order is another (virtual folders, say): the tree sorts then.
bool PutInShellOrder(IShellFolder* folder, std::vector<TChild>& children)
{
    std::stable_sort(children.begin(), children.end(),
                     [](const TChild& a, const TChild& b) { return a.SortKey < b.SortKey; });
    for (std::size_t i = 1; i < children.size(); ++i)
        if (CompareItemIDs(folder, children[i - 1].Item.get(), children[i].Item.get()) > 0) return false;
    return true;
}

// Sets a flag while it lives.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
};

// A drive ("C:\"), a network path ("\\server\share") or a shell parsing name
// ("::{...}"). Anything else never reaches the shell's parser, which does not
// survive every text (a Unix path brings Wine's down).
bool IsWindowsPath(const std::string& path)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() >= 2 && letter(path[0]) && path[1] == ':') return path.size() == 2 || path[2] == '\\';
    if (path.rfind("::", 0) == 0) return true;
    return path.size() > 2 && path[0] == '\\' && path[1] == '\\' && path[2] != '?' && path[2] != '.';
}

// At most 259 characters of the path: what the shell's parser takes.
std::wstring ParserText(const std::string& path)
{
    std::wstring wide(path.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
    if (wide.size() > MAX_PATH - 1) wide.resize(MAX_PATH - 1);
    return wide;
}

}  // namespace

TFolderView::TFolderView(TComponent* owner) : TCustomTreeView(owner)
{
    SetBounds(0, 0, 200, 200);
    SetReadOnly(false);
    SetShowRoot(false);
}

TFolderView::~TFolderView()
{
    // Going away: the nodes free their lists, and nobody hears of it.
    OnDeletion = nullptr;
    OnDeleting = nullptr;
    OnChange = nullptr;
    FBusy = true;
    DestroyWnd();
}

void TFolderView::SetFileView(TFileView* view)
{
    if (FFileView && FFileView != view) {
        FFileView->FFolderView = nullptr;
        RemoveFreeNotification(FFileView);
    }
    FFileView = view;
    if (view) {
        view->FFolderView = this;
        FreeNotification(view);
    }
}

void TFolderView::SetDropFiles(bool accept)
{
    // Kept until the window exists (and for a window made anew): setting it
    // never makes the window early, before it has a parent.
    FDropFiles = accept;
    if (HandleAllocated()) DragAcceptFiles(Handle(), accept);
}

void TFolderView::Loaded()
{
    TCustomTreeView::Loaded();
    if (FContextMenu) RightClickSelect = true;
    RefreshTree();
}

void TFolderView::CreateWnd()
{
    TCustomTreeView::CreateWnd();
    if (FDropFiles) DragAcceptFiles(Handle(), TRUE);
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    SHFILEINFOA info{};
    auto images = reinterpret_cast<HIMAGELIST>(SHGetFileInfoA(folder, 0, &info, sizeof info, kNormalIcon));
    SetImageList(images, TVSIL_NORMAL);
}

TPidl TFolderView::GetNodePidl(TTreeNode* node)
{
    // A step that gets no memory ends it with no list: going on would build
    // an ancestor's list and name the wrong folder.
    TPidl result(CopyFirstItemID(DataOf(node)));
    for (TTreeNode* parent = node->Parent(); parent && result; parent = parent->Parent())
        result.reset(ConcatPidls(DataOf(parent), result.get()));
    return result;
}

TComPtr<IShellFolder> TFolderView::NodeFolder(TTreeNode* node)
{
    if (!DesktopFolder) return {};
    if (!node->Parent()) return DesktopFolder;
    TComPtr<IShellFolder> folder;
    TPidl full = GetNodePidl(node);
    if (!full || FAILED(DesktopFolder->BindToObject(full.get(), nullptr, IID_IShellFolder,
                                                      reinterpret_cast<void**>(&folder))))
        return {};
    return folder;
}

void TFolderView::DeleteAllNodes()
{
    Items().Clear();
    FCurrentNode = nullptr;
    FPreviousNode = nullptr;
}

void TFolderView::RefreshTree()
{
    if (FBusy || !DesktopFolder) return;
    TPidl desktop;
    const HRESULT located = SHGetSpecialFolderLocation(Handle(), CSIDL_DESKTOP, &PidlOut(desktop));
    if (FAILED(located) || !desktop) return;
    std::string name;
    if (!GetDisplayName(DesktopFolder.Get(), desktop.get(), SHGDN_INFOLDER, name)) return;
    {
        TUpdateLock<TTreeNodes> lock(Items());
        {
            TFlagScope busy(FBusy);
            DeleteAllNodes();
        }
        const int normal = GetIconIndex(desktop.get(), kNormalIcon);
        const int open = GetIconIndex(desktop.get(), kOpenIcon);
        TTreeNode* root = Items().AddChildObject(nullptr, name, desktop.get());
        desktop.release();
        root->SetImageIndex(normal);
        root->SetSelectedIndex(open);
        SetSelected(root);
        FillChildNodes(root);
        if (TTreeNode* selected = Selected()) selected->Expand(false);
    }
    NotifyLinkedViews(Selected());
}

void TFolderView::FillChildNodes(TTreeNode* node)
{
    if (FBusy || !node || !node->Data) return;
    TComPtr<IShellFolder> folder = NodeFolder(node);
    if (!folder) return;
    TComPtr<IEnumIDList> children;
    if (FAILED(folder->EnumObjects(Handle(), SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, &children)) || !children) {
        SetSelected(FCurrentNode);
        return;
    }
    THourGlass hourGlass;
    TUpdateLock<TTreeNodes> lock(Items());
    TFlagScope busy(FBusy);
    auto icons = folder.As<IShellIcon>(IID_IShellIcon);
    // The children's full lists share this start; built once, not per child.
    TPidl nodePidl = GetNodePidl(node);
    std::wstring nodePath;
    if (nodePidl) GetWideDisplayName(DesktopFolder.Get(), nodePidl.get(), SHGDN_FORPARSING, nodePath);
    TChildIcons childIcons(folder.Get(), nodePath, PerItemFill);
    std::vector<TChild> read;
    for (;;) {
        LPITEMIDLIST next = nullptr;
        ULONG fetched = 0;
        if (children->Next(1, &next, &fetched) != S_OK || !next) break;
        read.push_back({TPidl(next), {}, {}});
        TChild& child = read.back();
        LPCITEMIDLIST data = child.Item.get();
        GetDisplayName(folder.Get(), data, SHGDN_INFOLDER, child.Node.Text);
        child.Node.ImageIndex = child.Node.SelectedIndex = -1;
        if (icons) {
            if (FAILED(icons->GetIconOf(data, GIL_OPENICON, &child.Node.SelectedIndex))) child.Node.SelectedIndex = -1;
            if (FAILED(icons->GetIconOf(data, GIL_FORSHELL, &child.Node.ImageIndex))) child.Node.ImageIndex = -1;
        }
        if (child.Node.ImageIndex < 0 || child.Node.SelectedIndex < 0) {
            TPidl full(ConcatPidls(nodePidl.get(), data));
            childIcons.Get(data, full.get(), child.Node.ImageIndex, child.Node.SelectedIndex);
        }
        SFGAOF attributes = SFGAO_HASSUBFOLDER;
        folder->GetAttributesOf(1, &data, &attributes);
        child.Node.HasChildren = (attributes & SFGAO_HASSUBFOLDER) != 0;
        std::wstring name;
        GetWideDisplayName(folder.Get(), data, SHGDN_INFOLDER | SHGDN_FORPARSING, name);
        child.SortKey = SortKey(name);
    }
    if (read.empty()) {
        node->SetHasChildren(false);
        return;
    }
    const bool inShellOrder = PutInShellOrder(folder.Get(), read);
    for (TChild& child : read) {
        // The node owns the list from here; the text and flags go in with it.
        child.Node.Data = child.Item.get();
        Items().AddChild(node, child.Node);
        child.Item.release();
    }
    if (!inShellOrder) node->CustomSort(&CompareNodes, reinterpret_cast<LPARAM>(folder.Get()));
}

bool TFolderView::CanExpand(TTreeNode* node)
{
    if (node->HasChildren() && !node->GetFirstChild()) FillChildNodes(node);
    return TCustomTreeView::CanExpand(node);
}

TTreeNode* TFolderView::FindChildNode(TTreeNode* node, LPCITEMIDLIST item)
{
    if (!node || !node->Data || !item) return nullptr;
    TComPtr<IShellFolder> folder = NodeFolder(node);
    if (!folder) return nullptr;
    node->Expand(false);
    for (TTreeNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        if (CompareItemIDs(folder.Get(), DataOf(child), item) == 0) return child;
    return nullptr;
}

TTreeNode* TFolderView::FindNodeByPidl(LPCITEMIDLIST pidl)
{
    TTreeNode* node = Items().GetFirstNode();
    if (!node || !pidl) return nullptr;
    node->Expand(false);
    // The desktop's own list has no record: it names the root.
    for (LPCITEMIDLIST record = IsEmptyPidl(pidl) ? nullptr : pidl; record && node;
         record = NextItemIDOrNil(record)) {
        TPidl item(CopyFirstItemID(record));
        node = FindChildNode(node, item.get());
    }
    return node;
}

void TFolderView::SelectPath(const std::string& path)
{
    if (!DesktopFolder || !IsWindowsPath(path)) return;
    std::wstring text = ParserText(path);
    TPidl pidl;
    ULONG eaten = 0;
    const HRESULT parsed = DesktopFolder->ParseDisplayName(nullptr, nullptr, text.data(), &eaten, &PidlOut(pidl), nullptr);
    if (FAILED(parsed) || !pidl) return;
    // A folder the nodes do not lead to (a server the network folder does not
    // list) leaves the current one selected: the list keeps showing its items.
    if (TTreeNode* node = FindNodeByPidl(pidl.get())) SetSelected(node);
}

void TFolderView::SelectPidl(LPCITEMIDLIST pidl)
{
    TUpdateLock<TTreeNodes> lock(Items());
    SetSelected(FindNodeByPidl(pidl));
}

void TFolderView::SelectChildFolder(LPCITEMIDLIST item)
{
    TUpdateLock<TTreeNodes> lock(Items());
    TTreeNode* child = FindChildNode(Selected(), item);
    // A folder made after the node was read gets its node now; one that is
    // not there leaves the selection as it is.
    if (!child) {
        RereadChildNodes(Selected());
        child = FindChildNode(Selected(), item);
    }
    if (child) SetSelected(child);
}

std::string TFolderView::GetCurrentPath()
{
    TTreeNode* node = Selected();
    if (!node || !DesktopFolder) return {};
    TPidl full = GetNodePidl(node);
    std::string path;
    if (full) GetDisplayName(DesktopFolder.Get(), full.get(), SHGDN_FORPARSING, path);
    return path;
}

void TFolderView::Change(TTreeNode* node)
{
    TCustomTreeView::Change(node);
    FPreviousNode = FCurrentNode;
    FCurrentNode = node;
    NotifyLinkedViews(node);
}

void TFolderView::NotifyLinkedViews(TTreeNode* node)
{
    if (!node || FBusy || DroppedAsGone(node)) return;
    TPidl full = GetNodePidl(node);
    if (full && FFileView) FFileView->SetFolderPidl(full.get());
    // A list that could not read the folder has sent the tree back already,
    // and the combo box heard of that: it must not show this folder now.
    if (full && FComboView && Selected() == node) FComboView->ShowFolderChain(full.get());
}

bool TFolderView::DroppedAsGone(TTreeNode* node)
{
    // A folder that went away behind the tree's back: its level is read again,
    // which moves the selection to its parent and takes its node away, so the
    // list shows the parent instead of an empty folder that is not there.
    TTreeNode* parent = node->Parent();
    if (!parent || !node->Data) return false;
    TComPtr<IShellFolder> folder = NodeFolder(parent);
    if (!folder || !ItemIsGone(folder.Get(), DataOf(node))) return false;
    RereadChildNodes(parent);
    return Selected() != node;
}

void TFolderView::Delete(TTreeNode* node)
{
    // The tree's own part comes first, so that no host handler of the base's
    // event, throwing or not, can keep the list from being freed.
    FreePidl(node->Data);
    node->Data = nullptr;
    if (node == FCurrentNode) FCurrentNode = nullptr;
    if (node == FPreviousNode) FPreviousNode = nullptr;
    if (node == FRelease.Target) FRelease.Target = nullptr;
    if (node == FRightDragNode) FRightDragNode = nullptr;
    TCustomTreeView::Delete(node);
    if (OnDeleting && !DestroyingHandle()) OnDeleting(this, node);
}
