// The object editor's searches for books and levers without a number: the
// lowest record wins and opens in the property window, the view centred on
// it; with none, the editor says so. The books are written only through a
// question plate.
#include "PropertyDialogFixture.h"

#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/ObjectEditor.h"
#include "objects/BookContent.h"
#include "plates/MessagePlate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

class ObjectEditorSearchTest : public PropertyDialogFixture {
protected:
    void SetUp() override
    {
        PropertyDialogFixture::SetUp();
        g_EditorPersist = {};
        std::ofstream("editor/view_prop.dat") << "";
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_view->SetOrigin(0, 0);
        m_editor = std::make_unique<CObjectEditor>(m_view.get());
    }
    void TearDown() override
    {
        m_editor.reset();
        m_view.reset();
        PropertyDialogFixture::TearDown();
    }

    // An object of type "Lamp" with these semantics at the world point; its
    // record index.
    int32_t Put(int32_t x, int32_t y, std::vector<std::pair<int, int>> given)
    {
        ObjectSemantics semantics{};
        for (const auto& [semantic, value] : given)
            SetObjectSemantic(semantics, semantic, value);
        const int32_t n = g_ObjectManager->CreateObject(kLamp, x, y, 0, semantics.mask, semantics.values, false);
        EXPECT_GE(n, 0);
        return n >= 0 ? g_ObjectManager->Instance(n)->externalIndex : -1;
    }

    // The record the open property window edits, -1 without one.
    int32_t Shown() const
    {
        const CPropertyDialog* dialog = m_editor->GetPropertyWindow();
        return dialog ? dialog->ExternalIndex() : -1;
    }

    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CObjectEditor> m_editor;
};

} // namespace

TEST_F(ObjectEditorSearchTest, TheLowestEmptyBookOpensInThePropertyWindow)
{
    Put(300, 260, {{kSemFunction, 10}, {kSemFunctionParameter, 4}});
    Put(340, 300, {{kSemFunction, 31}});
    const int32_t empty = Put(420, 380, {{kSemFunction, 10}});
    Put(200, 220, {{kSemFunction, 10}, {kSemFunctionParameter, 0}});
    m_editor->OnCommand(kObjCmdFindBook);
    EXPECT_EQ(Shown(), empty);
    EXPECT_EQ(m_view->GetOriginX(), 420 - 320 < 0 ? 0 : 420 - 320);
    EXPECT_TRUE(EditorMessageTexts().empty());

    // 'B' closes the window first and finds the same book again.
    m_editor->OnKey({'B', 0, 0, 1});
    g_PlateManager->Update(0);
    EXPECT_EQ(Shown(), empty);
}

TEST_F(ObjectEditorSearchTest, LeversWithoutANumberAreFoundAndTheirAbsenceIsReported)
{
    Put(300, 260, {{kSemLever, 2}});
    m_editor->OnCommand(kObjCmdFindLever);
    EXPECT_EQ(Shown(), -1);
    EXPECT_EQ(EditorMessageTexts(),
              std::vector<std::string>{"No empty levers found!\n\nJob done - let's release the game!"});
    DeleteEditorMessages();
    m_editor->OnCommand(kObjCmdFindBook);
    EXPECT_EQ(EditorMessageTexts(),
              std::vector<std::string>{"No empty books found!\n\nJob done - let's release the game!"});

    const int32_t lever = Put(340, 300, {{kSemLever, 0}});
    m_editor->OnCommand(kObjCmdFindLever);
    EXPECT_EQ(Shown(), lever);
}

TEST_F(ObjectEditorSearchTest, SavingTheBooksAsksFirst)
{
    g_BookContent.Clear();
    g_BookContent.AddEntry("A letter", -1);
    m_editor->OnKey({'S', 0, 0, 1});
    EXPECT_FALSE(std::filesystem::exists("editor/book_backup.bin")) << "nothing is written before the answer";
    CMessagePlate* question = dynamic_cast<CMessagePlate*>(g_PlateManager->FindPlate("MessagePlate", nullptr));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(std::string(question->Text()), "Sure you want to write the books and their backup?");
    EXPECT_TRUE(question->HasButton(kEditorButtonCancel));
    g_BookContent.Clear();
}
