#include "game/app/tuzzles_base.h"

#include <cstdlib>

#include "platform/message_box.h"

TuzzlesBase::TuzzlesBase(const char* title) : KrGameApp(title) {}

TuzzlesBase::~TuzzlesBase() = default;

void TuzzlesBase::ClearDialogCaches() {
    for (auto& entry : m_SizedButtonCache) entry.second.reset();
    for (auto& entry : m_Frame9Cache) entry.second.reset();
    for (auto& entry : m_Frame3Cache) entry.second.reset();
}

void TuzzlesBase::ShowNotBuiltYet(const std::string& what) {
    ShowSystemMessageBox(what + " is not built yet.", std::string(GetTitle().c_str()), platform::MB_OK);
}

void TuzzlesBase::ReadGridParams() {
    const auto value = [this](const char* key) {
        return KrString::ToLong(KrInifile::GetString(m_GameIni, "Game_Params", key).c_str());
    };
    m_GridParams.xBorderSize = value("x_border_size");
    m_GridParams.yBorderSize = value("y_border_size");
    m_GridParams.gridXOrigin = value("grid_x_origin");
    m_GridParams.gridYOrigin = value("grid_y_origin");
    m_GridParams.tuzzleMerges = value("tuzzle_merges");
    m_GridParams.squareSize = value("square_size");
    m_GridParams.allowDiagonalMerges = value("allow_diagonal_merges") != 0;
}

TuzzlesBase* TheAppOrNull() { return dynamic_cast<TuzzlesBase*>(KrWinApp::Instance()); }

TuzzlesBase& TheApp() {
    TuzzlesBase* app = TheAppOrNull();
    // Game code runs only inside the application; without it nothing can go on.
    if (app == nullptr) std::abort();
    return *app;
}
