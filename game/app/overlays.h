#pragma once
// The image bank: every picture the game's pieces, displays and screens use
// more than once, each in its own display object.  Game objects never load
// these files themselves; they copy a bank member (CopyAttributes, CopyFrom,
// InitFromStrip) and so share its image.  The bank is built empty with the
// application (every member on layer 31, without an image), filled once by
// the loading task list and lives until the application goes.  What the
// game makes from a bank's members and shares lives in caches that go with
// the bank (app_caches.h).
//
// BankMembers() describes every member in record order: its path (the name
// saved games use after "&m_Overlays."), its kind, and the file, alpha file
// and tiling it is loaded with, or who fills it when the loading list does
// not.  The loading list, the saved-game lookup and the tests all read it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/overlays/fading_tiled_overlay.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/tiled_overlay.h"
#include "engine/overlays/toggle_frame_overlay.h"

// A plain picture of the bank, made empty on layer 31.
class BankPicture : public KrOverlay {
public:
    BankPicture() : KrOverlay(kBackLayer) {}
};

// A picture cut into equal tiles, made empty on layer 31 with one tile.
class BankTiles : public KrTiledOverlay {
public:
    BankTiles() : KrTiledOverlay(kBackLayer) {}
};

template <typename T, std::size_t N>
using BankArray = std::array<T, N>;
template <std::size_t N>
using TileArray = std::array<BankTiles, N>;
template <std::size_t N>
using PictureArray = std::array<BankPicture, N>;

// Tuzzle colours in index order; every per-colour array follows it.
enum TuzzleColour { kRed, kGreen, kBlue, kYellow, kOrange, kWhite, kPink, kRainbow, kTuzzleColours };

struct Overlays {
    Overlays() = default;
    // Releases what was made from a bank (ReleaseBankCaches, app_caches.h).
    ~Overlays();
    Overlays(const Overlays&) = delete;
    Overlays& operator=(const Overlays&) = delete;

    // ---- The mouse pointer (loaded by start-up).
    BankTiles Cursor;

    // ---- Tuzzle bodies, index = form x 8 + colour, the forms small, medium,
    // large and huge glorp, then the three bloaty forms.
    TileArray<56> TuzzleBody;

    // ---- Tuzzle parts, one per colour.
    TileArray<8> MouseoverSm, MouseoverMed, MouseoverLrg, Drip, Funnel, Spare, MouthMed, MouthLarge, MouthHuge,
        MouthHugeClosing;
    TileArray<8> Split, SplitDrip, LeftPop, RightPop, LeftSplash, RightSplash;

    // ---- Eyes and shadows.
    BankTiles EyesSmIdle, EyesMedIdle, EyesLrgIdle, EyesSm, EyesMed, EyesLrg, EyesHuge, EyesBloaty, EyesSmJiggle,
        EyesSmSleepy, GlorpSmShadow, GlorpMedShadow, GlorpLrgShadow, SplitArrows;

    // ---- Idle animations of the small tuzzle, per colour.
    struct IdleSet {
        TileArray<3> Red;
        TileArray<3> Green;
        TileArray<3> Blue;
        TileArray<2> Orange;
        TileArray<4> White;
        TileArray<2> Pink;
        TileArray<7> Rainbow;
        TileArray<2> Yellow;
    } Idle;

    // ---- Rock creatures.
    struct RockonSet {
        BankTiles Helmet, MetalHelmet, GruntArmor, WarriorArmor, GluttonArmor, Grunt, WarriorBite, Glutton,
            SpoonWarrior, HelmetFlyaway, MetalHelmetFlyaway, WarriorSpoonfork, BigSpoon, BigSpoonAway, WarriorApron,
            WarriorSpoonforkAway, GluttonGrind, GluttonGlowEyes, GluttonBlink, GruntBlink, GruntEyeGlow,
            GruntSteamed, GruntWorriedShake, GruntWorriedSweat, WarriorBlink, GruntDeath, WarriorDeath,
            GluttonDeath, SpoonWarriorDeath, StackedShadow, ChainArmorBit, GoldBodyArmorBit, HeadArmorBit,
            LeftShoulderArmorBit, RightShoulderArmorBit, SilverBodyArmorBit, GruntBeamed, GluttonBeamed,
            WarriorBeamed, SpoonWarriorBeamed;
    } Rockon;

    // ---- Speech balloons.
    BankTiles TalkBubble, ThoughtBubble;

    // ---- The miner.
    struct MinerSet {
        BankTiles Rest, KwipDown, Baton, Light, Sway, Hop, KwipUp, Smash, SmashBlast, ArmsFlailing, PopStart,
            Pickaxe, Helmet, Poked;
    } Miner;

    // ---- Special tuzzles.
    BankTiles Coin, ExplodingTuzzle, ColorBlast, GlorpmassTuzzle, SunshineRays, SunshineTuzzle, BlastFlash;

    // ---- Tiled members nothing loads.
    TileArray<7> SpareTiles;

    // ---- The mystery box.
    struct MysterySet {
        BankTiles EggLight, EggCover, TheEgg, TheBox, BoxLid, Critters, Shades, Hats, Eggbits;
    } Mystery;

    // ---- Bomb pieces, filled at run time from other pictures.
    BankTiles BombPieceMedUR, BombPieceMedCenter, BombPieceMedBL, BombPieceSm1, BombPieceSm2, BombPieceSm3,
        BombPieceInt1, BombPieceInt2, BombPieceInt3;

    // ---- Particle strips.
    TileArray<8> GlorpDrip, GlorpDroplet;
    BankTiles Snot, Smoke, Steam, Mist, Explode, Sparkles, Pulse, SquarePulse, Shockwave, Flare, Flash, RockBit,
        LittleRockBit, MultiGlorp;

    // ---- Play-field pictures.
    BankPicture MovieBorder, MovieSkip, SunshineClear, ColorFlash, TractorBeamBit, MovementArrow, GameOverDone,
        RainbowEffect;
    BankTiles ClockStrip, SpareEffect, Droplet, Froth, HelperArrows, SquareGlow, Interference;
    BankPicture RockonInterrupter;
    BankTiles RedSquareGlow, SmallTubeDrops;
    BankPicture LightningBall, ColumnBonus, RowBonus, MiniColumnBonus, MiniRowBonus, RowBonusSweeper,
        ColumnBonusSweeper, BigMerge, BigMergePoints, ChainBonusPopup;
    BankTiles ChainBonusStar;
    struct RockBonusSet {
        BankTiles Mega, Super, Rock, Smasher, Points500, Points1000, Points2000;
    } RockBonus;
    BankTiles ComboNumbers, ComboPoints;
    BankPicture ComboText;
    BankTiles ComboStar;

    // ---- The play vessel.
    struct CauldraSet {
        struct NormalSet {
            BankPicture TubeBottom, TubeLeftShort, TubeLeftInside, TubeLeftOutside, TubeSwirlyTop, TubeSwirlyBottom;
            BankPicture Base, Floor, FloorFront, TopbarLeft, TopbarCenter, TopbarRight, Scoreboard, ScoreHilight,
                Right, LeftTop, LeftBottom, LeftTopUnderHole, LeftBottomUnderHole;
            BankTiles StackShadows, Spare;
            struct ProgressSet {
                BankPicture Base, Full, P100, P75, P50, P25, LeftGlow, RightGlow;
                PictureArray<8> Ball;
                BankTiles Top, Bubbles;
            } Progress;
        } Normal;
        struct BrokenSet {
            BankPicture Floor, BottomLeftCrack, BottomRightCrack, RippedBlueHose, TopRightCrack, TopLeftCrack,
                TubeGlassCrack, Spare, KarmaRight;
        } Broken;
        struct PuzzleSet {
            BankPicture Base, BellowsUp, LeftBottomOver;
            PictureArray<3> LeftMiddleOver;
            BankTiles BtnReset, BtnUndo, BtnHint, BtnGlow, BtnArrowRight, BtnArrowLeft, ThumbUnsolved, ThumbSolved,
                ThumbStars;
            BankPicture ThumbMouseover, ThumbCheck;
        } Puzzle;
        struct WiresSet {
            BankPicture BehindGlass, OverGlass, LeftTopExtension, Sun, LeftWireEntry, LeftSide, LeftTubeExit,
                LeftGuageFill, FunnelsBack, FunnelsFront;
        } Wires;
        struct GoalSet {
            BankPicture LeftUnderTube, LeftSide, LeftGuageFill;
            BankTiles SunkenLine;
        } Goal;
        struct SwitchSet {
            BankPicture OrangeSwitchBack, LeftBottomUnder, Spare, OverflowValve;
            TileArray<6> Switch;
            PictureArray<6> Lock;
            BankPicture LeftTopExtension, LeftTop, LeftGlass, LeftBottomOver;
        } Switch;
    } Cauldra;

    // ---- Backgrounds.
    PictureArray<6> Arcade, Speedy;
    BankPicture Puzzle;
    PictureArray<3> SpareBackground;

    // ---- The factory screen.
    struct FactorySet {
        BankPicture BackDark, BackLit, PurpleWindowFrame, FloorTread;
        BankArray<KrToggleFrameOverlay, 3> Frame;  // large, small, round
        KrFadingTiledOverlay PowerWindow;
        BankArray<KrFadingTiledOverlay, 8> Room;  // one per colour
        TileArray<2> BtnBack;
        BankTiles BtnSunshine, BtnGoal, BtnSwitch;
        BankPicture LeftTube, TopTube;
    } Factory;

    // ---- Small controls.
    BankTiles SmallCheckbox, BtnClose, SmallCheckboxDlg, RadioButton;
    BankPicture SunkenGroupBox, GroupBox;

    // ---- Dialog decorations.
    struct DialogSet {
        PictureArray<3> MessageBoxDecor;  // info, warning, exclamation
        BankPicture YesNoShadow;
        PictureArray<3> YesNoDecor;
        BankPicture TitleQuit, AwardsTitle, TrophiesBack;
        PictureArray<12> Trophy;
        PictureArray<2> SmallPinkOval;
    } Dialog;

    // ---- The factory guide.
    struct GuideSet {
        BankTiles Miner, BtnOk;
        BankPicture TalkBalloon;
        PictureArray<7> BalloonText;
        PictureArray<12> BalloonTextPage4;
    } Guide;

    // ---- The lock.
    BankTiles Lock;

    // ---- Tutorial pointers.
    TileArray<4> TutorialPopup;

    // ---- Popups.
    BankPicture MoneyPopupPlus, SuperGlorpPopup, MegaGlorpPopup, SuperGlorpPoints, MegaGlorpPoints, SuperGlorpStar;
    BankTiles MoneyPopupCoin;
    BankPicture TimeBonusPopup;
    struct TargetSet {
        BankPicture Popup;
        BankTiles Star;
        BankPicture Arrow;
    } Target;

    // ---- The energy beam.
    struct BeamSet {
        PictureArray<6> Beamlet;
        BankPicture Splash, SmallRing, Ring, RedRing, HeatingPin;
    } Beam;

    // ---- The timer.
    struct TimerSet {
        BankPicture MeterCover, MeterCoverShadow, MeterLeftEdge, MeterGuage, TimerHandle, RedLight, FrenzyClock,
            SpeedyClock, FactoryClock, FrenzyBonus, BonusRing;
        TileArray<3> Bonus;  // ready, set, go
    } Timer;

    // ---- Scaly letter effects.
    BankTiles ScalySplatter, ScalyDripping;

    // The member at a path such as "Cauldra.Normal.Progress.P100" or
    // "TutorialPopup[2]" (with or without the leading "&m_Overlays."); null
    // for an unknown path.
    KrOverlay* Find(std::string_view path);
    // The path of a member ("" when the overlay is not one).
    std::string PathOf(const KrOverlay* member);
};

// How a member gets its image.
enum class BankSource : std::uint8_t {
    kLoadingList,  // the loading task list loads the file
    kStartup,      // the application's start-up loads the file
    kUser,         // the piece or screen that uses it fills it
    kCopy,         // copied from the member before it by the loading list
    kRuntime,      // made at run time from other pictures
    kNever,        // nothing fills it
};

enum class BankKind : std::uint8_t { kPicture, kTiles, kToggleFrame, kFadingTiles };

struct BankMember {
    std::string path;    // e.g. "Rockon.HelmetFlyaway", "TuzzleBody[12]"
    BankKind kind;
    BankSource source;
    std::string file;    // picture root relative; a frame's base path
    std::string alpha;   // "" for none
    int tiles = 1;       // tile count, grid rows x columns
    int rows = 1;
    int columns = 1;
    bool savedByPath = false;  // saved games refer to it by path
    KrOverlay* (*get)(Overlays&, int index) = nullptr;
    int index = 0;       // the element of an array member

    KrOverlay* In(Overlays& bank) const { return get(bank, index); }
};

// Every member in record order (616).
const std::vector<BankMember>& BankMembers();
// The description of the member at path, or null.
const BankMember* FindBankMember(std::string_view path);

// The colour word of a tuzzle colour: upper case ("RED") or the lower-case
// form used in file names; any other index gives red.
std::string ColorName(int colour, bool upperCase);

// Loads one member as its description says: a plain picture by LoadImage,
// tiles by LoadTiles.  False when the file did not load (the member then
// shows the engine's placeholder and is flagged missing).
bool LoadBankMember(Overlays& bank, const BankMember& member);

// Loads the eight border pieces of a frame: base + "/t.png", "/b.png",
// "/l.png", "/r.png", "/tl.png", "/tr.png", "/bl.png", "/br.png", each cut
// into its two states side by side.  False when a piece did not load (it
// keeps the placeholder).
bool LoadFrameArt(KrToggleFrameOverlay& frame, const std::string& base);
