/*
 * Gives the title's figures their pictures and moves them one step per Update call. Each figure
 * takes its tiles through TakePicture, then counts updates, not time, to pace its frames or
 * motion. Figures only flag that they are finished and never delete themselves, so whoever updates
 * them must check the flags.
 */
#include "game/frontend/intro_sprites.h"

#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"

void IntroFigure::TakePicture(const char* bankPath, const char* file, int count) {
    if (TuzzlesBase* app = TheAppOrNull()) {
        // A missing member and one of another type both give null here and fall through to loading
        // the file.
        if (auto* member = dynamic_cast<KrTiledOverlay*>(app->m_Overlays.Find(bankPath))) {
            if (member->HasImage() && !member->IsImageMissing()) {
                CopyFrom(*member, false);
                return;
            }
        }
    }
    LoadTiles(file, "", count, 1, count);
}

// ---- Tube drops.

IntroTubeDrop::IntroTubeDrop(int c, const I_PFUNCTION* path, float s, float d)
    : IntroFigure(23), colour(c), speed(s), distance(d), path_(path) {
    TakePicture("SmallTubeDrops", kPicture, 8);
    SetTile(colour);
    PlaceOnPath();
}

void IntroTubeDrop::PlaceOnPath() {
    if (path_ == nullptr) return;
    KrFloatPoint p;
    path_->Evaluate(p, distance);
    SetCenter(static_cast<int>(p.x), static_cast<int>(p.y));
}

void IntroTubeDrop::Update() {
    if (path_ == nullptr) return;
    // Landing exactly on the length also ends the run: with length 100 and speed 10, a drop at 90
    // stays there.
    if (distance + speed < path_->Length()) {
        distance += speed;
        PlaceOnPath();
    } else {
        ended = true;
    }
}

// ---- The funnel's tuzzle.

IntroTuzzle::IntroTuzzle(int layer) : IntroFigure(layer) {}

void IntroTuzzle::Reset(int c) {
    colour = (c >= 0 && c < kTuzzleColours) ? c : kRed;
    const std::string file = "sprites/tuzzle/glorp_sm_" + ColorName(colour, false) + ".png";
    const std::string bank = "TuzzleBody[" + std::to_string(colour) + "]";
    TakePicture(bank.c_str(), file.c_str(), 20);
    frame_ = 0;
    wait_ = 0;
    SetTile(0);
}

void IntroTuzzle::Update() {
    if (++wait_ < 6) return;
    wait_ = 0;
    // A count of at least 1 keeps the modulo below from dividing by zero.
    const int count = GetTileCount() > 0 ? GetTileCount() : 1;
    frame_ = (frame_ + 1) % count;
    SetTile(frame_);
}

// ---- The miner.

IntroMiner::IntroMiner(int x, int y, int layer) : IntroFigure(layer) {
    TakePicture("Miner.Rest", kRestPicture, 1);
    SetPos(x, y);
}

void IntroMiner::Poke() {
    TakePicture("Miner.Poked", kPokedPicture, 9);
    pokedFrame_ = 0;
    wait_ = 0;
    SetTile(0);
}

void IntroMiner::Update() {
    // Each frame lasts 7 updates, so nine tiles return to rest on the 63rd.
    if (pokedFrame_ < 0 || ++wait_ < 7) return;
    wait_ = 0;
    if (++pokedFrame_ < GetTileCount()) {
        SetTile(pokedFrame_);
        return;
    }
    pokedFrame_ = -1;
    TakePicture("Miner.Rest", kRestPicture, 1);
    SetTile(0);
}

// The standing miner is left unchanged; the caller must remove him.
IntroFigure* IntroMiner::Kill() { return new IntroFlyingMiner(*this); }

IntroFlyingMiner::IntroFlyingMiner(const IntroMiner& miner)
    : IntroFigure(miner.GetLayer()), x_(static_cast<float>(miner.GetX())), y_(static_cast<float>(miner.GetY())) {
    TakePicture("Miner.Rest", IntroMiner::kRestPicture, 1);
    SetPos(miner.GetX(), miner.GetY());
    Show();
}

void IntroFlyingMiner::Update() {
    x_ += vx_;
    // Moving before gravity acts, he climbs 101.5 pixels in 28 updates, then falls.
    y_ += vy_;
    vy_ += 0.25f;
    spin_ += 9000;
    SetAngle(spin_);
    SetPos(static_cast<int>(x_), static_cast<int>(y_));
    if (y_ > 700.0f) dead = true;
}
