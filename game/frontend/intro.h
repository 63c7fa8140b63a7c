#pragma once
// The title screen and main menu (state 0): a layered picture of a glorp
// plant, the animated logo, a greeting with the player's name, a miner that
// can be poked, and the buttons PLAY, AWARDS, MENU (the pop-up menu) and
// QUIT.  While it shows, a batch of six glorp drops runs along the tube
// every 15 seconds; when it reaches the funnel a small tuzzle drops onto the
// elevator pad, which carries it down and comes back up.  The title song
// starts once the logo has finished.
//
// Main thread only.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/kr_button.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/sprites/parametric_function.h"
#include "engine/sprites/spline.h"
#include "engine/text/text_box.h"
#include "foundation/math/kr_rect.h"
#include "foundation/threads/kr_event.h"
#include "foundation/time/tick_count.h"
#include "game/app/kr_game_app.h"
#include "game/app/tuzzles_base.h"
#include "game/frontend/animated_logo.h"
#include "game/frontend/intro_sprites.h"
#include "game/frontend/popup_menu.h"

class SoundHandle;

class Intro : public KrGameApp::State, public KrEvent {
public:
    // The pictures of the screen, in the loading list's order.
    enum Picture {
        kBackground, kTubeGlass, kLowerRightGlass, kElevatorPad, kElevatorFrontCover, kMiddleLayer, kTubeFunnel,
        kPlayButton, kAwardsButton, kMenuButton, kQuitButton, kPictureCount
    };
    struct PictureSpec {
        const char* file;
        int layer;
        int x, y;
    };
    static constexpr PictureSpec kPictures[kPictureCount] = {
        {"states/intro/intro_888.jp2", 26, 0, 0},           {"states/intro/tube_glass.png", 21, 0, 0},
        {"states/intro/lower_right_glass.png", 21, 685, 352}, {"states/intro/elevator_pad.png", 24, 702, 421},
        {"states/intro/elevator_front_cover.png", 22, 702, 427}, {"states/intro/mid_layer.jp2", 25, 0, 337},
        {"states/intro/tube_funnel.png", 21, 690, 337},      {"states/intro/btn_play.png", 20, 354, 332},
        {"states/intro/btn_awards.png", 20, 154, 418},       {"states/intro/btn_menu.png", 20, 655, 533},
        {"states/intro/btn_quit.png", 20, 7, 534},
    };
    // The title buttons' looks: normal, pressed, hover and disabled.
    static constexpr int kButtonFlags = EngineButton::kHoverHighlight | EngineButton::kDisabledLook;
    static constexpr int kLogoX = 198, kLogoY = 57, kLogoLayer = 20;
    static constexpr int kWelcomeY = 540, kWelcomeLayer = 20;
    static constexpr const char* kWelcomeFont = "font\\mandingo_welcome_shadow.png";
    static constexpr int kMinerX = 34, kMinerY = 360, kFigureLayer = 23;
    // The least time between two draws of the title (ms): every other update.
    static constexpr int kDrawInterval = TuzzlesBase::kRestingDrawInterval;
    static constexpr int kTuzzleX = 690, kTuzzleY = 342;
    // The pad rides between these heights.
    static constexpr int kPadTop = 421, kPadBottom = 463;
    // A tuzzle falls 3 pixels an update until it lands at this height.
    static constexpr int kTuzzleLandY = 372;
    static constexpr std::uint32_t kDropPeriodMs = 15000;
    static constexpr std::uint32_t kPadDescentMs = 5000;
    static constexpr std::uint32_t kPadReturnMs = 10000;
    // The updates a drop takes for the whole tube.
    static constexpr float kTubeUpdates = 232.0f;
    static constexpr int kTubeSamples = 100;
    static constexpr int kDropsPerBatch = 6;
    static constexpr int kTubeControlPoints = 67;
    static constexpr int kTubePath[kTubeControlPoints][2] = {
        {-30, 203}, {0, 203},   {11, 203},  {44, 209},  {64, 233},  {84, 252},  {109, 250}, {121, 228}, {110, 205},
        {92, 190},  {72, 177},  {55, 161},  {60, 138},  {84, 137},  {106, 145}, {127, 133}, {141, 114}, {155, 96},
        {172, 80},  {191, 66},  {211, 53},  {232, 41},  {254, 31},  {276, 22},  {299, 16},  {322, 10},  {346, 5},
        {371, 4},   {397, 4},   {422, 4},   {447, 5},   {471, 8},   {495, 13},  {519, 19},  {542, 26},  {564, 35},
        {586, 46},  {605, 58},  {623, 72},  {639, 89},  {653, 107}, {666, 126}, {681, 145}, {699, 159}, {722, 165},
        {745, 165}, {767, 170}, {780, 189}, {771, 210}, {749, 215}, {727, 211}, {705, 206}, {683, 211}, {675, 232},
        {687, 252}, {709, 259}, {731, 259}, {754, 259}, {776, 265}, {779, 287}, {760, 299}, {738, 307}, {731, 328},
        {730, 351}, {730, 373}, {730, 383}, {730, 390},
    };
    // A click pressed longer ago than this is no poke; pokes closer than
    // the gap count once; the fourth poke knocks the miner out.
    static constexpr std::uint32_t kPokePressMs = 1000;
    static constexpr std::uint32_t kPokeGapMs = 500;
    static constexpr int kPokesBeforeKnockout = 3;
    // The link area when "game.ini" names none: out of every click's reach.
    static constexpr KrRect kNoLinkArea{-1073741824, -1073741824, -536870912, -536870912};
    static constexpr const char* kQuitQuestion = "ARE YOU SURE YOU WANT\nTO QUIT GLORP CAULDRA?";

    // The sounds the screen plays (the logo has its own).
    enum Sound { kGlorpGlob, kTubeSwoosh, kMinerDies, kMinerPoked, kTitleSong, kSoundCount };
    static constexpr const char* kSoundFiles[kSoundCount] = {
        "states/intro/glorp_glob.ogg", "states/intro/tube_swoosh.ogg", "states/playing/miner/dies.ogg",
        "states/playing/miner/poked.ogg", "music/song_title.ogg",
    };

    Intro();
    ~Intro() override;

    // ---- Loading (the loading list calls these; Init does what is left).
    // Loads one picture of the screen into its overlay or button.
    bool LoadPicture(int index);
    // Shares a picture the loading list loaded (a button's strip is cut into
    // its looks); false when it has no usable image.
    bool TakeLoadedPicture(int index, KrOverlay& art);
    // Builds the pop-up menu's panel.
    void MakeMenuPanel() { menu_.MakePanel(); }
    // Hands the screen a sound (the logo's sounds go to Logo()).
    void SetSound(Sound which, SoundHandle* handle) { sounds_[which] = handle; }
    SoundHandle* GetSound(Sound which) const { return sounds_[which]; }

    // ---- The state.
    void Init() override;
    void Enter() override;
    void Leave(int next) override;
    void Tick() override;
    void HandleKey(int keyCode) override;
    void OnButtonReleased(EngineButton* button) override;
    void LeftClick(int x, int y) override;
    void MouseInput(int x, int y, bool leftHeld, bool rightHeld) override;
    void OnEvent(KrEvent* sender, int code) override;

    // The link area a "HyperlinkRect" text gives (empty: out of reach), and
    // whether a point lies in it (left and top inside, right and bottom not).
    static KrRect LinkAreaFrom(const std::string& text);
    static bool InLinkArea(const KrRect& area, int x, int y);

    // "WELCOME", followed by the player's name in capitals when a profile is loaded.
    void SetWelcomeLine();
    static std::string WelcomeText(bool hasPlayer, const std::string& name);

    // ---- For the screen's tests.
    KrOverlay& PictureOverlay(Picture p);
    KrButton& Button(Picture p);
    AnimatedLogo& Logo() { return logo_; }
    IntroMenu& Menu() { return menu_; }
    KrTextBox& WelcomeLine() { return welcome_; }
    IntroMiner* Miner() const { return miner_; }
    int Pokes() const { return pokes_; }
    bool MusicStarted() const { return musicStarted_; }
    const KrRect& LinkArea() const { return linkArea_; }
    const KrSmoothParametricFunction* TubePath() const { return tubePath_.get(); }
    float TubeSpeed() const { return tubeSpeed_; }
    // The figures the screen owns (miner, funnel tuzzles) and the passing
    // ones (tube drops, a knocked-out miner).
    const std::vector<IntroFigure*>& OwnFigures() const { return own_; }
    const std::vector<IntroFigure*>& PassingFigures() const { return passing_; }
    KrTickCount& DropTimer() { return dropTimer_; }
    KrTickCount& ElevatorTimer() { return elevatorTimer_; }
    KrTickCount& PokeTimer() { return pokeTimer_; }
    KrTickCount& PressTimer() { return pressTimer_; }
    bool ElevatorReturning() const { return elevatorReturning_; }
    void SpawnTubeDrops();

protected:
    // The screen's questions and notes; tests answer them.
    virtual bool AskYesNo(const std::string& text);
    virtual void OpenHomepage(const std::string& url);

private:
    void BuildTubePath();
    bool InputBlocked() const;
    void OnPlay();
    void OnQuit();
    void RunMenuEntry(IntroMenu::Entry entry);
    void PlaySound(Sound which);
    void StartTitleSong();
    void DeleteFigures(std::vector<IntroFigure*>& list);
    SoundHandle* SoundFor(Sound which);

    std::vector<IntroFigure*> own_;
    IntroMiner* miner_ = nullptr;
    float tubeSpeed_ = 0.0f;
    bool musicStarted_ = false;
    bool elevatorReturning_ = false;
    bool dropArrived_ = false;
    int pokes_ = 0;
    AnimatedLogo logo_;
    KrTickCount dropTimer_{true};
    KrTickCount elevatorTimer_{true};
    KrTickCount pokeTimer_{true};
    KrTickCount pressTimer_{true};
    std::array<std::unique_ptr<KrOverlay>, kPictureCount> pictures_;
    std::unique_ptr<KrSmoothParametricFunction> tubePath_;
    KrCatmullRomSpline tubeSpline_;
    IntroMenu menu_;
    KrTextBox welcome_;
    KrRect linkArea_ = kNoLinkArea;
    // The application's list of passing sprites, for the title's own.
    std::vector<IntroFigure*> passing_;
    std::array<SoundHandle*, kSoundCount> sounds_{};
    // The look of the menu's entries when the application has no sized button.
    std::unique_ptr<KrButton> entryLook_;
    bool leftWasDown_ = false;
};
