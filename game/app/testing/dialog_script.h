#pragma once
// Scripted answers for the game's modal dialogs in harness tests.
//
// A DialogScript hooks the harness application's after-update call (which
// also runs inside the nested loops of modal dialogs).  While a modal
// engine dialog has the focus, the front step is called once per update
// with that dialog; a step that answers true is done and the next one
// follows.  A step that opens a dialog (a nested modal loop) counts as done
// at once: the nested dialog gets the following steps.  A dialog left open for kStuckUpdates updates is ended with
// kStuck, so a failing test ends instead of hanging.
//
//   DialogScript script(App());
//   script.Then([](KrDxDialog& d) { d.HandleKey('y'); return true; });
//   EXPECT_TRUE(ShowYesNoMessage("Quit?"));

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/text/text_box.h"
#include "engine/widgets/dx_dialog.h"
#include "framework/app/widget_manager.h"
#include "game/app/tuzzles_base.h"
#include "game/testing/game_harness.h"

class DialogScript {
public:
    static constexpr int kStuck = -99;
    static constexpr int kStuckUpdates = 3000;
    using Step = std::function<bool(KrDxDialog&)>;

    explicit DialogScript(game_testing::HarnessApp& app) : app_(app), previous_(app.afterUpdate) {
        app_.afterUpdate = [this] {
            if (previous_) previous_();
            Run();
        };
    }
    ~DialogScript() { app_.afterUpdate = previous_; }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    DialogScript& Then(Step step) {
        steps_.push_back(std::move(step));
        return *this;
    }
    // Waits n updates of the open dialog.
    DialogScript& Wait(int n) {
        auto left = std::make_shared<int>(n);
        return Then([left](KrDxDialog&) { return --*left <= 0; });
    }
    // A left click at (x, y): move and press in one update, release in the next.
    DialogScript& Click(int x, int y) {
        Then([this, x, y](KrDxDialog&) {
            app_.widgetManager->MouseMove(x, y);
            app_.widgetManager->MouseDown(x, y, 1);
            return true;
        });
        return Then([this, x, y](KrDxDialog&) {
            app_.widgetManager->MouseUp(x, y, 1);
            return true;
        });
    }
    DialogScript& Key(int key) {
        return Then([key](KrDxDialog& d) {
            d.HandleKey(key);
            return true;
        });
    }
    // The next n information boxes: each one's text is kept in told and the
    // box closed; a dialog of another kind is left to the steps after.
    DialogScript& RecordInformation(std::vector<std::string>& told, int n = 1) {
        for (int i = 0; i < n; ++i) {
            Then([&told](KrDxDialog& d) {
                const KrTextBox* box = InformationText(d);
                if (box == nullptr) return false;
                told.push_back(box->GetText());
                d.EndDialog(1);
                return true;
            });
        }
        return *this;
    }
    // The text box of an information box, or null for a dialog without one.
    static const KrTextBox* InformationText(KrDxDialog& d) {
        for (KrOverlay* child : d.Children()) {
            if (const auto* box = dynamic_cast<const KrTextBox*>(child)) return box;
        }
        return nullptr;
    }
    bool Done() const { return steps_.empty(); }
    bool Stuck() const { return stuck_; }
    // Dialogs seen open (counted when first met).
    int DialogsSeen() const { return seen_; }

private:
    void Run() {
        if (app_.widgetManager == nullptr) return;
        auto* dialog = dynamic_cast<KrDxDialog*>(app_.widgetManager->focusWidget);
        if (dialog == nullptr) {
            last_ = nullptr;
            return;
        }
        if (dialog != last_) {
            last_ = dialog;
            ++seen_;
            openUpdates_ = 0;
        }
        if (++openUpdates_ > kStuckUpdates) {
            stuck_ = true;
            openUpdates_ = 0;
            dialog->EndDialog(kStuck);
            return;
        }
        if (steps_.empty()) return;
        // The step leaves the list before it runs: a step that opens a
        // dialog of its own runs that dialog's loop, which goes on with the
        // next steps.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        if (!step(*dialog)) steps_.push_front(std::move(step));
    }

    game_testing::HarnessApp& app_;
    std::function<void()> previous_;
    std::deque<Step> steps_;
    KrDxDialog* last_ = nullptr;
    int openUpdates_ = 0;
    int seen_ = 0;
    bool stuck_ = false;
};

// A test on the shared application that first makes sure the process's
// application object is still the shared one: a test that made an
// application of its own leaves the slot empty (or to its own), and the
// shared application is then built again.
class SharedGameDialogTest : public game_testing::GameTest {
protected:
    void SetUp() override {
        if (dynamic_cast<game_testing::HarnessApp*>(TheAppOrNull()) == nullptr) game_testing::GameHarness::TearDown();
        GameTest::SetUp();
    }
};
