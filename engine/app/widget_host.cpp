/*
 * Holds the one global pointer through which widgets reach their host.
 */
#include "engine/app/widget_host.h"

namespace {

EngineWidgetHost* g_widget_host = nullptr;

}  // namespace

EngineWidgetHost* GetWidgetHost() { return g_widget_host; }

void SetWidgetHost(EngineWidgetHost* host) { g_widget_host = host; }
