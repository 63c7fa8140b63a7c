// The town's location popup and the blinking marker over a play location
// not yet visited.

#include "game/app/tuzzles_base.h"
#include "game/frontend/vuzivedor.h"

namespace {

// Shows a location's details in a popup and draws a blinking marker over the first selectable
// place not yet visited. LayoutLocationPopup has to run before ShowLocationPopup, since it creates
// the text boxes and sets the offsets of the parts; after that, showing moves the popup as one
// piece and refills it. The marker and the construction stars are overlays that look up the town
// at each draw and hand the drawing back to it, or draw nothing without one.
Vuzivedor* TheTown() {
    TuzzlesBase* app = TheAppOrNull();
    return app != nullptr ? dynamic_cast<Vuzivedor*>(app->GetState(kVuzivedorState)) : nullptr;
}

}  // namespace

// ---- The location popup.

Vuzivedor::LocationPopup::LocationPopup() : KrOverlay(13), icon(13) {}

void Vuzivedor::LocationPopup::Fill(const std::string& nameText, const std::string& priceText,
                                    const std::string& promptText, const KrOverlay& iconPicture) {
    name.SetText(nameText);
    price.SetText(priceText);
    prompt.SetText(promptText);
    // The icon's place is read before the copy and set again after it, so the picture changes but
    // the icon keeps its spot in the popup.
    const KrPoint at = icon.GetPos();
    icon.CopyAttributes(iconPicture);
    icon.SetPos(at.x, at.y);
    icon.Enable();
    // The popup is enabled while fully transparent and with fade at 0, so each filling starts its
    // appearance over.
    fade = 0;
    SetTransparency(100);
    Enable();
}

// ShowLocationPopup positions only the popup itself, so the parts rely on this shift: when the
// back goes from 0, 0 to 315, 109, the name goes from 125, 47 to 440, 156.
void Vuzivedor::LocationPopup::OnMove(int dx, int dy) {
    for (KrOverlay* part : {static_cast<KrOverlay*>(&name), static_cast<KrOverlay*>(&price),
                            static_cast<KrOverlay*>(&prompt), &icon}) {
        part->MoveBy(dx, dy);
    }
}

void Vuzivedor::LocationPopup::SetTransparency(int percent) {
    KrOverlay::SetTransparency(percent);
    name.SetTransparency(percent);
    price.SetTransparency(percent);
    prompt.SetTransparency(percent);
    icon.SetTransparency(percent);
}

void Vuzivedor::LocationPopup::Draw(Pyxa::Graphics& g) {
    KrOverlay::Draw(g);
    name.Draw(g);
    price.Draw(g);
    prompt.Draw(g);
    icon.Draw(g);
}

void Vuzivedor::LayoutLocationPopup() {
    TuzzlesBase& app = TheApp();
    const std::string back = "states/vuzivedor/location_popup_back.png";
    if (KrOverlay* art = app.FindLoadedArt(back); art != nullptr && art->HasImage()) {
        popup_.CopyAttributes(*art);
    } else {
        popup_.LoadImage(back);
    }
    popup_.SetLayer(13);
    popup_.SetPos(0, 0);
    popup_.name.Create(190, 28, app.m_fntMono14);
    popup_.price.Create(260, 28, app.m_fntMono14);
    popup_.prompt.Create(260, 65, app.m_fntMono14);
    popup_.prompt.SetWrap(true);
    popup_.name.SetPos(125, 47);
    popup_.price.SetPos(56, 128);
    popup_.prompt.SetPos(56, 162);
    popup_.icon.SetPos(30, 27);
    popup_.Disable();
}

void Vuzivedor::ShowLocationPopup(int index) {
    if (index < 0 || index >= town::kLocationCount) return;
    const town::Location& l = locations[static_cast<std::size_t>(index)];
    if (l.highlight < 0) return;
    // The last location's position would otherwise persist, so the default case has to bring the
    // popup back to 0, 0.
    switch (index) {
        case town::kTheTemple: popup_.SetPos(315, 109); break;
        case town::kPowerStation: popup_.SetPos(288, 62); break;
        case town::kUniversity: popup_.SetPos(260, 63); break;
        default: popup_.SetPos(0, 0); break;
    }
    popup_.Fill(l.name, town::PriceText(l.price), l.buyPrompt, icons_[static_cast<std::size_t>(index)]);
}

void Vuzivedor::HideLocationPopup() {
    // The shop keeps its slot under the pointer in the same field, so this clears that hover too.
    hovered = -1;
    popup_.Disable();
}

// ---- The new-location marker and the construction stars.

int Vuzivedor::MarkedLocation() const {
    for (int i = 0; i < town::kLocationCount; ++i) {
        const town::Location& l = locations[static_cast<std::size_t>(i)];
        if (l.selectable && !l.visited) return i;
    }
    return -1;
}

void Vuzivedor::DrawNewMarker(Pyxa::Graphics& g) {
    if (shopMode || !markerImage_.HasImage()) return;
    const int index = MarkedLocation();
    if (index < 0) return;
    const town::Location& l = locations[static_cast<std::size_t>(index)];
    // With blinkPhase 1 the tile is 1, or 4 when the highlight's centre lies left of the marker.
    // The range test comes first because a location without a highlight has a negative index.
    int tile = blinkPhase;
    if (l.highlight >= 0 && l.highlight < town::kHighlightCount &&
        highlights_[static_cast<std::size_t>(l.highlight)].GetCenterX() < l.markerX) {
        tile += 3;
    }
    markerImage_.SetTile(tile);
    markerImage_.SetPos(l.markerX, l.markerY);
    markerImage_.Draw(g);
}

void Vuzivedor::NewMarkerOverlay::Draw(Pyxa::Graphics& g) {
    if (Vuzivedor* town = TheTown()) town->DrawNewMarker(g);
}

void Vuzivedor::RevealStarsOverlay::Draw(Pyxa::Graphics& g) {
    if (Vuzivedor* town = TheTown()) town->DrawRevealStars(g);
}
