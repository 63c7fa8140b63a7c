/*
 * Builds the dialog mouse overlay and the two default lists as one global object ahead of ordinary
 * static objects, and hands out references to its members.
 */
#include "engine/overlays/engine_startup_objects.h"

#include "foundation/app/startup_objects.h"

namespace {

struct EngineStartupObjects {
    EngineStartupObjects() { Kr::EnsureStartupObjects(); }
    // Members are built in declaration order, so moving one changes the start-up and exit order.
    KrTiledOverlay dialogMouseOverlay{KrOverlay::kBackLayer};
    KrTransformList defaultTransformList;
    KrLightingEffectList defaultLightingList;
};

// After the foundation's objects (priority 101), before ordinary ones.
__attribute__((init_priority(102))) EngineStartupObjects g_engine_objects;

}  // namespace

KrTiledOverlay& DialogMouseOverlay() { return g_engine_objects.dialogMouseOverlay; }
KrTransformList& DefaultTransformList() { return g_engine_objects.defaultTransformList; }
KrLightingEffectList& DefaultLightingList() { return g_engine_objects.defaultLightingList; }
