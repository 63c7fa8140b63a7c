#pragma once

#include <initializer_list>

#include <gtest/gtest.h>

#include "framework/base/rect.h"
#include "framework/app/testing/fake_widget_host.h"
#include "framework/app/testing/logging_widget.h"
#include "framework/app/widget_manager.h"

namespace Pyxa::testing {

// The common ground of the widget tests: a widget manager on a stand-in
// application, mapping a 200 x 100 window one to one onto a 200 x 100 screen,
// and the event log its widgets write to.
class WidgetTreeTest : public ::testing::Test {
protected:
    void SetUp() override { manager.SetMouseRects(Rect(0, 0, 200, 100), Rect(0, 0, 200, 100)); }
    // Widgets of the fixture outlive the test body; they leave the tree here.
    void TearDown() override { manager.RemoveAllWidgets(false, true); }

    // Adds the widgets to the manager with their update and draw passes left
    // out of the log, then starts the log afresh.
    void AddQuietly(std::initializer_list<LoggingWidget*> widgets) {
        for (LoggingWidget* w : widgets) {
            w->logPasses = false;
            manager.AddWidget(w);
        }
        log.clear();
    }

    FakeWidgetHost host;
    WidgetManager manager{&host};
    EventLog log;
};

}  // namespace Pyxa::testing
