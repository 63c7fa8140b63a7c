/*
 * Runs the title screen: its pictures and buttons, the logo, a miner that can be poked, and drops
 * that run through a tube and come out as a tuzzle riding an elevator pad. Init gathers art and
 * sounds, Enter shows the screen, Tick moves everything on and Leave takes it down. Two lists own
 * the figures through raw pointers: own_ for the miner and the tuzzles, passing_ for drops and the
 * knocked-out miner. Button releases lead to the menu, the dialogs or the fade that starts a game,
 * whose end comes back through OnEvent.
 */
#include "game/frontend/intro.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/widgets/kr_cursor.h"
#include "engine/widgets/sizeable_button.h"
#include "foundation/math/kr_math.h"
#include "foundation/math/rect_text.h"
#include "game/app/dialog_kit.h"
#include "game/app/message_box.h"
#include "game/app/tuzzles_base.h"
#include "game/frontend/loading_list.h"
#include "game/frontend/title_dialogs.h"
#include "game/frontend/screen_fade.h"
#include "game/frontend/tuzzles.h"
#include "game/screen/glorp_fader.h"
#include "sound/sound_handle.h"

namespace {

// Indices from kPlayButton up are buttons. The constructor creates a KrButton for exactly these,
// which makes the static_cast in Button valid, so a new plain picture must come before
// kPlayButton.
bool IsButtonPicture(int index) { return index >= Intro::kPlayButton; }

// Gives null when there is no application or it is not a Tuzzles, so callers test the result.
Tuzzles* TheTuzzles() { return dynamic_cast<Tuzzles*>(TheAppOrNull()); }

}  // namespace

Intro::Intro() {
    for (int i = 0; i < kPictureCount; ++i) {
        const PictureSpec& entry = kPictures[i];
        if (IsButtonPicture(i)) {
            pictures_[i] = std::make_unique<KrButton>();
        } else {
            pictures_[i] = std::make_unique<KrOverlay>(entry.layer);
        }
        pictures_[i]->SetLayer(entry.layer);
        pictures_[i]->SetPos(entry.x, entry.y);
    }
    logo_.SetLayer(kLogoLayer);
    logo_.SetPos(kLogoX, kLogoY);
    welcome_.SetLayer(kWelcomeLayer);
}

Intro::~Intro() {
    DeleteFigures(own_);
    DeleteFigures(passing_);
    // miner_ only points at a figure owned by own_, so it is cleared and not deleted a second
    // time.
    miner_ = nullptr;
}

KrOverlay& Intro::PictureOverlay(Picture p) { return *pictures_[p]; }

KrButton& Intro::Button(Picture p) { return static_cast<KrButton&>(*pictures_[p]); }

bool Intro::LoadPicture(int index) {
    if (index < 0 || index >= kPictureCount) return false;
    const PictureSpec& entry = kPictures[index];
    if (IsButtonPicture(index)) return Button(static_cast<Picture>(index)).InitFromStrip(kButtonFlags, entry.file);
    return pictures_[index]->LoadImage(entry.file);
}

// Uses art that is already loaded. On false, Init loads the picture from its file instead, so
// missing art or a strip of the wrong type is no error here.
bool Intro::TakeLoadedPicture(int index, KrOverlay& art) {
    if (index < 0 || index >= kPictureCount || !art.HasImage() || art.IsImageMissing()) return false;
    if (!IsButtonPicture(index)) {
        pictures_[index]->CopyAttributes(art);
        return true;
    }
    // A button's strip is loaded as one picture; its looks are cut here.
    auto* strip = dynamic_cast<KrTiledOverlay*>(&art);
    KrButton& button = Button(static_cast<Picture>(index));
    if (strip == nullptr || !button.InitFromStripOverlay(*strip, kButtonFlags)) return false;
    const int looks = KrButton::TileCount(kButtonFlags);
    button.SetTiles(looks, looks, 1);
    button.RefreshState();
    return true;
}

SoundHandle* Intro::SoundFor(Sound which) { return sounds_[which]; }

void Intro::PlaySound(Sound which) {
    // A sound with no handle is skipped silently.
    if (SoundHandle* handle = SoundFor(which)) handle->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
}

// ---- Init.

void Intro::Init() {
    TuzzlesBase* app = TheAppOrNull();
    // 1. The pictures: those the loading list loaded are shared, the rest
    // loaded here; then the logo's.
    for (int i = 0; i < kPictureCount; ++i) {
        // A picture that already has an image is left as it is.
        if (pictures_[i]->HasImage()) continue;
        KrOverlay* art = app != nullptr ? app->FindLoadedArt(kPictures[i].file) : nullptr;
        if (art == nullptr || !TakeLoadedPicture(i, *art)) LoadPicture(i);
    }
    logo_.LoadImages();
    if (app != nullptr) {
        // The sounds the loading list loaded; any it has not are loaded into
        // the application's groups.
        for (int i = 0; i < kSoundCount; ++i) {
            if (sounds_[i] == nullptr) sounds_[i] = app->FindLoadedSound(kSoundFiles[i]);
            if (sounds_[i] != nullptr) continue;
            // The title song goes into the music group and the others into the sound group, so the
            // two kinds stay under separate groups.
            sounds_[i] = i == kTitleSong ? app->m_MusicGroup.AddSound(kSoundFiles[i], true, 1)
                                         : app->m_SoundGroup.AddSound(kSoundFiles[i], false, 1);
        }
        for (int i = 0; i < AnimatedLogo::kSoundCount; ++i) {
            SoundHandle* handle = app->FindLoadedSound(AnimatedLogo::kSoundFiles[i]);
            if (handle == nullptr) handle = app->m_SoundGroup.AddSound(AnimatedLogo::kSoundFiles[i], false, 1);
            logo_.SetSound(static_cast<AnimatedLogo::Sound>(i), handle);
        }
    }
    // 2. The welcome line: a screen-wide box one line (plus 2 pixels) high.
    // The loading list sets up the fonts; a font it has not given is loaded here.
    if (app != nullptr && !app->m_fntWelcome.HasImage()) {
        app->m_fntWelcome.LoadFont("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ", kWelcomeFont);
        app->m_fntWelcome.SetSpacing(-4);
    }
    if (app != nullptr && !app->m_fntMono14.HasImage()) {
        app->m_fntMono14.LoadMonoFont(
            "0123456789ABCDEFGHIJKLMNO\nPQRSTUVWXYZabcdefghijklmnop\nqrstuvwxyz.,()*!?- ':$", "font\\mandingo_14_mono.png");
        app->m_fntMono14.SetSpacing(2);
    }
    if (app != nullptr) {
        const KrFont& font = app->m_fntWelcome;
        welcome_.Create(800, font.GetLineHeight() + 2, font);
    }
    welcome_.SetCentreAll(true);
    welcome_.SetCentreVertically(false);
    welcome_.SetLayer(kWelcomeLayer);
    welcome_.SetPos(0, kWelcomeY);
    // 3. The pop-up menu above MENU.
    if (!menu_.Panel().HasImage()) {
        KrOverlay* panel = app != nullptr ? app->FindLoadedArt(IntroMenu::kPanelPicture) : nullptr;
        if (panel != nullptr && panel->HasImage() && !panel->IsImageMissing()) {
            menu_.Panel().CopyAttributes(*panel);
        } else {
            menu_.MakePanel();
        }
    }
    // The entries are the application's sized dialog button of their width.
    KrButton* entryLook = nullptr;
    if (app != nullptr) {
        entryLook = &GetSizedButton(1, IntroMenu::kEntryWidth);
    } else {
        // Kept in a member, since entryLook itself only borrows the button.
        entryLook_ = std::make_unique<KrSizeableButton>();
        static_cast<KrSizeableButton&>(*entryLook_).Create("UI/dialogbox_art/btn_dialog", IntroMenu::kEntryWidth,
                                                            EngineButton::kHoverHighlight);
        entryLook = entryLook_.get();
    }
    // Static, so the reference handed to the menu stays valid after Init returns.
    static const KrMonoFont kNoFont;
    menu_.Build(&Button(kMenuButton), *entryLook, app != nullptr ? static_cast<const KrFont&>(app->m_fntMono14) : kNoFont,
                app != nullptr ? &app->m_ScreenFader : nullptr);
    menu_.SetEntryRunner([this](IntroMenu::Entry entry) { RunMenuEntry(entry); });
    // 4. The awards and profile dialogs come with their screens.
    // 5. The tube path.
    BuildTubePath();
    tubePath_ = std::make_unique<KrSmoothParametricFunction>(tubeSpline_, kTubeSamples);
    // Distance per update, chosen so that the whole path takes kTubeUpdates updates: a length of
    // 600 over 300 updates would give 2.
    tubeSpeed_ = tubePath_->Length() / kTubeUpdates;
    // 6. The link area.
    std::string rect;
    // Without an application the text stays empty, which LinkAreaFrom turns into kNoLinkArea.
    if (app != nullptr) rect = KrInifile::GetString(app->m_GameIni, "NO_SECTION", "HyperlinkRect").c_str();
    linkArea_ = LinkAreaFrom(rect);
}

KrRect Intro::LinkAreaFrom(const std::string& text) {
    const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
    return blank ? kNoLinkArea : ParseRect(text);
}

bool Intro::InLinkArea(const KrRect& area, int x, int y) {
    // The right and bottom edges lie outside: an area from 10 to 20 contains x = 19 but not 20.
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

void Intro::BuildTubePath() {
    for (const auto& p : kTubePath) tubeSpline_.AddPoint(p[0], p[1]);
}

// ---- Enter and Leave.

void Intro::Enter() {
    // The poke count and the music flag start afresh, so each visit has a whole miner and starts
    // the song once.
    pokes_ = 0;
    musicStarted_ = false;
    TuzzlesBase* app = TheAppOrNull();
    if (app != nullptr) app->m_Cursor.SetHotRect(0, app->GetScreenRect());
    for (int i = 0; i < kPictureCount; ++i) {
        KrOverlay& o = *pictures_[i];
        // What is already shown is skipped, so it is not enabled or activated twice.
        if (o.IsShown()) continue;
        if (IsButtonPicture(i)) {
            // Only these two buttons get a caption; the others are activated with an empty one.
            const char* name = i == kMenuButton ? "MENU" : i == kQuitButton ? "QUIT" : "";
            Button(static_cast<Picture>(i)).Activate(name);
        } else {
            o.Enable();
            o.Show();
        }
    }
    if (!logo_.IsShown()) {
        logo_.Enable();
        logo_.Show();
    }
    if (!welcome_.IsShown()) {
        welcome_.Enable();
        welcome_.Show();
    }
    // A new miner is made for each visit, as the last one may have been knocked out. Leave must
    // have emptied own_ before, or the old miner would stay beside this one.
    miner_ = new IntroMiner(kMinerX, kMinerY, kFigureLayer);
    miner_->Show();
    own_.push_back(miner_);
    // A wipe that brought the game here lets the screen show.
    if (app != nullptr && app->m_pGlorpFader != nullptr) app->m_pGlorpFader->StartDrip();
    logo_.Reset();
    // Counts as a poke just made, so clicks within kPokeGapMs of entering do nothing.
    pokeTimer_.Restart();
    SetWelcomeLine();
    // The title at rest draws about 60 times a second, not after every
    // update: its animations look the same and it leaves the processor be.
    if (app != nullptr) app->minDrawInterval = kDrawInterval;
}

void Intro::DeleteFigures(std::vector<IntroFigure*>& list) {
    for (IntroFigure* f : list) delete f;
    // Emptied at once, as its pointers are now dangling.
    list.clear();
}

// Also called directly by OnQuit, with 0. The IsShown tests let it run again with nothing left to
// hide.
void Intro::Leave(int next) {
    if (TuzzlesBase* app = TheAppOrNull()) app->minDrawInterval = 0;
    DeleteFigures(own_);
    miner_ = nullptr;
    DeleteFigures(passing_);
    if (SoundHandle* song = SoundFor(kTitleSong)) {
        // A change to another state fades the song out, while quitting, with next 0, cuts it off.
        if (next != 0) {
            song->FadeOut(1000);
        } else {
            song->Stop();
        }
    }
    for (int i = 0; i < kPictureCount; ++i) {
        KrOverlay& o = *pictures_[i];
        if (!o.IsShown()) continue;
        if (IsButtonPicture(i)) {
            Button(static_cast<Picture>(i)).Deactivate();
        } else {
            o.Disable();
            o.Hide();
        }
    }
    for (KrOverlay* o : {static_cast<KrOverlay*>(&logo_), static_cast<KrOverlay*>(&welcome_)}) {
        if (!o->IsShown()) continue;
        o->Disable();
        o->Hide();
    }
    // A menu left open gives the buttons it suspended back and lightens the
    // screen again, as closing it by hand does.
    if (menu_.IsOpen()) menu_.Show(false);
}

// ---- Every update.

void Intro::Tick() {
    // 1. The application's one-time question about a wide monitor.
    if (Tuzzles* game = TheTuzzles()) game->AskWidescreen();
    // 2. Passing figures that are done go.
    for (auto it = passing_.begin(); it != passing_.end();) {
        // Figures are only marked dead during an update and deleted here at the start of the next.
        // Drops that have arrived are thus gone before step 5 could report them a second time.
        if ((*it)->dead) {
            delete *it;
            it = passing_.erase(it);
        } else {
            ++it;
        }
    }
    const std::uint32_t updates = GetElapsed();
    KrOverlay& pad = *pictures_[kElevatorPad];
    // 3. The screen's own figures; a tuzzle falls onto the pad and rides it down.
    for (auto it = own_.begin(); it != own_.end();) {
        IntroFigure* f = *it;
        f->Update();
        if (f->GetType() == IntroFigure::kTuzzle) {
            // A tuzzle above the pad falls 3 pixels per update, and each step restarts the timer.
            // The pad therefore waits kPadDescentMs from the landing before it sinks.
            if (f->GetY() < kTuzzleLandY) {
                f->MoveBy(0, 3);
                elevatorTimer_.Restart();
            } else if (elevatorTimer_.Elapsed() > kPadDescentMs && updates % 4 == 0) {
                // Pad and tuzzle move together, one pixel whenever the count is a multiple of 4,
                // so 10 pixels take about 40 counts. At the bottom the tuzzle is deleted and the
                // pad set to return.
                if (pad.GetY() < kPadBottom) {
                    pad.MoveBy(0, 1);
                    f->MoveBy(0, 1);
                } else {
                    it = own_.erase(it);
                    delete f;
                    elevatorReturning_ = true;
                    // erase has already given the next figure, so the increment below must be
                    // skipped.
                    continue;
                }
            }
        }
        ++it;
    }
    // 4. The empty pad comes back up.
    if (elevatorReturning_ && elevatorTimer_.Elapsed() > kPadReturnMs && updates % 4 == 0) {
        if (pad.GetY() > kPadTop) {
            pad.MoveBy(0, -1);
        } else {
            elevatorReturning_ = false;
        }
    }
    // 5. The passing figures; a drop at the end of the tube has arrived.
    for (IntroFigure* f : passing_) {
        f->Update();
        if (f->IsTubeDrop() && static_cast<IntroTubeDrop*>(f)->ended) dropArrived_ = true;
    }
    // 6.-8. The logo, then the drops and the song once it has finished.
    logo_.Update();
    // The timer keeps running during the logo, so the first batch can start as soon as the logo
    // has finished if the period is already over.
    if (dropTimer_.Elapsed() >= kDropPeriodMs && logo_.IsFinished()) {
        SpawnTubeDrops();
        dropTimer_.Restart();
    }
    if (logo_.IsFinished() && !musicStarted_) {
        StartTitleSong();
        // Set even if the song could not start, so Tick does not try again until the next Enter.
        musicStarted_ = true;
    }
    // 9. The batch vanishes into the funnel and a tuzzle of its colour drops out.
    if (dropArrived_) {
        // Replaced below by the colour of the last tube drop in the list; it would stay only if
        // there were none.
        int colour = 9;
        for (IntroFigure* f : passing_) {
            if (!f->IsTubeDrop()) continue;
            // One arrival ends every tube drop in the list, so a batch gives one tuzzle and not
            // one for each drop.
            f->dead = true;
            colour = static_cast<IntroTubeDrop*>(f)->colour;
        }
        PlaySound(kGlorpGlob);
        auto* tuzzle = new IntroTuzzle(kFigureLayer);
        tuzzle->Reset(colour);
        tuzzle->SetPos(kTuzzleX, kTuzzleY);
        tuzzle->SetLayer(kFigureLayer);
        tuzzle->Show();
        // From here on step 3 moves the tuzzle, and own_ owns it.
        own_.push_back(tuzzle);
        dropArrived_ = false;
    }
}

void Intro::StartTitleSong() {
    SoundHandle* song = SoundFor(kTitleSong);
    if (song == nullptr) return;
    song->Stop();
    // A song that cannot go back to its start is not played in this visit.
    if (!song->RestartLoop()) return;
}

void Intro::SpawnTubeDrops() {
    const int colour = RandomInt(0, 6);
    // One colour for the whole batch, with start values 6 apart: three drops would get 12, 6 and
    // 0. The swoosh is played once, after the loop.
    for (int k = kDropsPerBatch - 1; k >= 0; --k) {
        auto* drop = new IntroTubeDrop(colour, tubePath_.get(), tubeSpeed_, static_cast<float>(k * 6));
        drop->SetLayer(kFigureLayer);
        drop->Enable();
        drop->Show();
        passing_.push_back(drop);
    }
    PlaySound(kTubeSwoosh);
}

// ---- Welcome line.

std::string Intro::WelcomeText(bool hasPlayer, const std::string& name) {
    if (!hasPlayer) return "WELCOME";
    std::string upper = name;
    // The welcome font is loaded with digits, capitals and a space only, so small letters would
    // have no picture. The cast to unsigned char is needed because toupper is undefined for
    // negative values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "WELCOME " + upper;
}

// Run on entry and again from the players dialog's callback, so that the line follows a change of
// player.
void Intro::SetWelcomeLine() {
    TuzzlesBase* app = TheAppOrNull();
    const bool hasPlayer = app != nullptr && app->HasPlayer();
    welcome_.SetText(WelcomeText(hasPlayer, hasPlayer ? app->GetPlayerName() : std::string()));
}

// ---- Input.

bool Intro::InputBlocked() const {
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr) return false;
    if (app->m_pGlorpFader != nullptr) {
        const GlorpFader::Phase phase = app->m_pGlorpFader->GetPhase();
        if (phase == GlorpFader::kGrow || phase == GlorpFader::kWobble) return true;
    }
    return app->m_ScreenFader.HasListeners();
}

void Intro::OnButtonReleased(EngineButton* button) {
    if (InputBlocked()) return;
    // Dialogs opened below hold this method up until they close. The timers pause meanwhile, so
    // that time spent in a dialog does not set off drops or the elevator.
    dropTimer_.Pause();
    elevatorTimer_.Pause();
    if (button == &Button(kQuitButton)) {
        OnQuit();
    } else if (button == &Button(kMenuButton)) {
        // The menu button toggles the menu; a button the menu handles as its own closes it
        // afterwards.
        menu_.Show(!menu_.IsOpen());
    } else if (menu_.HandleButton(button)) {
        menu_.Show(false);
    } else if (button == &Button(kAwardsButton)) {
        RunAwardsDialog();
    } else if (button == &Button(kPlayButton)) {
        OnPlay();
    }
    dropTimer_.Resume();
    elevatorTimer_.Resume();
}

void Intro::OnQuit() {
    TuzzlesBase* app = TheAppOrNull();
    if (app != nullptr) app->m_ScreenFader.FadeTo(30, 50);
    if (AskYesNo(kQuitQuestion)) {
        // Takes the screen down before the application quits; 0 stops the song at once.
        Leave(0);
        if (app != nullptr) app->Quit();
    }
    // Lightens the screen again whatever the answer was.
    if (app != nullptr) app->m_ScreenFader.FadeOut();
}

void Intro::OnPlay() {
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr) return;
    // The player heads for the town and a game: the play pictures load meanwhile.
    if (Tuzzles* game = TheTuzzles()) game->m_PlayPictures.Start();
    // A player must be chosen first: created when there is none.
    if (app->PlayerNumbers().empty()) {
        // Cancelling the new player dialog stays on the title.
        if (!RunNewPlayerDialog()) return;
    } else if (app->m_CurrentPlayer < 0 || !app->PlayerExists(app->m_CurrentPlayer)) {
        RunPlayersDialog([this] { SetWelcomeLine(); }, 120, true);
    }
    // Tested again, because the players dialog can close without a valid choice; a number whose
    // player no longer exists does not count either.
    if (app->m_CurrentPlayer < 0 || !app->PlayerExists(app->m_CurrentPlayer)) return;
    // The switch does not happen here: the fader gets this object and the town's state number, and
    // OnEvent follows up when it reports.
    app->m_ScreenFader.FadeToAndNotify(30, 100, this, kVuzivedorState);
}

void Intro::RunMenuEntry(IntroMenu::Entry entry) {
    switch (entry) {
        case IntroMenu::kOptions:
            if (Tuzzles* game = TheTuzzles()) game->ShowOptionsDialog("CANCEL");
            return;
        case IntroMenu::kPlayers: RunPlayersDialog([this] { SetWelcomeLine(); }); return;
        case IntroMenu::kScores: RunHighscoresDialog(); return;
        case IntroMenu::kCredits: RunCreditsDialog(); return;
        default: return;
    }
}

void Intro::HandleKey(int keyCode) {
    if (InputBlocked() || keyCode != 27) return;
    if (menu_.IsOpen()) {
        menu_.Show(false);
    } else if (KrOrvexApp* app = KrOrvexApp::Instance()) {
        // Escape takes the same route as a click on QUIT, so the question and the pausing of the
        // timers apply here too.
        app->PostButtonRelease(&Button(kQuitButton));
    }
}

void Intro::MouseInput(int x, int y, bool leftHeld, bool rightHeld) {
    (void)rightHeld;
    // True only for the first call of a press, so holding the button does not restart the press
    // timer.
    const bool pressedNow = leftHeld && !leftWasDown_;
    leftWasDown_ = leftHeld;
    if (leftHeld && menu_.IsOpen()) {
        const KrPoint p{x, y};
        KrButton& anchor = Button(kMenuButton);
        // The menu button is left out because its release toggles the menu: closing on the press
        // would make the release open it again.
        if (!anchor.HitTest(p, anchor.GetHitAlphaThreshold()) &&
            !menu_.Panel().HitTest(p, menu_.Panel().GetHitAlphaThreshold())) {
            menu_.Show(false);
            // Leaves before the press timer is restarted, so a press that closes the menu does not
            // begin a new poke.
            return;
        }
    }
    if (pressedNow) pressTimer_.Restart();
}

void Intro::LeftClick(int x, int y) {
    const KrPoint p{x, y};
    if (InLinkArea(linkArea_, x, y)) {
        std::string url;
        if (TuzzlesBase* app = TheAppOrNull()) url = KrInifile::GetString(app->m_GameIni, "URLS", "Homepage").c_str();
        OpenHomepage(url);
        return;
    }
    // Only a short click pokes; one held for kPokePressMs or longer, or made after the knockout,
    // does nothing.
    if (pressTimer_.Elapsed() >= kPokePressMs || miner_ == nullptr) return;
    const KrRect r{miner_->GetX(), miner_->GetY(), miner_->GetX() + miner_->ScaledWidth(),
                   miner_->GetY() + miner_->ScaledHeight()};
    if (!(p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)) return;
    // Pokes closer together than kPokeGapMs are dropped and not counted.
    if (pokeTimer_.Elapsed() <= kPokeGapMs) return;
    // Tested before counting, so the knockout takes one click more than the limit: with a limit of
    // 3, clicks 1 to 3 poke and the fourth knocks out.
    if (pokes_ == kPokesBeforeKnockout) {
        PlaySound(kMinerDies);
        IntroFigure* flying = miner_->Kill();
        // The flying figure now belongs to passing_, while the miner is taken out of own_ before
        // being deleted, so Tick never meets a dangling pointer.
        passing_.push_back(flying);
        own_.erase(std::find(own_.begin(), own_.end(), miner_));
        delete miner_;
        miner_ = nullptr;
        return;
    }
    ++pokes_;
    pokeTimer_.Restart();
    PlaySound(kMinerPoked);
    miner_->Poke();
}

void Intro::OnEvent(KrEvent* sender, int code) {
    (void)code;
    FollowScreenFade(sender);
}

// ---- Questions.

bool Intro::AskYesNo(const std::string& text) {
    TuzzlesBase* app = TheAppOrNull();
    // Without an application nothing can be asked, and the answer counts as no.
    if (app == nullptr) return false;
    MessageBoxArgs args;
    args.text = text;
    // The quit title is a picture of the image bank, loaded with the others.
    args.icon = &app->m_Overlays.Dialog.TitleQuit;
    return ShowMessageBox(args);
}

void Intro::OpenHomepage(const std::string& url) {
    // An empty address, as when there is no application to read it from, opens nothing.
    if (url.empty()) return;
    if (KrOrvexApp* app = KrOrvexApp::Instance()) app->ShellOpenUrl(url);
}
