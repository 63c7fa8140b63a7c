#include "game/testing/game_harness.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/widgets/dx_dialog.h"
#include "engine/overlays/screen_shake.h"
#include "engine/overlays/kr_overlay.h"
#include "foundation/app/kr_win_app.h"
#include "foundation/app/write_moments.h"
#include "foundation/files/archive_open.h"
#include "foundation/files/special_folders.h"
#include "foundation/time/engine_update_counter.h"
#include "framework/app/testing/fake_app_display.h"
#include "framework/app/widget_manager.h"
#include "framework/assets/image_lib.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "game/frontend/factory_intro_state.h"
#include "game/frontend/intro.h"
#include "game/frontend/vuzivedor.h"
#include "game/pieces/stacker.h"
#include "game/screen/glorp_fader.h"
#include "platform/clock.h"
#include "platform/dsound_config.h"
#include "platform/files.h"
#include "platform/foreground.h"
#include "platform/random.h"
#include "platform/testing/fake_window_system.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/temp_registry.h"
#include "platform/window.h"
#include "sound/sound_handle.h"
#include "sound/sound_state.h"

namespace game_testing {

namespace {

// One engine update at 125 updates a second.
constexpr std::uint32_t kUpdateMs = 8;
// Longer than the engine's click guard, so every click counts.
constexpr std::uint32_t kClickGap = KrOrvexWidget::kClickGuardMs + 10;

std::unique_ptr<GameHarness>& Current() {
    static std::unique_ptr<GameHarness> harness;
    return harness;
}

// Tears the application down after the last test, before static objects go.
class HarnessEnvironment : public ::testing::Environment {
public:
    void TearDown() override { GameHarness::TearDown(); }
};

void RegisterEnvironmentOnce() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    ::testing::AddGlobalTestEnvironment(new HarnessEnvironment());
}

}  // namespace

// ---- The application.

HarnessApp::HarnessApp() { commandLineParsed = true; }

std::function<std::unique_ptr<Pyxa::DDInterface>(HarnessApp&)> HarnessApp::displayMaker;

std::unique_ptr<Pyxa::DDInterface> HarnessApp::CreateDisplay() {
    if (displayMaker) return displayMaker(*this);
    return std::make_unique<Pyxa::testing::FakeAppDisplay>(this);
}

void HarnessApp::ExitNow(int code) { throw ExitCalled(code); }

int HarnessApp::Run() {
    if (!startMustBeRefused) return Tuzzles::Run();
    ADD_FAILURE() << "the start was not refused";
    return 0;
}

void HarnessApp::OnUpdate() {
    Tuzzles::OnUpdate();
    ++updates;
    if (afterUpdate) afterUpdate();
}

std::size_t Frame::DistinctColours() const {
    std::set<std::uint32_t> colours;
    for (std::uint32_t p : pixels) colours.insert(p & 0xFFFFFFu);
    return colours.size();
}

double Frame::ShareChangedFrom(const Frame& other, const KrRect& area) const {
    int changed = 0;
    int inside = 0;
    for (int y = area.top; y < area.bottom; y += 4) {
        for (int x = area.left; x < area.right; x += 4) {
            ++inside;
            if ((At(x, y) & 0xFFFFFFu) != (other.At(x, y) & 0xFFFFFFu)) ++changed;
        }
    }
    return inside == 0 ? 0.0 : static_cast<double>(changed) / inside;
}

Frame::Difference Frame::DifferenceFrom(const Frame& other) const {
    Difference d;
    KrRect box{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((At(x, y) ^ other.At(x, y)) & 0xFFFFFFu) {
                ++d.pixels;
                box = KrRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
            }
    if (d.pixels > 0) d.box = box;
    return d;
}

std::string Frame::Difference::Describe() const {
    if (pixels == 0) return "none";
    return std::to_string(pixels) + " pixels within " + std::to_string(box.left) + "," + std::to_string(box.top) +
           " - " + std::to_string(box.right) + "," + std::to_string(box.bottom);
}

bool Frame::SavePng(const std::string& path) const {
    const std::filesystem::path file(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    ImageLib::ImagePtr image = ImageLib::CreateImage(width, height);
    if (!image) return false;
    std::copy(pixels.begin(), pixels.end(), image->GetBits());
    return ImageLib::SavePngFile(file.string(), *image);
}

// ---- The faked platform.

struct GameHarness::Environment {
    explicit Environment(std::uint32_t clockStart)
        : data("XDG_DATA_HOME", (scratch / "data").c_str()),
          runtime("XDG_RUNTIME_DIR", (scratch / "run").c_str()),
          clock(clockStart) {
        std::filesystem::create_directories(scratch / "data");
        std::filesystem::create_directories(scratch / "run");
        std::filesystem::permissions(scratch / "run", std::filesystem::perms::owner_all);
        platform::SetExecutablePathOverride(std::string(KR_GAME_DIR) + "/tuzzles");
        SpecialFolders::ResetCache();
    }
    ~Environment() {
        Kr::CloseProcessArchive();
        platform::SetExecutablePathOverride("");
        SpecialFolders::ResetCache();
    }

    kr_testing::TempDir scratch;
    kr_testing::ScopedEnv data;
    kr_testing::ScopedEnv runtime;
    platform::ScopedManualClock clock;
    platform::testing::TempRegistry registry;
    platform::testing::ScopedFakeWindowSystem windows;
    platform::ScopedMessageBoxScript boxes;
    platform::ScopedManualAudio audio;
    platform::ScopedForegroundWindow foreground{platform::GetDesktopWindow()};
};

// ---- Building and tearing down.

GameHarness::GameHarness() = default;

GameHarness::~GameHarness() {
    if (app_) {
        app_->afterUpdate = nullptr;
        if (app_->initDone) app_->ShutdownKrApp();
        app_.reset();
    }
    // The run's end, as the program's: its files written, before its folders go.
    Kr::EndRunOfWrites();
    env_.reset();
}

GameHarness& GameHarness::Shared() {
    RegisterEnvironmentOnce();
    std::unique_ptr<GameHarness>& current = Current();
    // An application made by another fixture since takes the instance
    // pointer the game reaches its application by; the shared one is then
    // built again.
    if (!current || !current->loaded_ || KrWinApp::Instance() != current->app_.get() ||
        current->clockStart_ != kClockStart) {
        TearDown();
        current.reset(new GameHarness());
        current->Build(true, {});
    }
    return *current;
}

GameHarness& GameHarness::Fresh(const std::function<void(GameHarness&)>& prepare, std::uint32_t clockStart) {
    RegisterEnvironmentOnce();
    TearDown();
    std::unique_ptr<GameHarness>& current = Current();
    current.reset(new GameHarness());
    current->clockStart_ = clockStart;
    current->Build(false, prepare);
    return *current;
}

GameHarness& GameHarness::Loaded(std::uint32_t clockStart) {
    RegisterEnvironmentOnce();
    TearDown();
    std::unique_ptr<GameHarness>& current = Current();
    current.reset(new GameHarness());
    current->clockStart_ = clockStart;
    current->Build(true, {});
    return *current;
}

GameHarness::Refusal GameHarness::RefusedStart(const std::function<void(GameHarness&)>& prepare) {
    RegisterEnvironmentOnce();
    TearDown();
    std::unique_ptr<GameHarness>& current = Current();
    current.reset(new GameHarness());
    GameHarness& harness = *current;
    Refusal refusal;
    // The entry owns the application it starts and destroys it on return.
    refusal.exitCode = Kr::RunKrWinApp([&harness, &prepare] {
        harness.MakeApp(prepare);
        harness.app_->startMustBeRefused = true;
        return harness.app_.release();
    });
    refusal.boxes = harness.Boxes();
    return refusal;
}

void GameHarness::TearDown() { Current().reset(); }

namespace {

// An abandoned application, kept where a leak check still finds it.
GameHarness* g_abandoned = nullptr;

}  // namespace

void GameHarness::Abandon() { g_abandoned = Current().release(); }

void GameHarness::MakeApp(const std::function<void(GameHarness&)>& prepare) {
    // Nothing of an earlier run (a test's own files, since removed) is
    // written into this one.
    Kr::EndRunOfWrites();
    env_ = std::make_unique<Environment>(clockStart_);
    EngineUpdateCounter = 0;
    Pyxa::PyxaAppBase::idleSuspended = false;
    Pyxa::PyxaAppBase::redrawFailing = false;
    // A new program starts on a fresh display: a fixture with an engine of
    // its own may have left layers dimmed, which a shown overlay would take.
    KrOverlay::ResetDisplayState();
    // And with sound on at full volume, as a process starts: an application
    // shut down before silenced it, and a silent game draws no random
    // numbers for its sounds' voices, so it would play differently.
    SoundOn = true;
    SoundPercent = 100;
    app_ = std::make_unique<HarnessApp>();
    app_->instanceFolder = env_->scratch / "run";
    app_->afterUpdate = [this] { AfterUpdate(); };
    if (prepare) prepare(*this);
}

void GameHarness::Build(bool load, const std::function<void(GameHarness&)>& prepare) {
    MakeApp(prepare);  // what a test prepares is written at once
    const Kr::WriteMoment startUp;  // the start-up up to the first update, as the program's is
    if (!app_->Initialize()) {
        ADD_FAILURE() << "the application did not initialise";
        return;
    }
    app_->mainLoopRunning = true;
    env_->windows->activeWindow = app_->mainWindow;
    if (!load) return;
    // The loading task list runs here, on the test's thread, as the loading
    // thread would run it; the next update hands over to the title.
    app_->loaderStarted = true;
    app_->RunLoadingTasks();
    // The pictures the program loads after the title, here at once: every
    // test finds the whole image bank.
    app_->m_PlayPictures.Wait();
    app_->loaderFinished = true;
    loaded_ = WaitForState(kIntroState);
    if (!loaded_) ADD_FAILURE() << "the title did not come after loading (state " << State() << ")";
}

int GameHarness::State() const { return app_ ? app_->CurrentStateIndex() : -1; }

void GameHarness::StartAtTitle() {
    DrawEvery(0);
    dialogAnswers_.clear();
    dialogWaited_ = 0;
    boxesMark_ = env_->boxes.Shown().size();
    if (app_->widgetManager) app_->widgetManager->ReleaseMouseCapture();
    env_->windows->activeWindow = app_->mainWindow;
    // A glorp wipe under way would switch screens during the next test: it
    // is turned towards the title and runs out here.
    if (GlorpFader* wipe = app_->m_pGlorpFader; wipe != nullptr && !wipe->IsIdle()) {
        if (wipe->GetPhase() != GlorpFader::kSlideOff) wipe->Start(kIntroState);
        StepUntil([wipe] { return wipe->IsIdle(); }, 400);
    }
    if (State() != kIntroState) app_->SwitchToState(kIntroState);
    // A guide left on the screen gives back the buttons it suspended.
    if (app_->m_FactoryGuide.IsShown()) app_->m_FactoryGuide.Hide();
    // Buttons a game over suspended stay so until its done button is
    // pressed; a test that left the game before that gives them back here.
    while (!app_->suspendedButtonSets.empty()) app_->SuspendButtons(true);
    // A screen shake moves on only when a frame is drawn, which tests do
    // seldom: one a game started would still move the next test's frames.
    TheScreenShake().Stop();
    // So does a flash of the screen: a frame the next test draws would find
    // it at whatever strength its last frame here gave it.
    app_->m_FlashSheet.Stop();
    // A sound still playing keeps its voices busy, and a sound whose voices
    // are all busy picks one with the shared random sequence: the next
    // test's game would draw other pieces.
    for (SoundHandle* sound : app_->m_Sounds) {
        if (sound != nullptr) sound->Stop();
    }
    // The factory map names the kind of each factory level it starts; a
    // kind a test set would otherwise shape the next test's factory game.
    InGame().factorySubType = 0;
    // The mouse rests in the corner, over nothing: where the test before
    // left it, it would mark a piece or a button as pointed at.
    if (app_->widgetManager) app_->widgetManager->MouseMove(0, 0);
    Step(1);
    // Every test draws the same random numbers, whatever the tests before it
    // drew and however many updates the loading threads took to finish.
    platform::SeedRandom(1);
}

void GameHarness::RemovePlayers() {
    const std::vector<int> numbers = app_->PlayerNumbers();
    for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) app_->DeletePlayer(*n);
    app_->SelectPlayer(-1);
}

// ---- Games.

Playing& GameHarness::StartMode(int type, int level, bool expert) {
    Playing& playing = InGame();
    if (State() == kPlayingState) app_->SwitchToState(kIntroState);
    app_->ResetGameSession(type, expert);
    Stacker::StackCount() = 0;  // a new game's side stack is empty
    // The factory map starts a level of the kind it names for the level.
    if (type == kFactoryGame) {
        app_->m_Game.pick = 72;
        playing.factorySubType = FactoryIntroState::KindOf(level);
    }
    app_->m_Game.level = level;
    playing.gameType = type;
    app_->SwitchToState(kPlayingState);
    return playing;
}

Playing& GameHarness::InGame() { return *static_cast<Playing*>(app_->GetState(kPlayingState)); }

bool GameHarness::EnterTownFromTitle() {
    auto* title = dynamic_cast<Intro*>(app_->GetState(kIntroState));
    if (title == nullptr) return false;
    KrButton& play = title->Button(Intro::kPlayButton);
    if (!StepUntil([&] { return play.IsShown() && play.acceptsInput; }, 1000)) return false;
    Step(5);
    MouseMove(play.GetCenterX(), play.GetCenterY());
    Click(play.GetCenterX(), play.GetCenterY());
    if (!WaitForState(kVuzivedorState, 1000)) return false;
    auto* town = dynamic_cast<Vuzivedor*>(app_->GetState(kVuzivedorState));
    return town != nullptr && StepUntil([&] { return !town->IsAnimating() && app_->m_ScreenFader.IsIdle(); }, 1000);
}

bool GameHarness::CloseFactoryGuide() {
    FactoryGuide& guide = app_->m_FactoryGuide;
    if (!guide.IsShown()) return false;
    EXPECT_TRUE(StepUntil([&] { return guide.button.IsShown(); }, 500)) << "the guide offers its OK button";
    // The trophies its OK may grant pop up and are closed; the answers the
    // test gave for later dialogs stay.
    std::deque<int> later;
    later.swap(dialogAnswers_);
    dialogAnswers_ = {0, 0, 0};
    Click(guide.button.GetCenterX(), guide.button.GetCenterY());
    dialogAnswers_.swap(later);
    EXPECT_TRUE(StepUntil([&] { return !guide.IsShown(); }, 200)) << "the guide slides out";
    return true;
}

// ---- Time.

void GameHarness::Step(int n) {
    for (int i = 0; i < n && !app_->shutDown; ++i) {
        // Each update is a moment of the program, as a pass of its main loop.
        const Kr::WriteMoment moment;
        env_->clock->Advance(kUpdateMs);
        app_->PumpMessages();
        app_->ReplayQueuedMessages();
        if (app_->shutDown) break;
        app_->RunUpdateStep();
        if (drawEvery_ > 0 && ++sinceDraw_ >= drawEvery_) {
            sinceDraw_ = 0;
            Pyxa::Graphics g(drawImage_.get());
            if (Pyxa::Widget* widget = app_->CurrentWidget()) widget->Draw(g);
        }
    }
}

void GameHarness::DrawEvery(int updates) {
    drawEvery_ = std::max(updates, 0);
    sinceDraw_ = 0;
    if (drawEvery_ == 0) {
        drawImage_.reset();
        return;
    }
    if (drawImage_ != nullptr) return;
    drawImage_ = std::make_unique<Pyxa::MemoryImage>(nullptr);
    drawImage_->Create(app_->ScreenWidth(), app_->ScreenHeight());
}

bool GameHarness::StepUntil(const std::function<bool()>& done, int maxUpdates) {
    for (int i = 0; i < maxUpdates; ++i) {
        if (done()) return true;
        if (app_->shutDown) return false;
        Step(1);
    }
    return done();
}

bool GameHarness::WaitForState(int index, int maxUpdates) {
    return StepUntil([this, index] { return State() == index; }, maxUpdates);
}

std::uint32_t GameHarness::Now() const { return env_->clock->Now(); }

void GameHarness::AdvanceClock(std::uint32_t ms) { env_->clock->Advance(ms); }

// ---- Drawing.

Frame GameHarness::DrawFrame() {
    Frame frame;
    frame.width = app_->ScreenWidth();
    frame.height = app_->ScreenHeight();
    Pyxa::MemoryImage image(nullptr);
    image.Create(frame.width, frame.height);
    {
        Pyxa::Graphics g(&image);
        if (Pyxa::Widget* widget = app_->CurrentWidget()) widget->Draw(g);
    }
    const std::uint32_t* bits = image.GetBits();
    frame.pixels.assign(bits, bits + static_cast<std::size_t>(frame.width) * frame.height);
    return frame;
}

// ---- Input.

void GameHarness::Input(const std::function<void()>& action) {
    const Kr::WriteMoment moment;  // the input and its update, as one pass takes them
    action();
    Step(1);
}

void GameHarness::MouseMove(int x, int y) {
    Input([&] { app_->widgetManager->MouseMove(x, y); });
}

void GameHarness::Click(int x, int y) {
    AdvanceClock(kClickGap);
    MouseMove(x, y);
    Input([&] { app_->widgetManager->MouseDown(x, y, 1); });
    Input([&] { app_->widgetManager->MouseUp(x, y, 1); });
}

void GameHarness::MouseDown(int x, int y) {
    AdvanceClock(kClickGap);
    MouseMove(x, y);
    Input([&] { app_->widgetManager->MouseDown(x, y, 1); });
}

void GameHarness::ClicksTakenTogether(int x, int y, const std::vector<std::uint32_t>& madeAt) {
    MouseMove(x, y);
    const platform::WindowHandle window = app_->mainWindow;
    const std::int64_t point = platform::PackPoint(x, y);
    Input([&] {
        for (const std::uint32_t time : madeAt) {
            platform::WindowMessage press{window, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, point};
            platform::WindowMessage release{window, platform::WM_LBUTTONUP, 0, point};
            press.inputTime = release.inputTime = time;
            env_->windows->DispatchMessage(press);
            env_->windows->DispatchMessage(release);
        }
    });
}

void GameHarness::MouseUp(int x, int y) {
    Input([&] { app_->widgetManager->MouseUp(x, y, 1); });
}

void GameHarness::RightClick(int x, int y) {
    AdvanceClock(kClickGap);
    MouseMove(x, y);
    Input([&] { app_->widgetManager->MouseDown(x, y, -1); });
    Input([&] { app_->widgetManager->MouseUp(x, y, -1); });
}

void GameHarness::Drag(int fromX, int fromY, int toX, int toY, int steps) {
    AdvanceClock(kClickGap);
    MouseMove(fromX, fromY);
    Input([&] { app_->widgetManager->MouseDown(fromX, fromY, 1); });
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const int x = fromX + (toX - fromX) * i / steps;
        const int y = fromY + (toY - fromY) * i / steps;
        Input([&] { app_->widgetManager->MouseMove(x, y); });
    }
    Input([&] { app_->widgetManager->MouseUp(toX, toY, 1); });
}

void GameHarness::DragThrough(const std::vector<KrPoint>& points, int steps) {
    if (points.empty()) return;
    AdvanceClock(kClickGap);
    MouseMove(points.front().x, points.front().y);
    Input([&] { app_->widgetManager->MouseDown(points.front().x, points.front().y, 1); });
    steps = std::max(1, steps);
    for (std::size_t leg = 1; leg < points.size(); ++leg) {
        const KrPoint from = points[leg - 1], to = points[leg];
        for (int i = 1; i <= steps; ++i) {
            const int x = from.x + (to.x - from.x) * i / steps;
            const int y = from.y + (to.y - from.y) * i / steps;
            Input([&] { app_->widgetManager->MouseMove(x, y); });
        }
    }
    Input([&] { app_->widgetManager->MouseUp(points.back().x, points.back().y, 1); });
}

void GameHarness::PressKey(int virtualKey) {
    Input([&] {
        app_->widgetManager->KeyDown(virtualKey);
        app_->widgetManager->KeyUp(virtualKey);
    });
}

void GameHarness::TypeChar(wchar_t c) {
    Input([&] { app_->widgetManager->KeyChar(c); });
}

void GameHarness::SetForeground(bool foreground) {
    env_->windows->activeWindow = foreground ? app_->mainWindow : 0;
    app_->OnForegroundChanged(foreground);
    Step(1);
}

void GameHarness::SetWindowFocus(bool focused) {
    env_->windows->activeWindow = focused ? app_->mainWindow : 0;
    env_->windows->DispatchMessage(platform::WindowMessage{
        app_->mainWindow, focused ? platform::WM_SETFOCUS : platform::WM_KILLFOCUS, 0, 0});
    Step(1);
}

void GameHarness::PostAltEnter() {
    env_->windows->PostMessage(app_->mainWindow, platform::WM_SYSKEYDOWN, platform::VK_RETURN, 0);
}

void GameHarness::RequestClose() {
    env_->windows->PostMessage(app_->mainWindow, platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
    Step(2);
}

// ---- Dialogs.

void GameHarness::AnswerDialogs(std::vector<int> ids, int afterUpdates) {
    dialogAnswers_.assign(ids.begin(), ids.end());
    dialogDelay_ = afterUpdates;
    dialogWaited_ = 0;
}

void GameHarness::AfterUpdate() {
    if (dialogAnswers_.empty() || !app_->IsModalDialogOpen()) return;
    if (++dialogWaited_ < dialogDelay_) return;
    dialogWaited_ = 0;
    auto* dialog = dynamic_cast<KrDxDialog*>(app_->widgetManager->focusWidget);
    if (dialog == nullptr) return;
    const int id = dialogAnswers_.front();
    dialogAnswers_.pop_front();
    ++dialogsAnswered_;
    dialog->EndDialog(id);
}

void GameHarness::AnswerBoxes(const std::vector<int>& ids) {
    for (int id : ids) env_->boxes.AddAnswer(id);
}

std::vector<platform::MessageBoxRequest> GameHarness::Boxes() const {
    std::vector<platform::MessageBoxRequest> all = env_->boxes.Shown();
    if (boxesMark_ >= all.size()) return {};
    return {all.begin() + static_cast<std::ptrdiff_t>(boxesMark_), all.end()};
}

// ---- Files.

std::string GameHarness::DataDir() const { return std::string(app_->GetDataDir().c_str()); }

std::string GameHarness::RegistryFile() const { return env_->registry.File(); }

}  // namespace game_testing
