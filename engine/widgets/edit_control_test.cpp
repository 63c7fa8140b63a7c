/*
 * Checks the text field by sending it key codes and comparing its text, caret and visible range.
 * The fixture loads a font with known letter widths, installs a counting beep and sets up a
 * control 100 wide and 5 high, while Hold stands in for the keyboard's modifier keys. Time comes
 * from a manual clock, so the caret's blink is stepped by hand. Tests that need scrolling or
 * another font build their own control. The beep and the key query are set globally, so the
 * fixture clears them when a test ends.
 */
#include "engine/widgets/edit_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/app/system_beep.h"
#include "engine/text/testing/font_pictures.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"
#include "platform/clock.h"
#include "sound/sound_state.h"

namespace {

using engine_testing::FontTest;

// These are Windows virtual-key codes shifted left by 16 bits, 0x27 becoming 0x270000, which keeps
// them apart from character codes: 0x27 itself is the apostrophe.
constexpr int kRight = 0x270000;
constexpr int kLeft = 0x250000;
constexpr int kDelete = 0x2E0000;
constexpr int kHome = 0x240000;
constexpr int kEnd = 0x230000;
constexpr int kInsert = 0x2D0000;
constexpr int kCtrl = 0x110000;
constexpr int kShift = 0x100000;

struct CountingBeep : SystemBeep {
    void Beep() override { ++count; }
    int count = 0;
};

class EditControlTest : public FontTest {
protected:
    EditControlTest() {
        LoadAbc(font);  // a 2, b 3, c 1, blank 1, d 2; line height 3
        SetSystemBeep(&beep);
        edit.SetPos(100, 200);
        edit.Setup(font, 100, 5);
    }
    // The global beep points at a member and the key query captures this, so both must be cleared
    // before the members are destroyed.
    ~EditControlTest() override {
        SetSystemBeep(nullptr);
        KrEditControl::SetKeyQuery(nullptr);
    }
    void Type(const std::string& text) {
        // The cast keeps a char above 0x7F from reaching OnKey as a negative code where char is
        // signed.
        for (char c : text) edit.OnKey(static_cast<unsigned char>(c));
    }
    // Replaces the whole set of held keys. The query reads held at the moment the control asks, so
    // Hold({}) releases everything.
    void Hold(std::set<int> keys) {
        held = std::move(keys);
        KrEditControl::SetKeyQuery([this](int key) { return held.count(key) > 0; });
    }

    // Declared before edit, so the control is built, used and destroyed while the manual clock is
    // in force.
    platform::ScopedManualClock clock{5000};
    KrMonoFont font;
    CountingBeep beep;
    KrEditControl edit;
    std::set<int> held;
};

TEST_F(EditControlTest, TypingInsertsWhatTheFontCanDraw) {
    Type("ab");
    EXPECT_EQ(edit.GetText(), "ab");
    EXPECT_EQ(edit.GetCaretPos(), 2);
    Type("xE\t");  // not in the font: nothing, no beep
    EXPECT_EQ(edit.GetText(), "ab");
    // The caret steps from 2 to 1, so c lands between a and b and the caret follows it back to 2.
    edit.OnKey(kLeft);
    Type("c");
    EXPECT_EQ(edit.GetText(), "acb");
    EXPECT_EQ(edit.GetCaretPos(), 2);
    EXPECT_EQ(beep.count, 0);
}

TEST_F(EditControlTest, ControlCharactersAreRefusedEvenWhenTheCharacterListHasThem) {
    KrMonoFont rows;
    LoadMono(rows, {"#.#", "#.#", "#.#", "#.#"}, "ab\ncd");
    KrEditControl name;
    name.Setup(rows, 100, 5);
    ASSERT_TRUE(rows.HasCharacter('\n'));
    EXPECT_FALSE(name.IsCharAllowed('\n'));
    EXPECT_FALSE(name.IsCharAllowed('\r'));
    EXPECT_FALSE(name.IsCharAllowed(0x7F));
    // The low byte of 0x161 is 0x61, the letter a; the code must be judged whole and not cut to a
    // byte.
    EXPECT_FALSE(name.IsCharAllowed(0x161));
    EXPECT_TRUE(name.IsCharAllowed('a'));
    name.OnKey('\n');
    // SetText filters as typing does: the newline and the carriage return drop out and the letters
    // close up.
    name.SetText("a\nb\r");
    EXPECT_EQ(name.GetText(), "ab");
}

TEST_F(EditControlTest, FullFieldBeepsInInsertModeAndOverwriteReplaces) {
    edit.SetMaxLength(8);
    Type("abcdabcd");
    ASSERT_EQ(edit.GetText(), "abcdabcd");
    Type("a");
    EXPECT_EQ(edit.GetText(), "abcdabcd");
    EXPECT_EQ(beep.count, 1);

    edit.OnKey(kInsert);
    ASSERT_TRUE(edit.IsOverwriteMode());
    edit.OnKey(kHome);
    // The caret stands at 3, before the first d, so the typed a replaces that d without
    // lengthening the text, which is why a full field accepts it.
    for (int i = 0; i < 3; ++i) edit.OnKey(kRight);
    Type("a");
    EXPECT_EQ(edit.GetText(), "abcaabcd");
    EXPECT_EQ(edit.GetCaretPos(), 4);
    // Overwrite at the maximum length beeps too.
    edit.OnKey(kEnd);
    Type("b");
    EXPECT_EQ(edit.GetText(), "abcaabcd");
    EXPECT_EQ(beep.count, 2);
    edit.OnKey(kInsert);
    EXPECT_FALSE(edit.IsOverwriteMode());
}

// Each case starts from abcdabcda with the caret at 4. Plain Backspace removes the d at index 3
// and plain Delete the a at index 4, while the Ctrl forms remove everything on their side of the
// caret: abcda remains after Ctrl+Backspace, abcd after Ctrl+Delete. Shift held together with Ctrl
// turns Backspace back into the single-character form.
TEST_F(EditControlTest, BackspaceAndDelete) {
    struct Case {
        const char* what;
        std::set<int> held;
        int key;
        std::string text;
        int caret;
    };
    // Caret after the fourth of nine characters.
    const std::vector<Case> cases = {
        {"backspace", {}, 8, "abcabcda", 3},
        {"ctrl backspace code", {kCtrl}, 0x208, "abcda", 0},
        {"ctrl backspace as a control character", {kCtrl}, 0x248, "abcda", 0},
        {"backspace with ctrl held", {kCtrl}, 8, "abcda", 0},
        {"backspace with ctrl and shift held", {kCtrl, kShift}, 8, "abcabcda", 3},
        {"delete", {}, kDelete, "abcdbcda", 4},
        {"ctrl delete", {kCtrl}, kDelete, "abcd", 4},
    };
    for (const Case& c : cases) {
        // Releases the previous case's modifiers before the caret is moved. SetText leaves the
        // caret at 0, so four steps right bring it to 4.
        Hold({});
        edit.SetText("abcdabcda");
        for (int i = 0; i < 4; ++i) edit.OnKey(kRight);
        Hold(c.held);
        edit.OnKey(c.key);
        EXPECT_EQ(edit.GetText(), c.text) << c.what;
        EXPECT_EQ(edit.GetCaretPos(), c.caret) << c.what;
    }
    // At the start backspace does nothing; at the end delete does nothing.
    Hold({});
    edit.SetText("ab");
    edit.OnKey(8);
    edit.OnKey(kEnd);
    edit.OnKey(kDelete);
    EXPECT_EQ(edit.GetText(), "ab");
}

// Only Backspace is Backspace: letters whose code ends in 0x08 (Thai,
// Cyrillic, Esperanto; the Ctrl forms' codes are letters too when they come
// without Ctrl) leave the text as it was, being no letters of the font.
TEST_F(EditControlTest, CodesEndingIn08AreNoBackspace) {
    const int codes[] = {0x108, 0x208, 0x248, 0x348, 0x408, 0xE08, 0x1E08, 0xFF08};
    for (int code : codes) {
        SCOPED_TRACE(code);
        // Without Ctrl held, 0x208 and 0x248 must count as characters, although the test above
        // uses both as Ctrl+Backspace.
        Hold({});
        edit.SetText("abcda");
        edit.OnKey(kEnd);
        edit.OnKey(code);
        EXPECT_EQ(edit.GetText(), "abcda");
        EXPECT_EQ(edit.GetCaretPos(), 5);
    }
}

// Runs each starting state against each key, with and without Ctrl, 5 x 2 x 7 = 70 combinations.
// The rule under test is first visible <= caret <= text length, both after the setters and after
// the key. A setter that would break it moves the other value: SetFirstVisible(6) pulls the caret
// from 0 to 6, and SetCaretPos(2) pulls the view back from 7 to 2. Positions outside the nine
// characters are clamped to 0 or 9.
TEST_F(EditControlTest, SettersKeepTheViewFromStartingAfterTheCaret) {
    struct Case {
        const char* what;
        std::function<void(KrEditControl&)> set;
        int first, caret;
    };
    const Case cases[] = {
        {"view after the caret", [](KrEditControl& e) { e.SetFirstVisible(6); }, 6, 6},
        {"view past the text", [](KrEditControl& e) { e.SetFirstVisible(40); }, 9, 9},
        {"caret before the view",
         [](KrEditControl& e) {
             e.SetCaretPos(8);
             e.SetFirstVisible(7);
             e.SetCaretPos(2);
         },
         2, 2},
        {"caret past the text", [](KrEditControl& e) { e.SetCaretPos(99); }, 0, 9},
        {"caret before the start", [](KrEditControl& e) { e.SetCaretPos(-3); }, 0, 0},
    };
    const int keys[] = {kDelete, 8, 0x208, kLeft, kRight, kEnd, 'a'};
    for (const Case& c : cases) {
        for (bool ctrl : {false, true}) {
            for (int key : keys) {
                SCOPED_TRACE(std::string(c.what) + " then key " + std::to_string(key) + (ctrl ? " with ctrl" : ""));
                Hold(ctrl ? std::set<int>{kCtrl} : std::set<int>{});
                edit.SetText("abcdabcda");
                c.set(edit);
                EXPECT_EQ(edit.GetFirstVisible(), c.first);
                EXPECT_EQ(edit.GetCaretPos(), c.caret);
                EXPECT_NO_THROW(edit.OnKey(key));
                // The length is read after the key because several of the keys shorten or lengthen
                // the text.
                const int length = static_cast<int>(edit.GetText().size());
                EXPECT_LE(edit.GetFirstVisible(), edit.GetCaretPos());
                EXPECT_LE(edit.GetCaretPos(), length);
                EXPECT_LE(edit.GetEndOfVisibleText(), length);
            }
        }
    }
}

TEST_F(EditControlTest, ACaretSetPastTheViewScrollsIntoIt) {
    KrEditControl narrow;
    narrow.Setup(font, 10, 5);  // "ab" is 5 wide: two pairs fit
    narrow.SetText("abababab");
    narrow.SetCaretPos(8);
    // Only four characters fit, so a caret at 8 cannot show while the view starts at 0.
    EXPECT_GT(narrow.GetFirstVisible(), 0);
    EXPECT_EQ(narrow.GetEndOfVisibleText(), 8);
}

TEST_F(EditControlTest, LongTextScrollsToShowTheCaret) {
    KrEditControl narrow;
    narrow.SetPos(0, 0);
    narrow.Setup(font, 10, 5);  // "ab" is 5 wide: two pairs fit
    narrow.SetText("abababab");
    EXPECT_EQ(narrow.GetEndOfVisibleText(), 4);
    narrow.OnKey(kEnd);
    EXPECT_EQ(narrow.GetCaretPos(), 8);
    EXPECT_EQ(narrow.GetFirstVisible(), 4);
    EXPECT_EQ(narrow.GetEndOfVisibleText(), 8);  // the end shows at the right edge
    narrow.OnKey(kHome);
    EXPECT_EQ(narrow.GetFirstVisible(), 0);
    // Right past the last visible character scrolls by one.
    for (int i = 0; i < 4; ++i) narrow.OnKey(kRight);
    EXPECT_EQ(narrow.GetCaretPos(), 4);
    // With the view starting at 1, the letters b, a, b, a take 3 + 2 + 3 + 2 = 10, the full width,
    // so the visible text ends at 5.
    EXPECT_GT(narrow.GetFirstVisible(), 0);
    EXPECT_GE(narrow.GetEndOfVisibleText(), 5);
    // Left at the first visible character scrolls back.
    const int first = narrow.GetFirstVisible();
    while (narrow.GetCaretPos() > first) narrow.OnKey(kLeft);
    // The caret now stands on the first visible character, so one more step left has to move the
    // view and the caret together.
    narrow.OnKey(kLeft);
    EXPECT_EQ(narrow.GetFirstVisible(), first - 1);
    EXPECT_EQ(narrow.GetCaretPos(), first - 1);
}

// Draw is what advances the blink, so each clock step is followed by a draw before the visibility
// is read.
TEST_F(EditControlTest, CaretIsGreenShowsAfterEveryKeyAndBlinks) {
    edit.SetCaretSize(1, 3);
    edit.SetCaretEnabled(true);
    // The mask drops the alpha byte, leaving only the colour to compare.
    EXPECT_EQ(edit.Caret().GetImage()->GetBits()[0] & 0xFFFFFF, 0x24EB3Cu);  // red 36, green 235, blue 60
    Pyxa::testing::RecordingImage screen(800, 600);
    Pyxa::Graphics g(&screen);
    Type("ab");
    edit.Draw(g);
    EXPECT_TRUE(edit.IsCaretVisible());
    // Taller than wide: centred in the field's height, after the text.
    EXPECT_EQ(edit.Caret().GetX(), 105);
    EXPECT_EQ(edit.Caret().GetY(), 201);
    std::vector<bool> shown;
    for (int step = 0; step < 4; ++step) {
        clock->Advance(250);
        edit.Draw(g);
        shown.push_back(edit.IsCaretVisible());
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
    // Only 100 ms have passed since the last change, less than the 250 ms blink step, so the caret
    // stays visible.
    clock->Advance(100);
    edit.Draw(g);
    EXPECT_TRUE(edit.IsCaretVisible());
    edit.OnKey(kLeft);
    // By the next draw 350 ms have passed since the last change; without the key press that draw
    // would have hidden the caret.
    clock->Advance(250);
    edit.Draw(g);  // the key shows it at once and restarts the blink
    EXPECT_TRUE(edit.IsCaretVisible());
}

TEST_F(EditControlTest, DefaultBeepIsSilentAndCountedWithoutSound) {
    SetSystemBeep(nullptr);
    // The silent count is global and may already have grown, so only the difference is checked.
    const int before = SilentBeepCount();
    // A maximum length of 0 makes the first typed letter overflow and beep.
    edit.SetMaxLength(0);
    Type("a");
    EXPECT_EQ(SilentBeepCount(), before + 1);
    const bool wasOn = SoundOn;
    SoundOn = false;
    KrSystemBeep();
    SoundOn = wasOn;
    EXPECT_EQ(SilentBeepCount(), before + 2);
}

TEST_F(EditControlTest, FieldAndFontClipMoveWithTheControl) {
    EXPECT_EQ(edit.GetField().left, 100);
    edit.SetPos(130, 220);
    // The size from Setup is kept: the bottom is 220 + 5 = 225 and the font's clip ends at 130 +
    // 100 = 230.
    EXPECT_EQ(edit.GetField().left, 130);
    EXPECT_EQ(edit.GetField().bottom, 225);
    EXPECT_EQ(edit.Font().GetFontClip().right, 230);
}

}  // namespace
