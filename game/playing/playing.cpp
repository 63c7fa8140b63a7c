#include "game/playing/playing.h"

#include "game/pieces/pieces_context.h"

Playing::Playing() {
    // The start countdown counts milliseconds like the other level timers.
    levelTimers[kStartTimer] = KrTickCount{true, false};
    for (DropRecord& cell : m_UndoCells) cell = DropRecord{0, 9, 0, 0};
    Pieces::SetPlaying(this);
}

Playing::~Playing() {
    for (ChainBonusDisplay* display : m_ChainDisplays) delete display;
    m_ChainDisplays.clear();
    if (Pieces::Playing() == this) Pieces::SetPlaying(nullptr);
}

KrGameApp::State* CreatePlayingState() { return new Playing(); }
