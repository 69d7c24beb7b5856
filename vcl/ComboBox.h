// A combo box over the system's COMBOBOX class: its items (texts with an
// object pointer each, held by the control itself), the selected position,
// the drop-down list and, for the owner-drawn styles, the item height and a
// DrawItem hook. Its parent must be a TWinControl, which reflects the
// control's notifications and owner-draw requests back to it. The items live
// in the window: touching them makes the window, so set the parent first.
#pragma once

#include <windows.h>

#include <string>

#include "vcl/InputControl.h"

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox;

class TComboItems {
public:
    explicit TComboItems(TCustomComboBox* combo) : FCombo(combo) {}

    int Count() const;
    // Inserts before `index` (Count(): at the end); returns the position, -1 when refused.
    int InsertObject(int index, const std::string& text, void* object);
    int Insert(int index, const std::string& text) { return InsertObject(index, text, nullptr); }
    int Add(const std::string& text) { return InsertObject(Count(), text, nullptr); }
    void Delete(int index);
    // Removes every item and the selection field's text.
    void Clear();
    std::string Strings(int index) const;
    void* Objects(int index) const;
    void SetObject(int index, void* object);

private:
    TCustomComboBox* FCombo;
};

class TCustomComboBox : public TInputControl {
public:
    explicit TCustomComboBox(TComponent* owner);

    TComboItems& Items() { return FItems; }
    // The selected position, -1 for none. Setting it raises no Change.
    int ItemIndex();
    void SetItemIndex(int index);

    // Applies when the window is made.
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle style) { FStyle = style; }
    // The height of an owner-drawn item (and of the selection field), in pixels.
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);
    // How many items the dropped-down list shows without scrolling.
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int count) { FDropDownCount = count; }
    bool DroppedDown();
    void SetDroppedDown(bool dropped);

    // The user picked an item (after OnClick).
    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool CNCommand(WORD code) override;
    bool CNMeasureItem(MEASUREITEMSTRUCT& item) override;

    virtual void Change();
    virtual void DropDown();
    // Draws one item of an owner-drawn box; `state` holds the ODS_* flags.
    virtual void DrawItem(int /*index*/, const RECT& /*rect*/, UINT /*state*/) {}

private:
    bool OwnerDrawn() const;
    void AdjustDropDown();

    TComboItems FItems{this};
    TComboBoxStyle FStyle = TComboBoxStyle::csDropDown;
    int FItemHeight = 16;
    int FDropDownCount = 8;
};
