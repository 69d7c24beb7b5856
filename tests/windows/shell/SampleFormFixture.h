// The sample host program's window, shown, over a counting allocator and a
// counting desktop, on a fixture folder of the test's own; driven through
// real input. Every test ends by checking that all lists were given back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ShellInput.h"
#include "ShellTestSupport.h"
#include "app/sample/ShellSample.h"

// The sample's window, counting the WM_CONTEXTMENU messages that reach it.
class TRecordingSample : public TShellSampleForm {
public:
    using TShellSampleForm::TShellSampleForm;
    int ContextMenus = 0;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CONTEXTMENU) ++ContextMenus;
        return TShellSampleForm::WndProc(message, wParam, lParam);
    }
};

class SampleFormTest : public testing::Test {
protected:
    TCountingMalloc Malloc;
    TDesktopProxy Desktop;
    TFixtureTree Fixture{"Sample"};
    std::unique_ptr<TRecordingSample> Form;
    TFolderView* Tree = nullptr;
    TFileView* List = nullptr;

    // Opens the window on `folder` (a path), or the fixture's root.
    void Open(const std::string& folder = {})
    {
        Form = std::make_unique<TRecordingSample>(nullptr);
        Tree = Form->FolderView;
        List = Form->FileView;
        Form->Show();
        Tree->SelectPath(folder.empty() ? Fixture.Path() : folder);
        Pump();
    }
    void TearDown() override
    {
        Form.reset();
        EXPECT_EQ(Malloc.Live(), 0u) << "a list was not given back";
    }

    static bool SamePath(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }
    // The folder the list shows, as its parsing name.
    std::string ListFolder()
    {
        std::string path;
        if (List->FolderPidl()) GetDisplayName(DesktopFolder.Get(), List->FolderPidl(), SHGDN_FORPARSING, path);
        return path;
    }
    // The same in UTF-16, for names the ANSI code page cannot hold.
    std::wstring WideNodePath(TTreeNode* node)
    {
        TPidl full = Tree->GetNodePidl(node);
        std::wstring path;
        if (full) GetWideDisplayName(DesktopFolder.Get(), full.get(), SHGDN_FORPARSING, path);
        return path;
    }
    static std::wstring WideOf(const std::string& ansi)
    {
        std::wstring wide(ansi.size(), L'\0');
        wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                                                 wide.data(), static_cast<int>(wide.size()))));
        return wide;
    }
    std::wstring WideListFolder()
    {
        std::wstring path;
        if (List->FolderPidl()) GetWideDisplayName(DesktopFolder.Get(), List->FolderPidl(), SHGDN_FORPARSING, path);
        return path;
    }
    std::string NodePath(TTreeNode* node)
    {
        TPidl full = Tree->GetNodePidl(node);
        std::string path;
        if (full) GetDisplayName(DesktopFolder.Get(), full.get(), SHGDN_FORPARSING, path);
        return path;
    }
    TTreeNode* Child(TTreeNode* node, const std::string& text)
    {
        for (TTreeNode* child = node ? node->GetFirstChild() : nullptr; child; child = child->GetNextSibling())
            if (child->Text() == text) return child;
        return nullptr;
    }
    // The middle of a node's label, in the tree's client coordinates.
    POINT NodePoint(TTreeNode* node)
    {
        SendMessageA(Tree->Handle(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(node->ItemId()));
        RECT rect{};
        const HTREEITEM item = node->ItemId();
        std::memcpy(&rect, &item, sizeof item);
        SendMessageA(Tree->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    int ItemIndex(const std::string& name)
    {
        for (int i = 0; i < List->Items().Count(); ++i)
            if (List->FileName(List->Items()[i]) == name) return i;
        return -1;
    }
    // The middle of an item's label, in the list's client coordinates.
    POINT ItemPoint(int index)
    {
        SendMessageA(List->Handle(), LVM_ENSUREVISIBLE, index, FALSE);
        RECT rect{};
        rect.left = LVIR_LABEL;
        SendMessageA(List->Handle(), LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // Ends a label edit begun with F2 by typing `text` and Enter, as a person does.
    void TypeIntoLabel(HWND editor, const std::string& text)
    {
        ASSERT_NE(editor, nullptr) << "no label editor";
        PostMessageA(editor, EM_SETSEL, 0, -1);
        PostText(editor, text);
        PostKey(editor, VK_RETURN);
        Pump();
    }
    static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
};
