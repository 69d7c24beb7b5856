// A hidden host window with a file list (and a tree, when a test links one),
// over a counting allocator and a counting desktop: every test ends by
// checking that all lists were given back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "shell/ShView.h"

class ShellViewTest : public testing::Test {
protected:
    TCountingMalloc Malloc;
    TDesktopProxy Desktop;
    std::unique_ptr<THostForm> Host = std::make_unique<THostForm>();
    TFileView* List = nullptr;
    TFolderView* Tree = nullptr;

    ShellViewTest()
    {
        List = new TFileView(Host.get());
        List->SetParent(Host.get());
        List->SetBounds(200, 0, 400, 400);
    }
    void AddTree()
    {
        Tree = new TFolderView(Host.get());
        Tree->SetParent(Host.get());
        Tree->SetFileView(List);
        Tree->RefreshTree();
    }
    void TearDown() override
    {
        Host.reset();
        EXPECT_EQ(Malloc.Live(), 0u) << "a list was not given back";
    }

    void Show(const std::string& folder)
    {
        TPidl pidl = ParsePath(folder);
        ASSERT_TRUE(pidl) << folder;
        List->SetFolderPidl(pidl.get());
    }
    // The items' file-system names in list order.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < List->Items().Count(); ++i) names.push_back(List->FileName(List->Items()[i]));
        return names;
    }
    TListItem* Item(const std::string& name)
    {
        for (int i = 0; i < List->Items().Count(); ++i)
            if (List->FileName(List->Items()[i]) == name) return List->Items()[i];
        return nullptr;
    }
    // What the control shows in a cell (asked of the list through the control).
    std::string CellText(int index, int column, TFileView* list = nullptr)
    {
        char text[260] = "";
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA((list ? list : List)->Handle(), LVM_GETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item));
        return text;
    }
    // A click on a column header, as the control reports it to its parent.
    void ClickHeader(int column)
    {
        NMLISTVIEW click{};
        click.hdr.hwndFrom = List->Handle();
        click.hdr.code = LVN_COLUMNCLICK;
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageA(Host->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    }
    static bool SamePath(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }
};
