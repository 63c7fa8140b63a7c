// The image bank's member table and its lookups.

#include "game/app/overlays.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <unordered_map>

#include "game/app/app_caches.h"

// The body of a destructor runs before the members are destroyed, so the bank caches are released
// while the overlays of this bank still exist.
Overlays::~Overlays() { ReleaseBankCaches(); }

namespace {

using Getter = KrOverlay* (*)(Overlays&, int);
using Name = std::function<std::string(int)>;

// The unary plus turns the captureless lambda into a plain function pointer, which is what Getter
// is. The macro pastes its argument after the bank object, so a nested member such as
// Rockon.Helmet works as well as a top-level one; the index parameter is ignored. The bank comes
// in as a parameter, so the table holds no address inside a particular Overlays object.
#define ONE(m) +[](Overlays& o, int) -> KrOverlay* { return &o.m; }
// The array form of ONE: the row's index picks the element, so one getter serves a whole array.
// The index must lie inside the array named in the macro, which means that the count given to
// TilesEach and its siblings has to stay within the array's size.
#define EACH(m) +[](Overlays& o, int i) -> KrOverlay* { return &o.m[static_cast<std::size_t>(i)]; }

// Short name for the source that Tiles and Picture give a row when the caller names none.
constexpr BankSource kList = BankSource::kLoadingList;

// Lower-case colour names are part of the art file names: 3 gives yellow, as in
// glorp_lrg_yellow.png.
std::string Colour(int c) { return ColorName(c, false); }

// Builds the table row by row, in record order.
class TableBuilder {
public:
    // Public because BuildTable still edits finished rows: it replaces the kind of the row just
    // added through back(), and sets savedByPath at the end. The order is the order of the calls,
    // and PathOf returns the first row that matches.
    std::vector<BankMember> rows;

    // A tiled member.  Without columns the tiles lie in `gridRows` rows of
    // equal length (one row unless said).
    void Tiles(std::string path, Getter get, std::string file, int tiles = 1, int gridRows = 1, int columns = 0,
               std::string alpha = {}, BankSource source = kList, int index = 0) {
        // A row made here starts as kTiles; where another kind is needed, BuildTable changes it
        // right after the call. The string arguments are taken by value and moved into the row, so
        // temporaries reach it without another copy.
        BankMember m;
        m.path = std::move(path);
        m.kind = BankKind::kTiles;
        m.source = source;
        m.file = std::move(file);
        m.alpha = std::move(alpha);
        m.tiles = tiles;
        m.rows = gridRows;
        // A missing column count is worked out from the tile count: 20 tiles in the default single
        // row give 20 columns, and 30 tiles in 3 rows would give 10. The inner max keeps the
        // division away from zero rows, and the outer one keeps at least one column. The division
        // drops remainders, so 5 tiles in 2 rows would give 2 columns and room for just 4; an
        // uneven grid has to state its columns.
        m.columns = columns > 0 ? columns : std::max(1, tiles / std::max(1, gridRows));
        m.get = get;
        m.index = index;
        rows.push_back(std::move(m));
    }
    void Picture(std::string path, Getter get, std::string file, std::string alpha = {}, BankSource source = kList,
                 int index = 0) {
        // The grid fields keep whatever defaults BankMember gives them, as the kPicture branch of
        // LoadBankMember uses just the file and the alpha file.
        BankMember m;
        m.path = std::move(path);
        m.kind = BankKind::kPicture;
        m.source = source;
        m.file = std::move(file);
        m.alpha = std::move(alpha);
        m.get = get;
        m.index = index;
        rows.push_back(std::move(m));
    }
    // A member without a file of its own.
    void Unfilled(std::string path, Getter get, BankKind kind, BankSource source, int index = 0) {
        // No file is recorded, but the row still gives the member a path, a getter and a kind, so
        // Find and PathOf can reach it. The source has no default here: the calls in BuildTable
        // pass kUser, kRuntime or kNever, which keeps these rows apart from the loading list.
        BankMember m;
        m.path = std::move(path);
        m.kind = kind;
        m.source = source;
        m.get = get;
        m.index = index;
        rows.push_back(std::move(m));
    }
    void TilesEach(const std::string& path, Getter get, int count, const Name& file, int tiles = 1, int gridRows = 1,
                   int columns = 0, const Name& alpha = {}) {
        // Expands one call into a row per element: Drip with a count of 8 becomes Drip[0] to
        // Drip[7], with a common getter and an index of their own. The alpha function is tested
        // first because calling an empty std::function throws; without one the alpha name is left
        // empty.
        for (int i = 0; i < count; ++i)
            Tiles(Element(path, i), get, file(i), tiles, gridRows, columns, alpha ? alpha(i) : std::string(), kList,
                  i);
    }
    void PictureEach(const std::string& path, Getter get, int count, const Name& file) {
        // The file function receives the element index, so any shift between member numbers and
        // file numbers belongs in that function. These rows have no alpha file and come from the
        // loading list.
        for (int i = 0; i < count; ++i) Picture(Element(path, i), get, file(i), {}, kList, i);
    }
    void UnfilledEach(const std::string& path, Getter get, int count, BankKind kind, BankSource source) {
        for (int i = 0; i < count; ++i) Unfilled(Element(path, i), get, kind, source, i);
    }
    // This spelling is the lookup key, so a search must use the same form, with the index in plain
    // decimal and no padding: TuzzleBody[9], not TuzzleBody[09].
    static std::string Element(const std::string& path, int i) { return path + "[" + std::to_string(i) + "]"; }
};

// The format must contain one int conversion and nothing else that consumes an argument. snprintf
// cuts the result at 159 characters and always terminates it, which is well above the length of
// the names formatted here.
std::string Numbered(const char* format, int n) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

// Produces the whole table in one pass and is called once, from BankMembers. A row ties a path
// text, a getter and a file together by hand, so renaming a member means changing both the text
// and the macro argument: the compiler checks the latter but not the former.
std::vector<BankMember> BuildTable() {
    TableBuilder t;

    // The mouse pointer.
    t.Tiles("Cursor", ONE(Cursor), "UI/cursor.png", 30, 3, 10, {}, BankSource::kStartup);

    // Tuzzle bodies: seven forms of eight colours.
    static const char* const kForms[] = {"glorp_sm_", "glorp_med_", "glorp_lrg_", "glorp_huge_",
                                         "bloaty_",   "bloaty2_",   "bloaty3_"};
    for (int form = 0; form < 7; ++form) {
        // Forms and colours share one flat array, indexed by form * 8 + c. Form 2 with colour 3
        // gives index 19, the file sprites/tuzzle/glorp_lrg_yellow.png and the mask
        // glorp_lrg_yellow_.gif beside it. The 8 in the formula must agree with kTuzzleColours, or
        // forms would overlap or leave gaps.
        for (int c = 0; c < kTuzzleColours; ++c) {
            const std::string stem = std::string("sprites/tuzzle/") + kForms[form] + Colour(c);
            const bool masked = form >= 1 && form <= 3;
            // The mask and the tile count follow different ranges of form: glorp_sm_ has 20 tiles
            // and no mask, while glorp_huge_ has a mask and a single tile.
            const int tiles = form <= 2 ? 20 : 1;
            t.Tiles(TableBuilder::Element("TuzzleBody", form * 8 + c), EACH(TuzzleBody), stem + ".png", tiles, 1, 0,
                    masked ? stem + "_.gif" : std::string(), kList, form * 8 + c);
        }
    }

    // Tuzzle parts per colour.
    auto perColour = [](const std::string& stem, const char* ext) -> Name {
        // The stem is captured by copy, so the returned function stays valid after this call. ext
        // is captured as a bare pointer, which holds because the callers pass string literals, and
        // those last for the whole program.
        return [stem, ext](int c) { return stem + Colour(c) + ext; };
    };
    t.TilesEach("MouseoverSm", EACH(MouseoverSm), 8, perColour("sprites/tuzzle/mouseover_sm_", ".png"));
    t.TilesEach("MouseoverMed", EACH(MouseoverMed), 8, perColour("sprites/tuzzle/mouseover_med_", ".png"));
    t.TilesEach("MouseoverLrg", EACH(MouseoverLrg), 8, perColour("sprites/tuzzle/mouseover_lrg_", ".png"));
    t.TilesEach("Drip", EACH(Drip), 8, perColour("sprites/tuzzle/drip_", ".png"));
    t.TilesEach("Funnel", EACH(Funnel), 8, perColour("sprites/tuzzle/funnel_", ".jp2"), 14);
    // Spare elements get rows too, with the kNever source and no file, so the path lookups cover
    // them like the filled members.
    t.UnfilledEach("Spare", EACH(Spare), 8, BankKind::kTiles, BankSource::kNever);
    t.TilesEach("MouthMed", EACH(MouthMed), 8, perColour("sprites/tuzzle/mouth_med_", ".png"));
    t.TilesEach("MouthLarge", EACH(MouthLarge), 8, perColour("sprites/tuzzle/mouth_large_", ".png"));
    t.TilesEach("MouthHuge", EACH(MouthHuge), 8, perColour("sprites/tuzzle/mouth_huge_", ".png"));
    // Reads the same files as MouthHuge, so a change to that art shows in both arrays.
    t.TilesEach("MouthHugeClosing", EACH(MouthHugeClosing), 8, perColour("sprites/tuzzle/mouth_huge_", ".png"));
    t.TilesEach("Split", EACH(Split), 8, perColour("sprites/tuzzle/splits/split_", ".jp2"), 12);
    t.TilesEach("SplitDrip", EACH(SplitDrip), 8, perColour("sprites/tuzzle/splits/splitdrip_", ".jp2"), 13);
    t.TilesEach("LeftPop", EACH(LeftPop), 8, perColour("sprites/tuzzle/splits/left_pop_", ".jp2"), 8);
    t.TilesEach("RightPop", EACH(RightPop), 8, perColour("sprites/tuzzle/splits/right_pop_", ".jp2"), 8);
    t.TilesEach("LeftSplash", EACH(LeftSplash), 8, perColour("sprites/tuzzle/splits/left_splash_", ".jp2"), 7);
    t.TilesEach("RightSplash", EACH(RightSplash), 8, perColour("sprites/tuzzle/splits/right_splash_", ".jp2"), 7);

    // Eyes and shadows.
    const std::string tz = "sprites/tuzzle/";
    t.Tiles("EyesSmIdle", ONE(EyesSmIdle), tz + "eyes_sm_idle.png", 20);
    t.Tiles("EyesMedIdle", ONE(EyesMedIdle), tz + "eyes_med_idle.png", 20);
    t.Tiles("EyesLrgIdle", ONE(EyesLrgIdle), tz + "eyes_lrg_idle.png", 20);
    // The numbers are tiles, rows and columns, so 3, 3, 1 is a vertical stack of three tiles. The
    // idle strips above give the tile count alone and are read as one row of 20.
    t.Tiles("EyesSm", ONE(EyesSm), tz + "eyes_sm.png", 3, 3, 1);
    t.Tiles("EyesMed", ONE(EyesMed), tz + "eyes_med.png", 3, 3, 1);
    t.Tiles("EyesLrg", ONE(EyesLrg), tz + "eyes_lrg.png", 3, 3, 1);
    t.Tiles("EyesHuge", ONE(EyesHuge), tz + "eyes_huge.png", 3, 3, 1);
    t.Tiles("EyesBloaty", ONE(EyesBloaty), tz + "eyes_bloaty.png");
    t.Tiles("EyesSmJiggle", ONE(EyesSmJiggle), tz + "eyes_sm_jiggle.png", 28);
    t.Tiles("EyesSmSleepy", ONE(EyesSmSleepy), tz + "eyes_sm_sleepy.png", 11);
    t.Tiles("GlorpSmShadow", ONE(GlorpSmShadow), tz + "glorp_sm_shadow.png");
    t.Tiles("GlorpMedShadow", ONE(GlorpMedShadow), tz + "glorp_med_shadow.png");
    t.Tiles("GlorpLrgShadow", ONE(GlorpLrgShadow), tz + "glorp_lrg_shadow.png");
    t.Tiles("SplitArrows", ONE(SplitArrows), tz + "splits/splitarrows_strip.jp2", 15);

    // Idle animations of the small tuzzle.
    struct Idle {
        // Table path of the whole array; the element number is appended when the row is made.
        const char* path;
        Getter get;
        // Selects the colour part of the file name and decides whether a separate alpha file is
        // expected.
        int colour;
        // File suffix and tile count of each animation, in element order.
        std::vector<std::pair<const char*, int>> files;
    };
    // The place in the files list decides the element, not the digits in the suffix: idle21 is the
    // third green entry and so fills Idle.Green[2]. Inserting an entry in the middle shifts the
    // elements after it.
    const Idle idles[] = {
        {"Idle.Red", EACH(Idle.Red), kRed, {{"idle1", 30}, {"idle2", 55}, {"idle3", 31}}},
        {"Idle.Green", EACH(Idle.Green), kGreen, {{"idle1", 54}, {"idle2", 16}, {"idle21", 11}}},
        {"Idle.Blue", EACH(Idle.Blue), kBlue, {{"idle1", 14}, {"idle2", 64}, {"idle3", 29}}},
        {"Idle.Orange", EACH(Idle.Orange), kOrange, {{"idle1", 90}, {"idle2", 30}}},
        {"Idle.White", EACH(Idle.White), kWhite, {{"idle1", 19}, {"idle11", 23}, {"idle12", 29}, {"idle13", 46}}},
        {"Idle.Pink", EACH(Idle.Pink), kPink, {{"idle1", 45}, {"idle2", 27}}},
        {"Idle.Rainbow",
         EACH(Idle.Rainbow),
         kRainbow,
         {{"idle1", 9}, {"idle2", 15}, {"idle3", 22}, {"idle4", 22}, {"idle41", 4}, {"idle42", 7}, {"idle4x1", 7}}},
        {"Idle.Yellow", EACH(Idle.Yellow), kYellow, {{"idle1", 9}, {"idle2", 50}}},
    };
    for (const Idle& idle : idles) {
        // White and rainbow rows name no alpha file; the other six colours expect one beside each
        // strip.
        const bool masked = idle.colour != kWhite && idle.colour != kRainbow;
        for (std::size_t i = 0; i < idle.files.size(); ++i) {
            // The third green entry gives sprites/tuzzle/idles/glorp_sm_green_idle21.png with 11
            // tiles, and its mask is the same stem followed by _ALPHA.png.
            const std::string stem =
                "sprites/tuzzle/idles/glorp_sm_" + Colour(idle.colour) + "_" + idle.files[i].first;
            t.Tiles(TableBuilder::Element(idle.path, static_cast<int>(i)), idle.get, stem + ".png",
                    idle.files[i].second, 1, 0, masked ? stem + "_ALPHA.png" : std::string(), kList,
                    static_cast<int>(i));
        }
    }

    // Rock creatures.
    const std::string rk = "sprites/rockons/";
    t.Tiles("Rockon.Helmet", ONE(Rockon.Helmet), rk + "helmet.png", 9);
    t.Tiles("Rockon.MetalHelmet", ONE(Rockon.MetalHelmet), rk + "metal_helmet.png", 4);
    t.Tiles("Rockon.GruntArmor", ONE(Rockon.GruntArmor), rk + "grunt_armor.png");
    t.Tiles("Rockon.WarriorArmor", ONE(Rockon.WarriorArmor), rk + "warrior_armor.png");
    t.Tiles("Rockon.GluttonArmor", ONE(Rockon.GluttonArmor), rk + "glutton_armor.png");
    t.Tiles("Rockon.Grunt", ONE(Rockon.Grunt), rk + "rockongrunt.png", 2);
    t.Tiles("Rockon.WarriorBite", ONE(Rockon.WarriorBite), rk + "warrior_bite_strip.png", 8);
    t.Tiles("Rockon.Glutton", ONE(Rockon.Glutton), rk + "rockonglutton.png", 8);
    t.Tiles("Rockon.SpoonWarrior", ONE(Rockon.SpoonWarrior), rk + "spoon_warrior.png", 8);
    t.Tiles("Rockon.HelmetFlyaway", ONE(Rockon.HelmetFlyaway), rk + "helmet_rubber_away_strip.png", 5);
    t.Tiles("Rockon.MetalHelmetFlyaway", ONE(Rockon.MetalHelmetFlyaway), rk + "helmet_metal_flyaway_strip.png", 4);
    t.Tiles("Rockon.WarriorSpoonfork", ONE(Rockon.WarriorSpoonfork), rk + "warrior_spoonfork_strip.png", 14);
    t.Tiles("Rockon.BigSpoon", ONE(Rockon.BigSpoon), rk + "big_spoon.png", 9);
    t.Tiles("Rockon.BigSpoonAway", ONE(Rockon.BigSpoonAway), rk + "big_spoon_away.png", 7);
    t.Tiles("Rockon.WarriorApron", ONE(Rockon.WarriorApron), rk + "warrior_apron_strip.png", 9);
    t.Tiles("Rockon.WarriorSpoonforkAway", ONE(Rockon.WarriorSpoonforkAway), rk + "warrior_spoonforkaway_strip.png",
            13);
    t.Tiles("Rockon.GluttonGrind", ONE(Rockon.GluttonGrind), rk + "glutton_grind_strip.png", 8);
    t.Tiles("Rockon.GluttonGlowEyes", ONE(Rockon.GluttonGlowEyes), rk + "glutton_gloweyes_strip.png", 4);
    t.Tiles("Rockon.GluttonBlink", ONE(Rockon.GluttonBlink), rk + "glutton_blink_strip.png", 2);
    t.Tiles("Rockon.GruntBlink", ONE(Rockon.GruntBlink), rk + "grunt_blink_strip.png", 4);
    t.Tiles("Rockon.GruntEyeGlow", ONE(Rockon.GruntEyeGlow), rk + "grunt_eyeglow_strip.png", 24);
    t.Tiles("Rockon.GruntSteamed", ONE(Rockon.GruntSteamed), rk + "grunt_steamed_strip.jp2", 42);
    t.Tiles("Rockon.GruntWorriedShake", ONE(Rockon.GruntWorriedShake), rk + "grunt_worried_shake_strip.png", 20);
    t.Tiles("Rockon.GruntWorriedSweat", ONE(Rockon.GruntWorriedSweat), rk + "grunt_worried_sweat_strip.png", 8);
    t.Tiles("Rockon.WarriorBlink", ONE(Rockon.WarriorBlink), rk + "warrior_blink_strip.png", 5);
    t.Tiles("Rockon.GruntDeath", ONE(Rockon.GruntDeath), rk + "deaths/grunt_death.png", 3);
    t.Tiles("Rockon.WarriorDeath", ONE(Rockon.WarriorDeath), rk + "deaths/warrior_death.png", 3);
    t.Tiles("Rockon.GluttonDeath", ONE(Rockon.GluttonDeath), rk + "deaths/glutton_death.png", 5);
    t.Tiles("Rockon.SpoonWarriorDeath", ONE(Rockon.SpoonWarriorDeath), rk + "deaths/spoon_warrior_death.png", 3);
    t.Tiles("Rockon.StackedShadow", ONE(Rockon.StackedShadow), rk + "stacked_shadow.png");
    // The armour bits belong to the Rockon group, but their files lie under particles, so the rk
    // prefix does not apply to them.
    t.Tiles("Rockon.ChainArmorBit", ONE(Rockon.ChainArmorBit), "particles/armor_bits/chain_bit.png");
    t.Tiles("Rockon.GoldBodyArmorBit", ONE(Rockon.GoldBodyArmorBit), "particles/armor_bits/gbody_bit.png");
    t.Tiles("Rockon.HeadArmorBit", ONE(Rockon.HeadArmorBit), "particles/armor_bits/head_bit.png");
    t.Tiles("Rockon.LeftShoulderArmorBit", ONE(Rockon.LeftShoulderArmorBit), "particles/armor_bits/lshoulder_bit.png");
    t.Tiles("Rockon.RightShoulderArmorBit", ONE(Rockon.RightShoulderArmorBit),
            "particles/armor_bits/rshoulder_bit.png");
    t.Tiles("Rockon.SilverBodyArmorBit", ONE(Rockon.SilverBodyArmorBit), "particles/armor_bits/sbody_bit.png");
    t.Tiles("Rockon.GruntBeamed", ONE(Rockon.GruntBeamed), rk + "grunt_beamed.png", 4);
    t.Tiles("Rockon.GluttonBeamed", ONE(Rockon.GluttonBeamed), rk + "glutton_beamed.png", 4);
    t.Tiles("Rockon.WarriorBeamed", ONE(Rockon.WarriorBeamed), rk + "warrior_beamed.png", 4);
    t.Tiles("Rockon.SpoonWarriorBeamed", ONE(Rockon.SpoonWarriorBeamed), rk + "spoon_warrior_beamed.png", 4);

    // Speech balloons.
    t.Tiles("TalkBubble", ONE(TalkBubble), "sprites/balloons/talk_bubble.png");
    t.Tiles("ThoughtBubble", ONE(ThoughtBubble), "sprites/balloons/thought_bubble.png");

    // The miner.
    const std::string mn = "sprites/miner/";
    t.Tiles("Miner.Rest", ONE(Miner.Rest), mn + "miner_rest.png");
    t.Tiles("Miner.KwipDown", ONE(Miner.KwipDown), mn + "miner_kwipdown_strip.jp2", 22);
    t.Tiles("Miner.Baton", ONE(Miner.Baton), mn + "miner_baton_strip.png", 6);
    t.Tiles("Miner.Light", ONE(Miner.Light), mn + "miner_light_strip.png", 5);
    t.Tiles("Miner.Sway", ONE(Miner.Sway), mn + "miner_sway_strip.png", 7);
    t.Tiles("Miner.Hop", ONE(Miner.Hop), mn + "miner_hop_strip.png", 5);
    t.Tiles("Miner.KwipUp", ONE(Miner.KwipUp), mn + "miner_kwipup_strip.jp2", 10);
    t.Tiles("Miner.Smash", ONE(Miner.Smash), mn + "miner_smash_strip.jp2", 11);
    t.Tiles("Miner.SmashBlast", ONE(Miner.SmashBlast), mn + "miner_smashblast_strip.jp2", 5);
    t.Tiles("Miner.ArmsFlailing", ONE(Miner.ArmsFlailing), mn + "miner_armsflailing_strip.jp2", 15);
    t.Tiles("Miner.PopStart", ONE(Miner.PopStart), mn + "miner_popstart_strip.png", 3);
    t.Tiles("Miner.Pickaxe", ONE(Miner.Pickaxe), mn + "miner_ax.png");
    t.Tiles("Miner.Helmet", ONE(Miner.Helmet), mn + "miner_hat.png");
    t.Tiles("Miner.Poked", ONE(Miner.Poked), mn + "miner_poked.png", 9);

    // Special tuzzles.
    t.Tiles("Coin", ONE(Coin), "sprites/special/bonus_coin.jp2", 54, 3, 18);
    // Rows with the kUser source record no file or grid, so the table alone does not tell what
    // their art looks like.
    t.Unfilled("ExplodingTuzzle", ONE(ExplodingTuzzle), BankKind::kTiles, BankSource::kUser);
    t.Unfilled("ColorBlast", ONE(ColorBlast), BankKind::kTiles, BankSource::kUser);
    t.Tiles("GlorpmassTuzzle", ONE(GlorpmassTuzzle), "sprites/special/glorpmass_tuzzle.png", 8);
    t.Tiles("SunshineRays", ONE(SunshineRays), "sprites/special/sunshine_rays.png", 2);
    t.Tiles("SunshineTuzzle", ONE(SunshineTuzzle), "sprites/special/sunshine_tuzzle.png", 5);
    t.Unfilled("BlastFlash", ONE(BlastFlash), BankKind::kTiles, BankSource::kUser);

    t.UnfilledEach("SpareTiles", EACH(SpareTiles), 7, BankKind::kTiles, BankSource::kNever);

    // The mystery box.
    const std::string mb = "states/playing/mystery_box/";
    t.Tiles("Mystery.EggLight", ONE(Mystery.EggLight), mb + "egg_light.png");
    t.Tiles("Mystery.EggCover", ONE(Mystery.EggCover), mb + "egg_cover.png");
    t.Tiles("Mystery.TheEgg", ONE(Mystery.TheEgg), mb + "theegg.png", 5);
    t.Tiles("Mystery.TheBox", ONE(Mystery.TheBox), mb + "thebox.png", 4);
    t.Tiles("Mystery.BoxLid", ONE(Mystery.BoxLid), mb + "box_lid.png", 4);
    t.Tiles("Mystery.Critters", ONE(Mystery.Critters), mb + "critters.png", 5);
    t.Tiles("Mystery.Shades", ONE(Mystery.Shades), mb + "shades.png", 5);
    t.Tiles("Mystery.Hats", ONE(Mystery.Hats), mb + "hats.png", 5);
    t.Tiles("Mystery.Eggbits", ONE(Mystery.Eggbits), mb + "eggbits.png", 8);

    // Bomb pieces.
    t.Unfilled("BombPieceMedUR", ONE(BombPieceMedUR), BankKind::kTiles, BankSource::kRuntime);
    // The nine bomb pieces have no file, yet kSaved at the end of this function names each of
    // them. Their rows are needed so that the marking pass finds them and so that Find can turn
    // such a path back into a member.
    t.Unfilled("BombPieceMedCenter", ONE(BombPieceMedCenter), BankKind::kTiles, BankSource::kRuntime);
    t.Unfilled("BombPieceMedBL", ONE(BombPieceMedBL), BankKind::kTiles, BankSource::kRuntime);
    t.Unfilled("BombPieceSm1", ONE(BombPieceSm1), BankKind::kTiles, BankSource::kRuntime);
    t.Unfilled("BombPieceSm2", ONE(BombPieceSm2), BankKind::kTiles, BankSource::kRuntime);
    t.Unfilled("BombPieceSm3", ONE(BombPieceSm3), BankKind::kTiles, BankSource::kRuntime);
    t.Unfilled("BombPieceInt1", ONE(BombPieceInt1), BankKind::kTiles, BankSource::kRuntime);
    t.Unfilled("BombPieceInt2", ONE(BombPieceInt2), BankKind::kTiles, BankSource::kRuntime);
    t.Unfilled("BombPieceInt3", ONE(BombPieceInt3), BankKind::kTiles, BankSource::kRuntime);

    // Particle strips.
    t.TilesEach("GlorpDrip", EACH(GlorpDrip), 8, perColour("particles/glorp/drip_", ".png"));
    t.TilesEach("GlorpDroplet", EACH(GlorpDroplet), 8, perColour("particles/glorp/droplet_", ".png"));
    // Four tiles in a 2 by 2 grid. The column count could be left out, since 4 / 2 gives 2 as
    // well.
    t.Tiles("Snot", ONE(Snot), "particles/snot.png", 4, 2, 2);
    t.Tiles("Smoke", ONE(Smoke), "particles/smoke.png");
    t.Tiles("Steam", ONE(Steam), "particles/steam.png");
    t.Tiles("Mist", ONE(Mist), "particles/mist.png");
    t.Tiles("Explode", ONE(Explode), "particles/explode.png", 4, 2, 2);
    t.Tiles("Sparkles", ONE(Sparkles), "particles/sparkles.png", 4, 2, 2);
    t.Tiles("Pulse", ONE(Pulse), "particles/pulse.png");
    t.Tiles("SquarePulse", ONE(SquarePulse), "particles/squarepulse.png");
    t.Tiles("Shockwave", ONE(Shockwave), "particles/shockwave.png");
    t.Tiles("Flare", ONE(Flare), "particles/flare.png");
    t.Tiles("Flash", ONE(Flash), "particles/flash.png");
    t.Tiles("RockBit", ONE(RockBit), "particles/rock.png", 20);
    t.Tiles("LittleRockBit", ONE(LittleRockBit), "particles/rock_sm.png", 20);
    t.Tiles("MultiGlorp", ONE(MultiGlorp), "particles/glorp/multiglorp.png", 8);

    // Play-field pictures.
    const std::string pl = "states/playing/";
    t.Picture("MovieBorder", ONE(MovieBorder), pl + "movie/border.png");
    t.Picture("MovieSkip", ONE(MovieSkip), pl + "movie/skip.png");
    t.Picture("SunshineClear", ONE(SunshineClear), pl + "sunshineclear.png");
    t.Unfilled("ColorFlash", ONE(ColorFlash), BankKind::kPicture, BankSource::kUser);
    t.Picture("TractorBeamBit", ONE(TractorBeamBit), "sprites/tractor_beam_bit.png");
    t.Picture("MovementArrow", ONE(MovementArrow), pl + "movement_arrow.png");
    t.Picture("GameOverDone", ONE(GameOverDone), pl + "game_over_done.png");
    t.Picture("RainbowEffect", ONE(RainbowEffect), "sprites/special/rainbow_effect.png");
    t.Unfilled("ClockStrip", ONE(ClockStrip), BankKind::kTiles, BankSource::kUser);
    t.Unfilled("SpareEffect", ONE(SpareEffect), BankKind::kTiles, BankSource::kNever);
    t.Tiles("Droplet", ONE(Droplet), "sprites/droplet.png", 8);
    t.Tiles("Froth", ONE(Froth), pl + "froth.png", 6, 6, 1);
    // Rows come before columns here, so this is 8 rows of 3. LoadTiles takes columns first, and
    // LoadBankMember does the swap.
    t.Tiles("HelperArrows", ONE(HelperArrows), pl + "helperarrows.png", 24, 8, 3);
    t.Tiles("SquareGlow", ONE(SquareGlow), pl + "square_glow.png", 6, 2, 3);
    t.Tiles("Interference", ONE(Interference), pl + "interference.png", 6, 2, 3);
    t.Picture("RockonInterrupter", ONE(RockonInterrupter), pl + "rockon_interrupter.png");
    t.Tiles("RedSquareGlow", ONE(RedSquareGlow), pl + "red_square_glow.png", 5);
    t.Tiles("SmallTubeDrops", ONE(SmallTubeDrops), pl + "small_tube_drops.png", 8);
    t.Picture("LightningBall", ONE(LightningBall), "sprites/lightning_ball.png");
    t.Picture("ColumnBonus", ONE(ColumnBonus), pl + "column_bonus.png");
    t.Picture("RowBonus", ONE(RowBonus), pl + "row_bonus.png");
    t.Picture("MiniColumnBonus", ONE(MiniColumnBonus), pl + "mini_column_bonus.png");
    t.Picture("MiniRowBonus", ONE(MiniRowBonus), pl + "mini_row_bonus.png");
    t.Picture("RowBonusSweeper", ONE(RowBonusSweeper), pl + "row_bonus_sweeper.png");
    t.Picture("ColumnBonusSweeper", ONE(ColumnBonusSweeper), pl + "column_bonus_sweeper.png");
    t.Picture("BigMerge", ONE(BigMerge), pl + "bigmerge.png");
    t.Picture("BigMergePoints", ONE(BigMergePoints), pl + "bigmerge_points.png");
    t.Picture("ChainBonusPopup", ONE(ChainBonusPopup), pl + "chain_bonus_popup.png");
    t.Tiles("ChainBonusStar", ONE(ChainBonusStar), pl + "chain_bonus_star.png", 6);
    t.Tiles("RockBonus.Mega", ONE(RockBonus.Mega), pl + "rockbonus/mega.png", 2);
    t.Tiles("RockBonus.Super", ONE(RockBonus.Super), pl + "rockbonus/super.png", 2);
    t.Tiles("RockBonus.Rock", ONE(RockBonus.Rock), pl + "rockbonus/rock.png", 2);
    t.Tiles("RockBonus.Smasher", ONE(RockBonus.Smasher), pl + "rockbonus/smasher.png", 2);
    t.Tiles("RockBonus.Points500", ONE(RockBonus.Points500), pl + "rockbonus/points500.png", 2);
    t.Tiles("RockBonus.Points1000", ONE(RockBonus.Points1000), pl + "rockbonus/points1000.png", 2);
    t.Tiles("RockBonus.Points2000", ONE(RockBonus.Points2000), pl + "rockbonus/points2000.png", 2);
    // JPEG carries no transparency, so the mask comes from a second file. The 0 for columns asks
    // for the computed value, 11 tiles in 1 row, and is written out just to reach the alpha
    // argument.
    t.Tiles("ComboNumbers", ONE(ComboNumbers), pl + "combo_numbers.jpg", 11, 1, 0, pl + "combo_numbers_ALPHA.png");
    t.Tiles("ComboPoints", ONE(ComboPoints), pl + "combo_points.png", 5);
    t.Picture("ComboText", ONE(ComboText), pl + "combo_text.jpg", pl + "combo_text_ALPHA.png");
    t.Tiles("ComboStar", ONE(ComboStar), pl + "combo_star.png", 5);

    // The play vessel.
    const std::string cd = "states/playing/cauldra/";
    t.Picture("Cauldra.Normal.TubeBottom", ONE(Cauldra.Normal.TubeBottom), cd + "tube_bottom.png");
    t.Picture("Cauldra.Normal.TubeLeftShort", ONE(Cauldra.Normal.TubeLeftShort), cd + "tube_left_short.png");
    t.Picture("Cauldra.Normal.TubeLeftInside", ONE(Cauldra.Normal.TubeLeftInside), cd + "tube_left_inside.png");
    t.Picture("Cauldra.Normal.TubeLeftOutside", ONE(Cauldra.Normal.TubeLeftOutside), cd + "tube_left_outside.png");
    t.Picture("Cauldra.Normal.TubeSwirlyTop", ONE(Cauldra.Normal.TubeSwirlyTop), cd + "tube_swirly_top.png");
    t.Picture("Cauldra.Normal.TubeSwirlyBottom", ONE(Cauldra.Normal.TubeSwirlyBottom), cd + "tube_swirly_bottom.png");
    t.Picture("Cauldra.Normal.Base", ONE(Cauldra.Normal.Base), cd + "base.jp2");
    t.Picture("Cauldra.Normal.Floor", ONE(Cauldra.Normal.Floor), cd + "floor.png");
    t.Picture("Cauldra.Normal.FloorFront", ONE(Cauldra.Normal.FloorFront), cd + "floor_front.png");
    t.Picture("Cauldra.Normal.TopbarLeft", ONE(Cauldra.Normal.TopbarLeft), cd + "topbar_left.png");
    t.Picture("Cauldra.Normal.TopbarCenter", ONE(Cauldra.Normal.TopbarCenter), cd + "topbar_center.png");
    t.Picture("Cauldra.Normal.TopbarRight", ONE(Cauldra.Normal.TopbarRight), cd + "topbar_right.png");
    t.Picture("Cauldra.Normal.Scoreboard", ONE(Cauldra.Normal.Scoreboard), cd + "scoreboard.png");
    t.Picture("Cauldra.Normal.ScoreHilight", ONE(Cauldra.Normal.ScoreHilight), cd + "score_hilight.png");
    t.Picture("Cauldra.Normal.Right", ONE(Cauldra.Normal.Right), cd + "right.jp2");
    t.Picture("Cauldra.Normal.LeftTop", ONE(Cauldra.Normal.LeftTop), cd + "left_top.png");
    t.Picture("Cauldra.Normal.LeftBottom", ONE(Cauldra.Normal.LeftBottom), cd + "left_bottom.png");
    t.Picture("Cauldra.Normal.LeftTopUnderHole", ONE(Cauldra.Normal.LeftTopUnderHole),
              cd + "left_top_under_hole.png");
    t.Picture("Cauldra.Normal.LeftBottomUnderHole", ONE(Cauldra.Normal.LeftBottomUnderHole),
              cd + "left_bottom_under_hole.png");
    t.Tiles("Cauldra.Normal.StackShadows", ONE(Cauldra.Normal.StackShadows), cd + "stackshadows.jp2", 7);
    t.Unfilled("Cauldra.Normal.Spare", ONE(Cauldra.Normal.Spare), BankKind::kTiles, BankSource::kNever);
    const std::string pg = cd + "progress/";
    t.Picture("Cauldra.Normal.Progress.Base", ONE(Cauldra.Normal.Progress.Base), pg + "base.png");
    t.Picture("Cauldra.Normal.Progress.Full", ONE(Cauldra.Normal.Progress.Full), pg + "full.png");
    t.Picture("Cauldra.Normal.Progress.P100", ONE(Cauldra.Normal.Progress.P100), pg + "P100.png");
    t.Picture("Cauldra.Normal.Progress.P75", ONE(Cauldra.Normal.Progress.P75), pg + "P75.png");
    t.Picture("Cauldra.Normal.Progress.P50", ONE(Cauldra.Normal.Progress.P50), pg + "P50.png");
    t.Picture("Cauldra.Normal.Progress.P25", ONE(Cauldra.Normal.Progress.P25), pg + "P25.png");
    t.Picture("Cauldra.Normal.Progress.LeftGlow", ONE(Cauldra.Normal.Progress.LeftGlow), pg + "left_glow.png");
    t.Picture("Cauldra.Normal.Progress.RightGlow", ONE(Cauldra.Normal.Progress.RightGlow), pg + "right_glow.png");
    // Element numbers start at 0 and the file numbers at 1, so Ball[0] reads ball_1.png and
    // Ball[7] reads ball_8.png. The LeftMiddleOver files further down start at 0 and need no
    // shift.
    t.PictureEach("Cauldra.Normal.Progress.Ball", EACH(Cauldra.Normal.Progress.Ball), 8,
                  [pg](int i) { return pg + Numbered("ball_%d.png", i + 1); });
    t.Tiles("Cauldra.Normal.Progress.Top", ONE(Cauldra.Normal.Progress.Top), pg + "top.png", 9);
    t.Tiles("Cauldra.Normal.Progress.Bubbles", ONE(Cauldra.Normal.Progress.Bubbles), pg + "bubbles.png", 5);
    const std::string br = cd + "broken/";
    t.Picture("Cauldra.Broken.Floor", ONE(Cauldra.Broken.Floor), br + "broken_floor.png");
    t.Picture("Cauldra.Broken.BottomLeftCrack", ONE(Cauldra.Broken.BottomLeftCrack), br + "bottom_left_crack.png");
    t.Picture("Cauldra.Broken.BottomRightCrack", ONE(Cauldra.Broken.BottomRightCrack), br + "bottom_right_crack.png");
    t.Picture("Cauldra.Broken.RippedBlueHose", ONE(Cauldra.Broken.RippedBlueHose), br + "ripped_blue_hose.png");
    t.Picture("Cauldra.Broken.TopRightCrack", ONE(Cauldra.Broken.TopRightCrack), br + "top_right_crack.png");
    t.Picture("Cauldra.Broken.TopLeftCrack", ONE(Cauldra.Broken.TopLeftCrack), br + "top_left_crack.png");
    t.Picture("Cauldra.Broken.TubeGlassCrack", ONE(Cauldra.Broken.TubeGlassCrack), br + "tube_glass_crack.png");
    t.Unfilled("Cauldra.Broken.Spare", ONE(Cauldra.Broken.Spare), BankKind::kPicture, BankSource::kNever);
    // This file lies directly in the cauldra folder, hence cd and not br like its neighbours.
    t.Picture("Cauldra.Broken.KarmaRight", ONE(Cauldra.Broken.KarmaRight), cd + "karma_right.jp2");
    const std::string pz = "states/playing/puzzle/cauldra/";
    t.Picture("Cauldra.Puzzle.Base", ONE(Cauldra.Puzzle.Base), pz + "base.jp2");
    t.Picture("Cauldra.Puzzle.BellowsUp", ONE(Cauldra.Puzzle.BellowsUp), pz + "bellows_up.png");
    t.Picture("Cauldra.Puzzle.LeftBottomOver", ONE(Cauldra.Puzzle.LeftBottomOver), pz + "left_bottom_over.png");
    t.PictureEach("Cauldra.Puzzle.LeftMiddleOver", EACH(Cauldra.Puzzle.LeftMiddleOver), 3,
                  [pz](int i) { return pz + Numbered("left_middle_over%d.png", i); });
    t.Tiles("Cauldra.Puzzle.BtnReset", ONE(Cauldra.Puzzle.BtnReset), pz + "btn_reset.png", 4, 4, 1);
    t.Tiles("Cauldra.Puzzle.BtnUndo", ONE(Cauldra.Puzzle.BtnUndo), pz + "btn_undo.png", 4, 4, 1);
    t.Tiles("Cauldra.Puzzle.BtnHint", ONE(Cauldra.Puzzle.BtnHint), pz + "btn_hint.png", 4, 4, 1);
    t.Tiles("Cauldra.Puzzle.BtnGlow", ONE(Cauldra.Puzzle.BtnGlow), pz + "btnglow.png", 4, 4, 1);
    t.Tiles("Cauldra.Puzzle.BtnArrowRight", ONE(Cauldra.Puzzle.BtnArrowRight), pz + "btn_arrow_right.png", 4, 4, 1);
    t.Tiles("Cauldra.Puzzle.BtnArrowLeft", ONE(Cauldra.Puzzle.BtnArrowLeft), pz + "btn_arrow_left.png", 4, 4, 1);
    t.Tiles("Cauldra.Puzzle.ThumbUnsolved", ONE(Cauldra.Puzzle.ThumbUnsolved), pz + "thumb_unsolved.png", 2, 2, 1);
    t.Tiles("Cauldra.Puzzle.ThumbSolved", ONE(Cauldra.Puzzle.ThumbSolved), pz + "thumb_solved.png", 2, 2, 1);
    t.Tiles("Cauldra.Puzzle.ThumbStars", ONE(Cauldra.Puzzle.ThumbStars), pz + "thumb_stars.png", 2, 2, 1);
    t.Picture("Cauldra.Puzzle.ThumbMouseover", ONE(Cauldra.Puzzle.ThumbMouseover), pz + "thumb_mouseover.png");
    t.Picture("Cauldra.Puzzle.ThumbCheck", ONE(Cauldra.Puzzle.ThumbCheck), pz + "thumb_check.png");
    const std::string wr = "states/playing/factory/wires_cauldra/";
    t.Picture("Cauldra.Wires.BehindGlass", ONE(Cauldra.Wires.BehindGlass), wr + "wires_behind_glass.png");
    t.Picture("Cauldra.Wires.OverGlass", ONE(Cauldra.Wires.OverGlass), wr + "wires_over_glass.png");
    t.Picture("Cauldra.Wires.LeftTopExtension", ONE(Cauldra.Wires.LeftTopExtension), wr + "left_top_extension.png");
    t.Picture("Cauldra.Wires.Sun", ONE(Cauldra.Wires.Sun), wr + "sun.png");
    t.Picture("Cauldra.Wires.LeftWireEntry", ONE(Cauldra.Wires.LeftWireEntry), wr + "left_wire_entry.png");
    t.Picture("Cauldra.Wires.LeftSide", ONE(Cauldra.Wires.LeftSide), wr + "left_side.jp2");
    t.Picture("Cauldra.Wires.LeftTubeExit", ONE(Cauldra.Wires.LeftTubeExit), wr + "left_tube_exit.png");
    t.Picture("Cauldra.Wires.LeftGuageFill", ONE(Cauldra.Wires.LeftGuageFill), wr + "left_guage_fill.png");
    t.Picture("Cauldra.Wires.FunnelsBack", ONE(Cauldra.Wires.FunnelsBack), wr + "funnels_back.png");
    t.Picture("Cauldra.Wires.FunnelsFront", ONE(Cauldra.Wires.FunnelsFront), wr + "funnels_front.png");
    const std::string gl = "states/playing/factory/goal_cauldra/";
    t.Picture("Cauldra.Goal.LeftUnderTube", ONE(Cauldra.Goal.LeftUnderTube), gl + "left_under_tube.png");
    t.Picture("Cauldra.Goal.LeftSide", ONE(Cauldra.Goal.LeftSide), gl + "left_side.jp2");
    t.Picture("Cauldra.Goal.LeftGuageFill", ONE(Cauldra.Goal.LeftGuageFill), gl + "left_guage_fill.png");
    t.Tiles("Cauldra.Goal.SunkenLine", ONE(Cauldra.Goal.SunkenLine), gl + "sunken_line.png", 2, 2, 1);
    const std::string sw = "states/playing/factory/switch_cauldra/";
    t.Picture("Cauldra.Switch.OrangeSwitchBack", ONE(Cauldra.Switch.OrangeSwitchBack), sw + "orange_switch_back.png");
    t.Picture("Cauldra.Switch.LeftBottomUnder", ONE(Cauldra.Switch.LeftBottomUnder), sw + "left_bottom_under.png");
    t.Unfilled("Cauldra.Switch.Spare", ONE(Cauldra.Switch.Spare), BankKind::kPicture, BankSource::kNever);
    t.Picture("Cauldra.Switch.OverflowValve", ONE(Cauldra.Switch.OverflowValve), sw + "overflow_valve.png");
    // All six switches carry the same file and grid, 30 tiles in 2 rows of 15, but the first alone
    // is on the loading list and the other five are marked kCopy. Code that walks the table has to
    // look at the source to tell them apart, as the file name does not.
    for (int i = 0; i < 6; ++i) {
        t.Tiles(TableBuilder::Element("Cauldra.Switch.Switch", i), EACH(Cauldra.Switch.Switch), sw + "switch.jpg", 30,
                2, 15, sw + "switch_ALPHA.png", i == 0 ? kList : BankSource::kCopy, i);
    }
    // Same scheme as the switches: element 0 is on the loading list, and 1 to 5 are kCopy rows
    // naming the same picture.
    for (int i = 0; i < 6; ++i) {
        t.Picture(TableBuilder::Element("Cauldra.Switch.Lock", i), EACH(Cauldra.Switch.Lock), sw + "switch_lock.png",
                  {}, i == 0 ? kList : BankSource::kCopy, i);
    }
    t.Picture("Cauldra.Switch.LeftTopExtension", ONE(Cauldra.Switch.LeftTopExtension), sw + "left_top_extension.png");
    t.Picture("Cauldra.Switch.LeftTop", ONE(Cauldra.Switch.LeftTop), sw + "left_top.jp2");
    t.Picture("Cauldra.Switch.LeftGlass", ONE(Cauldra.Switch.LeftGlass), sw + "left_glass.png");
    t.Picture("Cauldra.Switch.LeftBottomOver", ONE(Cauldra.Switch.LeftBottomOver), sw + "left_bottom_over.jp2");

    // Backgrounds.
    t.PictureEach("Arcade", EACH(Arcade), 6, [](int i) { return Numbered("background/arcade%d_888.jp2", i + 1); });
    // Backgrounds count from 1 in the files and from 0 in the arrays, so Speedy[5] reads
    // speedy6_888.jp2. The lambda captures nothing because the folder is part of the format.
    t.PictureEach("Speedy", EACH(Speedy), 6, [](int i) { return Numbered("background/speedy%d_888.jp2", i + 1); });
    t.Picture("Puzzle", ONE(Puzzle), "background/puzzle_888.jp2");
    t.UnfilledEach("SpareBackground", EACH(SpareBackground), 3, BankKind::kPicture, BankSource::kNever);

    // The factory screen.
    const std::string fi = "States/FACTORY_INTRO/";
    t.Picture("Factory.BackDark", ONE(Factory.BackDark), fi + "back_dark_888.jp2");
    t.Picture("Factory.BackLit", ONE(Factory.BackLit), fi + "back_lit_888.jp2");
    t.Picture("Factory.PurpleWindowFrame", ONE(Factory.PurpleWindowFrame), fi + "purple_window_frame.jp2");
    t.Picture("Factory.FloorTread", ONE(Factory.FloorTread), fi + "floor_tread.png");
    // These are base names without an extension, because LoadFrameArt appends the piece names to
    // them, as in frame_small/tl.png.
    static const char* const kFrames[] = {"frame_large", "frame_small", "frame_round"};
    for (int i = 0; i < 3; ++i) {
        t.Tiles(TableBuilder::Element("Factory.Frame", i), EACH(Factory.Frame), fi + kFrames[i], 2, 1, 2, {}, kList,
                i);
        // Tiles has just stored kTiles, and back() is that very row, so this line must directly
        // follow the call. The kind decides which class LoadBankMember casts the overlay to, and
        // kToggleFrame also sends the file name to LoadFrameArt as a base.
        t.rows.back().kind = BankKind::kToggleFrame;
    }
    t.Tiles("Factory.PowerWindow", ONE(Factory.PowerWindow), fi + "power_window.jp2", 2);
    // LoadBankMember handles kFadingTiles exactly like kTiles, so the change does not affect how
    // the art is read; the row just keeps the distinction.
    t.rows.back().kind = BankKind::kFadingTiles;
    for (int c = 0; c < kTuzzleColours; ++c) {
        t.Tiles(TableBuilder::Element("Factory.Room", c), EACH(Factory.Room), fi + Colour(c) + "_window.jp2", 3, 1, 0,
                {}, kList, c);
        // The kind is replaced inside the loop, once per row, since back() reaches just the latest
        // one. Moved below the loop, it would change the last colour alone.
        t.rows.back().kind = BankKind::kFadingTiles;
    }
    // Two buttons, btn_back_00.png and btn_back_01.png, with three tiles stacked in one column.
    // The index goes in unshifted because these files count from 0.
    t.TilesEach("Factory.BtnBack", EACH(Factory.BtnBack), 2,
                [fi](int i) { return fi + Numbered("btn_back_%02d.png", i); }, 3, 3, 1);
    t.Tiles("Factory.BtnSunshine", ONE(Factory.BtnSunshine), fi + "btn_sunshine.png", 3, 3, 1);
    t.Tiles("Factory.BtnGoal", ONE(Factory.BtnGoal), fi + "btn_goal.png", 3, 3, 1);
    t.Tiles("Factory.BtnSwitch", ONE(Factory.BtnSwitch), fi + "btn_switch.png", 3, 3, 1);
    t.Picture("Factory.LeftTube", ONE(Factory.LeftTube), fi + "left_tube.png");
    t.Picture("Factory.TopTube", ONE(Factory.TopTube), fi + "top_tube.png");

    // Small controls.
    t.Tiles("SmallCheckbox", ONE(SmallCheckbox), "UI/small_checkbox.png", 2, 2, 1);
    t.Tiles("BtnClose", ONE(BtnClose), "UI/btn_close.png", 3, 3, 1);
    t.Tiles("SmallCheckboxDlg", ONE(SmallCheckboxDlg), "UI/small_checkbox_dlg.png", 2, 2, 1);
    t.Tiles("RadioButton", ONE(RadioButton), "UI/radio_button.png", 4, 4, 1);
    t.Picture("SunkenGroupBox", ONE(SunkenGroupBox), "UI/sunken_group_box.png");
    t.Picture("GroupBox", ONE(GroupBox), "UI/group_box.png");

    // Dialog decorations.
    const std::string da = "UI/dialogbox_art/";
    // The order sets the element numbers: MessageBoxDecor[1] reads mb_decor_warning.png. Being
    // static, the array can be used in the lambda below without being captured.
    static const char* const kDecor[] = {"info", "warning", "exclamation"};
    t.PictureEach("Dialog.MessageBoxDecor", EACH(Dialog.MessageBoxDecor), 3,
                  [da](int i) { return da + "mb_decor_" + kDecor[i] + ".png"; });
    t.Picture("Dialog.YesNoShadow", ONE(Dialog.YesNoShadow), da + "yes_no/shadow.png");
    // The files count from 1 with two digits, so YesNoDecor[0] reads yes_no/decor_01.png.
    t.PictureEach("Dialog.YesNoDecor", EACH(Dialog.YesNoDecor), 3,
                  [da](int i) { return da + Numbered("yes_no/decor_%02d.png", i + 1); });
    t.Picture("Dialog.TitleQuit", ONE(Dialog.TitleQuit), da + "title_quit.png");
    t.Picture("Dialog.AwardsTitle", ONE(Dialog.AwardsTitle), da + "awards/title.png");
    t.Picture("Dialog.TrophiesBack", ONE(Dialog.TrophiesBack), da + "awards/trophies_back.png");
    t.PictureEach("Dialog.Trophy", EACH(Dialog.Trophy), 12,
                  [da](int i) { return da + Numbered("awards/trophy%d.png", i + 1); });
    // Two elements share one picture; the second is marked kCopy, as with the switches.
    for (int i = 0; i < 2; ++i) {
        t.Picture(TableBuilder::Element("Dialog.SmallPinkOval", i), EACH(Dialog.SmallPinkOval),
                  da + "awards/small_pinkoval.png", {}, i == 0 ? kList : BankSource::kCopy, i);
    }

    // The factory guide.
    const std::string gd = "States/PLAYING/factory/guide/";
    t.Tiles("Guide.Miner", ONE(Guide.Miner), gd + "miner.jp2", 3, 1, 3);
    t.Tiles("Guide.BtnOk", ONE(Guide.BtnOk), gd + "btn_ok.png", 3, 3, 1);
    t.Picture("Guide.TalkBalloon", ONE(Guide.TalkBalloon), gd + "talk_balloon.png");
    t.PictureEach("Guide.BalloonText", EACH(Guide.BalloonText), 7,
                  [gd](int i) { return gd + Numbered("balloon_text_%02d.png", i); });
    // The 04 in the format is literal text and the index supplies the two digits after it, so
    // element 0 reads balloon_text_0400.png and element 11 reads balloon_text_0411.png.
    t.PictureEach("Guide.BalloonTextPage4", EACH(Guide.BalloonTextPage4), 12,
                  [gd](int i) { return gd + Numbered("balloon_text_04%02d.png", i); });

    t.Tiles("Lock", ONE(Lock), "UI/lock.png", 2, 1, 2);

    // No tile count is given, so these are single-tile rows, of kind kTiles and not kPicture. The
    // bracketed paths made here are the ones kSaved lists, TutorialPopup[0] to TutorialPopup[3].
    t.TilesEach("TutorialPopup", EACH(TutorialPopup), 4,
                [pl](int i) { return pl + Numbered("tutorial%d.png", i + 1); });

    // Popups.
    t.Picture("MoneyPopupPlus", ONE(MoneyPopupPlus), pl + "money_popup_plus.png");
    t.Picture("SuperGlorpPopup", ONE(SuperGlorpPopup), pl + "super_glorp_popup.png");
    t.Picture("MegaGlorpPopup", ONE(MegaGlorpPopup), pl + "mega_glorp_popup.png");
    t.Picture("SuperGlorpPoints", ONE(SuperGlorpPoints), pl + "super_glorp_points.png");
    t.Picture("MegaGlorpPoints", ONE(MegaGlorpPoints), pl + "mega_glorp_points.png");
    t.Picture("SuperGlorpStar", ONE(SuperGlorpStar), pl + "super_glorp_star.png");
    t.Tiles("MoneyPopupCoin", ONE(MoneyPopupCoin), pl + "money_popup_coin.png", 2);
    t.Picture("TimeBonusPopup", ONE(TimeBonusPopup), pl + "timebonus_popup.png");
    t.Picture("Target.Popup", ONE(Target.Popup), pl + "target/popup.png");
    t.Tiles("Target.Star", ONE(Target.Star), pl + "target/star.png", 2);
    t.Picture("Target.Arrow", ONE(Target.Arrow), pl + "target/arrow.png");

    // The energy beam.
    const std::string bm = "states/playing/beam/";
    t.PictureEach("Beam.Beamlet", EACH(Beam.Beamlet), 6,
                  [bm](int i) { return bm + "beamlet_level_" + std::to_string(i) + ".png"; });
    t.Picture("Beam.Splash", ONE(Beam.Splash), bm + "splash.png");
    t.Picture("Beam.SmallRing", ONE(Beam.SmallRing), bm + "small_ring.png");
    t.Picture("Beam.Ring", ONE(Beam.Ring), bm + "ring.png");
    t.Picture("Beam.RedRing", ONE(Beam.RedRing), bm + "red_ring.png");
    t.Picture("Beam.HeatingPin", ONE(Beam.HeatingPin), bm + "heating_pin.png");

    // The timer.
    const std::string tm = "states/playing/timer/";
    t.Picture("Timer.MeterCover", ONE(Timer.MeterCover), tm + "meter_cover.png");
    t.Picture("Timer.MeterCoverShadow", ONE(Timer.MeterCoverShadow), tm + "meter_cover_shadow.png");
    t.Picture("Timer.MeterLeftEdge", ONE(Timer.MeterLeftEdge), tm + "meter_left_edge.png");
    t.Picture("Timer.MeterGuage", ONE(Timer.MeterGuage), tm + "meter_guage.png");
    t.Picture("Timer.TimerHandle", ONE(Timer.TimerHandle), tm + "timer_handle.png");
    t.Picture("Timer.RedLight", ONE(Timer.RedLight), tm + "red_light.png");
    t.Picture("Timer.FrenzyClock", ONE(Timer.FrenzyClock), tm + "frenzy_clock.png");
    t.Picture("Timer.SpeedyClock", ONE(Timer.SpeedyClock), tm + "speedy_clock.png");
    t.Picture("Timer.FactoryClock", ONE(Timer.FactoryClock), tm + "factory_clock.png");
    t.Picture("Timer.FrenzyBonus", ONE(Timer.FrenzyBonus), tm + "frenzy_bonus.jp2");
    t.Picture("Timer.BonusRing", ONE(Timer.BonusRing), tm + "bonus_ring.png");
    // Gives the order of the elements below, so Timer.Bonus[2] reads go.jp2.
    static const char* const kReadySetGo[] = {"ready", "set", "go"};
    t.TilesEach("Timer.Bonus", EACH(Timer.Bonus), 3, [tm](int i) { return tm + kReadySetGo[i] + ".jp2"; });

    // Scaly letter effects.
    t.Tiles("ScalySplatter", ONE(ScalySplatter), "font/scaly_letters/1/splatter.png", 7);
    t.Tiles("ScalyDripping", ONE(ScalyDripping), "font/scaly_letters/1/dripping.png", 5);

    // The members saved games name by path.
    static const char* const kSaved[] = {
        "BombPieceMedCenter",
        "BombPieceMedBL",
        "BombPieceMedUR",
        "BombPieceSm1",
        "BombPieceSm2",
        "BombPieceSm3",
        "BombPieceInt1",
        "BombPieceInt2",
        "BombPieceInt3",
        "RockBit",
        "Coin",
        "LittleRockBit",
        "Rockon.HelmetFlyaway",
        "Rockon.MetalHelmetFlyaway",
        "Rockon.GoldBodyArmorBit",
        "Rockon.SilverBodyArmorBit",
        "Rockon.RightShoulderArmorBit",
        "Rockon.LeftShoulderArmorBit",
        "Rockon.HeadArmorBit",
        "Rockon.ChainArmorBit",
        "Miner.Helmet",
        "Miner.Pickaxe",
        "TutorialPopup[0]",
        "TutorialPopup[1]",
        "TutorialPopup[2]",
        "TutorialPopup[3]",
        "SuperGlorpPopup",
        "MegaGlorpPopup",
        "Target.Popup",
        "Cauldra.Normal.Progress.P100",
        "Cauldra.Normal.Progress.P75",
        "Cauldra.Normal.Progress.P50",
        "Cauldra.Normal.Progress.P25",
        "Mystery.Eggbits",
    };
    // This pass has to come after the last row is added, since it marks rows that already exist.
    // Names are compared whole, dots and brackets included and without the saved prefix, and a
    // name equal to no path marks nothing. Walking all rows for each name costs little because the
    // table is built once.
    for (const char* name : kSaved) {
        for (BankMember& m : t.rows) {
            if (m.path == name) m.savedByPath = true;
        }
    }
    // rows is a member of the local builder, so a plain return would copy the vector; the move
    // hands its storage to the caller.
    return std::move(t.rows);
}

// Text that a path passed to the lookups may carry in front; the paths in the table do not contain
// it.
constexpr std::string_view kSavedPrefix = "&m_Overlays.";

// Takes off at most one prefix: &m_Overlays.Miner.Helmet becomes Miner.Helmet, and a path without
// it is returned as it came. substr stops at the end of a shorter path, so no length check is
// needed first. The result views the caller's characters and must not outlive them.
std::string_view StripPrefix(std::string_view path) {
    if (path.substr(0, kSavedPrefix.size()) == kSavedPrefix) path.remove_prefix(kSavedPrefix.size());
    return path;
}

// The keys are views of the path strings in the table and the values point at its rows, so the map
// is valid only while the table neither changes nor moves. That holds because BankMembers returns
// a constant static. The table is complete before the map is, so at exit the map is destroyed
// first.
const std::unordered_map<std::string_view, const BankMember*>& PathIndex() {
    static const std::unordered_map<std::string_view, const BankMember*> index = [] {
        std::unordered_map<std::string_view, const BankMember*> map;
        // emplace keeps the first row when two have the same path, and the later one could then
        // not be found by lookup, so paths have to be unique.
        for (const BankMember& m : BankMembers()) map.emplace(m.path, &m);
        return map;
    }();
    return index;
}

}  // namespace

// The table is built on the first call and shared from then on; a local static is initialised once
// even when several threads arrive together. Callers may keep row pointers for the life of the
// program, as PathIndex does.
const std::vector<BankMember>& BankMembers() {
    static const std::vector<BankMember> table = BuildTable();
    return table;
}

// Accepts a path with or without the saved prefix and returns null for one that the table does not
// hold. The match is exact, letter case included. The row describes a member of any bank; Find
// turns it into an overlay of one.
const BankMember* FindBankMember(std::string_view path) {
    const auto& index = PathIndex();
    auto it = index.find(StripPrefix(path));
    return it == index.end() ? nullptr : it->second;
}

// The row is common to all banks and is applied here to this one, so two Overlays objects give
// different overlays for the same path. An unknown path gives null, which the caller has to
// expect.
KrOverlay* Overlays::Find(std::string_view path) {
    const BankMember* member = FindBankMember(path);
    return member != nullptr ? member->In(*this) : nullptr;
}

// The reverse of Find: walks the table and compares addresses until a row resolves to the given
// overlay, so the cost grows with the table. Null, or an overlay that no row reaches in this bank,
// gives an empty string. The path comes back without the saved prefix.
std::string Overlays::PathOf(const KrOverlay* overlay) {
    if (overlay == nullptr) return {};
    for (const BankMember& m : BankMembers()) {
        if (m.In(*this) == overlay) return m.path;
    }
    return {};
}

// The position in kNames is the colour number, and the names end up in file names through Colour,
// so reordering them would redirect the art. A number outside 0 to kTuzzleColours - 1 falls back
// to the first entry: -1 gives RED, or red in lower case.
std::string ColorName(int colour, bool upperCase) {
    static const char* const kNames[] = {"RED", "GREEN", "BLUE", "YELLOW", "ORANGE", "WHITE", "PINK", "RAINBOW"};
    std::string name = colour >= 0 && colour < kTuzzleColours ? kNames[colour] : kNames[0];
    if (!upperCase) {
        // The parameter is unsigned char because tolower is undefined for negative values other
        // than EOF, and plain char may be signed.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    return name;
}

// Loads one row's art into its member of the given bank and passes on the loader's result. The
// row's source is not examined, so choosing the rows that have a file is up to the caller. The
// kind must match the real class of the member, because static_cast does not verify it.
bool LoadBankMember(Overlays& bank, const BankMember& member) {
    KrOverlay* target = member.In(bank);
    switch (member.kind) {
        case BankKind::kPicture:
            return target->LoadImage(member.file, member.alpha);
        case BankKind::kTiles:
        case BankKind::kFadingTiles:
            // LoadTiles takes columns before rows, the reverse of the builder's argument order.
            // For HelperArrows that is 3 columns, 8 rows and 24 tiles.
            return static_cast<KrTiledOverlay*>(target)->LoadTiles(member.file, member.alpha, member.columns,
                                                                   member.rows, member.tiles);
        case BankKind::kToggleFrame:
            return LoadFrameArt(*static_cast<KrToggleFrameOverlay*>(target), member.file);
    }
    // Reached by a kind that has no case above, which counts as a failed load.
    return false;
}

// Fills the border parts of a toggle frame from separate files. base acts as a folder, since each
// suffix begins with a slash: with a base ending in frame_small, the top left corner comes from
// frame_small/tl.png.
bool LoadFrameArt(KrToggleFrameOverlay& frame, const std::string& base) {
    // Eight border pieces, each two states side by side.
    static const struct {
        const char* suffix;
        int part;
    } kPieces[] = {
        {"/t.png", KrToggleFrameOverlay::kTopEdge},     {"/b.png", KrToggleFrameOverlay::kBottomEdge},
        {"/l.png", KrToggleFrameOverlay::kLeftEdge},    {"/r.png", KrToggleFrameOverlay::kRightEdge},
        {"/tl.png", KrToggleFrameOverlay::kTopLeft},    {"/tr.png", KrToggleFrameOverlay::kTopRight},
        {"/bl.png", KrToggleFrameOverlay::kBottomLeft}, {"/br.png", KrToggleFrameOverlay::kBottomRight},
    };
    bool all = true;
    for (const auto& piece : kPieces) {
        // A failed piece does not end the loop, so the remaining ones are still tried, and one
        // failure is enough to make the result false. The numbers are 2 columns, 1 row and 2
        // tiles, and the empty string stands in the place of an alpha file.
        if (!frame.GetPart(piece.part).LoadTiles(base + piece.suffix, std::string(), 2, 1, 2)) all = false;
    }
    return all;
}
