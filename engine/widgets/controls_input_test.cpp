// The list box and the edit control fed by an engine widget, as a dialog
// feeds them: keys and mouse input from the framework become engine key
// codes and mouse steps that the controls act on.

#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/edit_control.h"
#include "engine/widgets/list_box.h"
#include "engine/app/orvex_widget.h"
#include "engine/app/testing/engine_app_fixture.h"
#include "engine/text/testing/font_pictures.h"
#include "framework/app/widget_manager.h"
#include "platform/window.h"

namespace engine_testing {
namespace {

// A dialog that owns a list and a name field and forwards its input.
class ControlsDialog : public KrOrvexWidget {
public:
    void HandleKey(int code) override {
        if (editFocused) {
            edit.OnKey(code);
        } else {
            list.OnKey(code);
        }
    }
    void MouseInput(int x, int y, bool left, bool) override { list.OnMouse(x, y, left); }

    KrDXListBox list;
    KrEditControl edit;
    bool editFocused = false;
};

class ControlsInputTest : public EngineAppFixture {
protected:
    void SetUp() override {
        {
            FontPictureHost pictures;
            ScopedEngineHost scoped(&pictures);
            pictures.AddArt("mono.png", {"##.###.#...##", "##.###.#...##", "##.###.#...##"});
            font.LoadMonoFont("abc d", "mono.png");
        }
        StartApp();
        SetFocus(true);
        KrOverlay background(31);
        background.CreateImage(100, 50);
        dialog.list.SetPos(200, 100);
        dialog.list.SetTextInset(4, 5);
        dialog.list.SetVisibleRows(4);
        dialog.list.Init(&font, background);
        for (const char* item : {"ab", "ba", "cab", "dab", "bad", "cad"}) dialog.list.AddItem(item);
        dialog.edit.SetPos(100, 300);
        dialog.edit.Setup(font, 100, 5);
        dialog.Resize(0, 0, 800, 600);
        app->SetCurrentWidget(&dialog);
        clock->Advance(1000);
    }
    void TearDown() override { app->SetCurrentWidget(nullptr); }

    void Type(wchar_t c) { app->widgetManager->KeyChar(c); }
    void KeyDown(int vk) { app->widgetManager->KeyDown(vk); }
    void KeyUp(int vk) { app->widgetManager->KeyUp(vk); }
    void Click(int x, int y) {
        app->widgetManager->MouseDown(x, y, 1);
        app->widgetManager->MouseUp(x, y, 1);
    }

    KrMonoFont font;
    ControlsDialog dialog;
};

TEST_F(ControlsInputTest, ListTakesKeysAndClicksThroughTheWidget) {
    KeyDown(platform::VK_DOWN);
    EXPECT_EQ(dialog.list.GetSelectedIndex(), 0);
    KeyDown(platform::VK_END);
    EXPECT_EQ(dialog.list.GetSelectedIndex(), 5);
    EXPECT_EQ(dialog.list.FirstVisible(), 2);
    // Row spacing (50 - 10 - 3) / 3 = 12: the second visible row is item 3.
    Click(210, 118);
    EXPECT_EQ(dialog.list.GetSelectedIndex(), 3);
}

TEST_F(ControlsInputTest, NameFieldTakesTypedCharactersAndEditingKeys) {
    dialog.editFocused = true;
    for (wchar_t c : std::wstring(L"ab\ncd")) Type(c);  // the line break is refused
    EXPECT_EQ(dialog.edit.GetText(), "abcd");
    KeyDown(platform::VK_LEFT);
    KeyDown(platform::VK_LEFT);
    Type(8);  // Backspace
    EXPECT_EQ(dialog.edit.GetText(), "acd");
    // Ctrl+Delete removes the rest; Ctrl+Backspace everything before the caret.
    KeyDown(platform::VK_CONTROL);
    KeyDown(platform::VK_DELETE);
    EXPECT_EQ(dialog.edit.GetText(), "a");
    KeyUp(platform::VK_CONTROL);
    for (wchar_t c : std::wstring(L"bcd")) Type(c);
    KeyDown(platform::VK_LEFT);
    KeyDown(platform::VK_CONTROL);
    Type(8);
    KeyUp(platform::VK_CONTROL);
    EXPECT_EQ(dialog.edit.GetText(), "d");
    EXPECT_EQ(dialog.edit.GetCaretPos(), 0);
}

}  // namespace
}  // namespace engine_testing
