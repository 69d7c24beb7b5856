// A list view over the common control: items with a caption, a data pointer,
// an image, an overlay, sub-items and a selected state; columns; the four
// view styles; multiple selection; a custom sort; column clicks and the
// item-deletion notice. The items live here, in list order; the control holds
// none (LVS_OWNERDATA) and asks for the texts, images and overlays of the rows
// it shows. Under Wine a control's own record of an item costs about a
// kilobyte and each sub-item text as much again, and inserting or deleting one
// is a notice to the parent each: a list of a hundred thousand items would
// hold hundreds of megabytes and take seconds to fill and to empty. The
// control keeps only the selected and focused states. Its parent window must
// be a TWinControl, which reflects the control's notifications back to it.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/InputControl.h"
#include "vcl/StdCtrls.h"

class TCustomListView;

class TListItem {
public:
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;
    // A list may keep more per item in a class of its own (CreateListItem).
    virtual ~TListItem() = default;

    // Not owned by the item: whoever puts something here frees it (the
    // deletion notice is the place).
    void* Data = nullptr;

    TCustomListView* ListView() const { return FView; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    // The texts of columns 1, 2, ...
    const std::vector<std::string>& SubItems() const { return FSubItems; }
    void AddSubItem(const std::string& text);
    void SetSubItem(int index, const std::string& text);

    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    // An overlay image of the image list (1 to 15), 0 for none.
    int OverlayIndex() const { return FOverlayIndex; }
    void SetOverlayIndex(int index);
    bool Selected() const;
    void SetSelected(bool selected);

    // The item's position in the list, or -1 once it is gone.
    int Index() const;

protected:
    explicit TListItem(TCustomListView* view) : FView(view) {}

private:
    friend class TListItems;
    friend class TCustomListView;
    // The item's row drawn anew, and OnChange raised, as for any change the
    // control would report.
    void Changed();

    TCustomListView* FView;
    std::string FCaption;
    std::vector<std::string> FSubItems;
    int FImageIndex = 0;
    int FOverlayIndex = 0;
    // The item's position, kept up by whatever moves items; checked before use.
    mutable int FIndexHint = -1;
};

// The items of one list, which owns them.
class TListItems {
public:
    explicit TListItems(TCustomListView* view) : FView(view) {}
    ~TListItems();
    TListItems(const TListItems&) = delete;
    TListItems& operator=(const TListItems&) = delete;

    int Count() const { return static_cast<int>(FList.size()); }
    // The item at a position, or nullptr.
    TListItem* operator[](int index) const;
    // Appends an item with that caption (and raises OnInsert).
    TListItem* Add(const std::string& caption = {});
    // Appends an item made whole at once (and raises OnInsert).
    struct TNewItem {
        std::string Caption;
        std::vector<std::string> SubItems;
        int ImageIndex = 0;
        int OverlayIndex = 0;
        void* Data = nullptr;
    };
    TListItem* Add(TNewItem item);
    // Deletes one item (with the deletion notice); the items behind it move up.
    void Delete(TListItem* item);
    // Deletes every item (each with the deletion notice, the last first).
    void Clear();

    // Repainting stays off from the first BeginUpdate to the matching
    // EndUpdate; the control learns of items added meanwhile at the end.
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TCustomListView;
    friend class TListItem;
    // Tells the control how many rows there are, when that changed unseen.
    void SyncCount();
    // The deletion notice; what its handler throws goes to the application's
    // error report.
    void NoticeDeletion(TListItem* item);
    // Numbers the items from `first` on afresh.
    void Renumber(std::size_t first);
    // Where the item is, or -1.
    int Find(const TListItem* item) const;

    TCustomListView* FView;
    std::vector<TListItem*> FList;
    // The row count the control was last given.
    std::size_t FCountInControl = 0;
    int FUpdateDepth = 0;
};

// A column: caption, width and alignment, kept here so that they survive the
// view styles in which the control does not report them.
class TListColumn {
public:
    TListColumn(TCustomListView* view, int index) : FView(view), FIndex(index) {}
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    int Width() const;
    void SetWidth(int width);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);

private:
    friend class TCustomListView;
    void Apply(UINT mask) const;
    void InsertIntoControl() const;

    TCustomListView* FView;
    int FIndex;
    std::string FCaption;
    mutable int FWidth = 50;
    TAlignment FAlignment = TAlignment::taLeftJustify;
};

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

using TLVNotifyEvent = std::function<void(TWinControl* sender, TListItem* item)>;
using TLVColumnClickEvent = std::function<void(TWinControl* sender, int column)>;
using TLVEditingEvent = std::function<void(TWinControl* sender, TListItem* item, bool& allow)>;
using TLVEditedEvent = std::function<void(TWinControl* sender, TListItem* item, std::string& text)>;

class TCustomListView : public TInputControl {
public:
    explicit TCustomListView(TComponent* owner);
    ~TCustomListView() override;

    TListItems& Items() { return FItems; }

    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    TListColumn& Column(int index) { return *FColumns.at(static_cast<std::size_t>(index)); }
    TListColumn& AddColumn();

    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle style);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool multiSelect);
    // Labels can be edited in place only while this is false.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool hide);

    int SelCount();
    // Every row selected (or none) in one message and one change notice,
    // item by item where the control refuses the one message.
    void SetAllSelected(bool selected);
    // The first selected item in list order, or nullptr.
    TListItem* Selected();
    // The next selected item after `item` in list order, or nullptr.
    TListItem* GetNextSelected(TListItem* item);

    // Reorders the items, stably: `compare` gets two items and `data`. The
    // selected and focused items stay so, without change events.
    using TCompare = int (*)(TListItem* a, TListItem* b, LPARAM data);
    bool CustomSort(TCompare compare, LPARAM data);
    // Puts the items in the order `sorted` gives (every item once, as
    // CustomSort would), the same way.
    void Reorder(std::vector<TListItem*> sorted);
    // Whether every item is in the order `compare` gives (one call per pair
    // of neighbours).
    bool InOrder(TCompare compare, LPARAM data);

    // Sets an image list on the control (LVSIL_NORMAL or LVSIL_SMALL).
    void SetImageList(HIMAGELIST images, int which);
    // Applies Color and Font().Color to the control: call after changing them.
    void ColorChanged();

    TLVNotifyEvent OnChange;
    TLVNotifyEvent OnInsert;
    TLVNotifyEvent OnDeletion;
    TLVColumnClickEvent OnColumnClick;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    // Deletes the items (each with the deletion notice) before the window goes.
    void DestroyWnd() override;
    // A window destroyed by anyone else deletes its items as DestroyWnd does.
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool CNNotify(NMHDR* header, LRESULT& result) override;
    // F2 edits the focused item's caption (unless ReadOnly), after OnKeyDown;
    // the other rows selected are dropped first, at once.
    void KeyDown(WORD& key, TShiftState shift) override;
    // A plain left release on a selected row: see FRenameMayCome.
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    // While the window is being destroyed and its items deleted with it.
    bool DestroyingHandle() const { return FDestroyingHandle; }

    // Makes the object of a new item; a list that keeps more per item gives
    // an object of its own class here.
    virtual TListItem* CreateListItem();

    // An item's state, text or image changed; raises OnChange.
    virtual void Change(TListItem* item);
    virtual void Insert(TListItem* item);
    // The deletion notice; raises OnDeletion (not while the window is being
    // destroyed: its host may be going too). The item object goes right after.
    virtual void Delete(TListItem* item);
    // A column header was clicked; raises OnColumnClick.
    virtual void ColClick(int column);
    virtual bool CanEdit(TListItem* item);
    // A label edit ended with a new text: raises OnEdited and sets the caption.
    virtual void Edit(TListItem* item, const std::string& text);

private:
    friend class TListColumn;
    friend class TListItem;
    friend class TListItems;
    DWORD StyleBits() const;
    // The texts, image and overlay the control asks for a row it shows.
    void GiveItemData(NMHDR* header);
    // The control's search by text (type-ahead): the row whose caption
    // starts with, or is, the text asked for.
    int FindCaption(const std::string& text, UINT flags, int start) const;

    TListItems FItems{this};
    std::vector<std::unique_ptr<TListColumn>> FColumns;
    TViewStyle FViewStyle = TViewStyle::vsIcon;
    bool FMultiSelect = false;
    bool FReadOnly = false;
    bool FHideSelection = true;
    bool FDestroyingHandle = false;
    // Between an edit's start and its first end: an edit ends once.
    bool FEditing = false;
    // While a sort puts the selection back: no change events.
    bool FQuietStates = false;
    // The row a plain left press landed on while it was selected among
    // others (the release then selects it alone), or -1.
    int FPressedSelected = -1;
    // Whether the message makes the control select one row alone, dropping
    // a selection of several: the control would drop them row by row, a
    // repaint each (seconds for a hundred thousand).
    bool DropsSelection(UINT message, WPARAM wParam, LPARAM lParam);
    // Drops every row's selection in one call, as the control would row by row.
    void DropSelectionAtOnce();
    // The row whose item is at the client point, or -1.
    int RowAt(int x, int y);
    // A plain click's release on a selected row may have begun the control's
    // own rename of that row. It starts once the double-click time has
    // passed, and starts by selecting the row alone, row by row. From the
    // release until that time has surely passed, the control's label editing
    // is off whenever several rows are selected: selecting more rows after
    // the click (Select all) cancels the rename, and they stay selected.
    bool FRenameMayCome = false;
    bool FEditsHeld = false;
    void RenameMayCome(int x, int y);
    void RenameCannotCome();
    // Holds label editing off, or gives it back, for the selection as it is now.
    void HoldEditsForSelection();
    void ApplyEditStyle();
    // A timer of the list's own on the control's window. Its id is an address
    // in this object, so no timer of the control's has it (theirs are small
    // numbers or addresses of the control's own).
    UINT_PTR RenameTimer() const { return reinterpret_cast<UINT_PTR>(&FRenameMayCome); }
    HIMAGELIST FLargeImages = nullptr;
    HIMAGELIST FSmallImages = nullptr;
};
