/*
 * Runs an OLE drag of shell items from start to end. StartShellDrag copies the caller's items, has
 * their folder make a data object from them and passes that, with a new TDropSourceObject, to
 * DoDragDrop. While that call runs, OLE asks the source object whether to go on and which cursors
 * to show. The source object is reference counted and deletes itself.
 */
#include "shellext/DrpComEx.h"

#include "shellext/ShellItems.h"
#include "vcl/ComPtr.h"

namespace {
LONG LiveDropSources = 0;
}

// --- TDropSourceObject --------------------------------------------------------

TDropSourceObject::TDropSourceObject() { InterlockedIncrement(&LiveDropSources); }
TDropSourceObject::~TDropSourceObject() { InterlockedDecrement(&LiveDropSources); }

// Exchanging 0 for 0 changes nothing and gives an atomic read of the counter.
LONG TDropSourceObject::Instances() { return InterlockedCompareExchange(&LiveDropSources, 0, 0); }

HRESULT TDropSourceObject::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
        *object = static_cast<IDropSource*>(this);
        // The pointer handed out carries its own reference, which the caller must release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TDropSourceObject::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&FRefCount)); }

ULONG TDropSourceObject::Release()
{
    const LONG count = InterlockedDecrement(&FRefCount);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT TDropSourceObject::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    if (escapePressed) return DRAGDROP_S_CANCEL;
    // Either button keeps the drag going: with both held, letting go of the left one still leaves
    // MK_RBUTTON set.
    if (keyState & (MK_LBUTTON | MK_RBUTTON)) return S_OK;
    return DRAGDROP_S_DROP;
}

HRESULT TDropSourceObject::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// --- TDropSourceEx ------------------------------------------------------------

TDropSourceEx::TDropSourceEx(TComponent* owner) : TComponent(owner) {}
TDropSourceEx::~TDropSourceEx() = default;

void TDropSourceEx::SetDSFileName(const TStringList* names)
{
    if (names) FDSFileName = *names;
}

void TDropSourceEx::StartShellDrag(HWND handle, IShellFolder* folder, LPCITEMIDLIST pidls, int count)
{
    if (!handle || !folder || !pidls) return;
    const TComPtr<IMalloc> malloc = ShellExt::TakeShellMalloc();
    if (!malloc || count < 1 || count > ShellExt::MaxItems) return;
    ShellExt::TItemCopies items(malloc.Get());
    if (!items.Take(pidls, count)) return;

    TComPtr<IDataObject> data;
    if (FAILED(folder->GetUIObjectOf(handle, items.Count(), items.Items(), IID_IDataObject, nullptr,
                                     reinterpret_cast<void**>(&data))) ||
        !data)
        return;

    // The one reference of this call; OLE takes its own while it drags.
    TDropSourceObject* source = new TDropSourceObject;
    // The count starts at 0. Without this reference, OLE's own AddRef and Release would bring it
    // back to 0 and delete the object during the drag.
    source->AddRef();
    const TComPtr<IDropSource> sourceRef = TComPtr<IDropSource>::Adopt(source);
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(data.Get(), sourceRef.Get(), DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
}
