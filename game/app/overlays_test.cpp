// The image bank: its member table against the content manifest, the
// saved-game paths, and loading with missing or damaged pictures.

#include "game/app/overlays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/overlays/testing/fake_engine_host.h"
#include "foundation/files/archive_open.h"
#include "game/testing/game_harness.h"
#include "platform/testing/temp_dir.h"

namespace {

// The manifest lines the bank cares about: path -> grid and alpha file.
struct ManifestPicture {
    // The defaults describe a manifest line with no grid field: one picture of a single tile,
    // which matches a member of one row and one column.
    int rows = 1;
    int columns = 1;
    std::string alpha;
};

// Two spellings of one path compare equal once both went through here: "Sprites\A.PNG" and
// "sprites/a.png" give the same key. The cast to unsigned char is needed because std::tolower has
// no defined result for a negative char.
std::string Key(std::string path) {
    for (char& c : path) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
}

// The manifest is parsed on the first call and the map is kept for later ones. A manifest that
// cannot be opened gives an empty map, not an error, so a test has to check for that itself.
const std::map<std::string, ManifestPicture>& ManifestPictures() {
    static const std::map<std::string, ManifestPicture> pictures = [] {
        std::map<std::string, ManifestPicture> out;
        std::ifstream in(KR_CONTENT_MANIFEST);
        std::string line;
        while (std::getline(in, line)) {
            // What follows " chars=" is cut off before the line is split at blanks. When the mark
            // is absent, find returns npos and substr keeps the whole line.
            std::istringstream fields(line.substr(0, line.find(" chars=")));
            std::string kind, path, field;
            if (!(fields >> kind >> path) || (kind != "image" && kind != "font")) continue;
            ManifestPicture p;
            while (fields >> field) {
                // rfind with position 0 matches only at the start of the field. For "grid=3x18"
                // the text after the five characters of "grid=" gives 3 rows and 18 columns.
                if (field.rfind("grid=", 0) == 0) std::sscanf(field.c_str() + 5, "%dx%d", &p.rows, &p.columns);
                if (field.rfind("alpha=", 0) == 0) p.alpha = field.substr(6);
            }
            // A later line whose path folds to the same key replaces the earlier one.
            out[Key(path)] = p;
        }
        return out;
    }();
    return pictures;
}

TEST(ImageBank, HoldsSixHundredSixteenMembersWithDistinctPathsAndObjects) {
    const auto& members = BankMembers();
    EXPECT_EQ(members.size(), 616u);
    auto bank = std::make_unique<Overlays>();
    std::set<std::string> paths;
    std::set<const KrOverlay*> objects;
    for (const BankMember& m : members) {
        // insert().second is false when the path was already in the set, so a duplicate is
        // reported under its own name.
        EXPECT_TRUE(paths.insert(m.path).second) << m.path;
        KrOverlay* o = m.In(*bank);
        // An ASSERT, because the checks below dereference the object.
        ASSERT_NE(o, nullptr) << m.path;
        EXPECT_TRUE(objects.insert(o).second) << m.path;
        EXPECT_EQ(o->GetLayer(), KrOverlay::kBackLayer) << m.path;
        EXPECT_FALSE(o->HasImage()) << m.path;
        // Find and PathOf have to be inverses for each row of the table: path to object and object
        // back to the same path.
        EXPECT_EQ(bank->Find(m.path), o);
        EXPECT_EQ(bank->PathOf(o), m.path);
    }
    // Three toggle frames and nine fading members, all in the factory group.
    const auto count = [&](BankKind kind) {
        return std::count_if(members.begin(), members.end(), [&](const BankMember& m) { return m.kind == kind; });
    };
    EXPECT_EQ(count(BankKind::kToggleFrame), 3);
    EXPECT_EQ(count(BankKind::kFadingTiles), 9);
}

// The check runs from the table to the manifest. A manifest picture that no member uses is not
// reported.
TEST(ImageBank, EveryFileIsInTheManifestWithItsTilesAndAlpha) {
    const auto& manifest = ManifestPictures();
    ASSERT_FALSE(manifest.empty()) << KR_CONTENT_MANIFEST;
    int checked = 0;
    for (const BankMember& m : BankMembers()) {
        // A member without a file is allowed only when its picture comes from one of these three
        // sources; there is nothing to look up for it.
        if (m.file.empty()) {
            EXPECT_TRUE(m.source == BankSource::kUser || m.source == BankSource::kRuntime ||
                        m.source == BankSource::kNever)
                << m.path;
            continue;
        }
        EXPECT_EQ(m.tiles, m.rows * m.columns) << m.path;
        std::vector<std::string> files{m.file};
        // For a toggle frame the file field names a folder holding eight pieces. Each piece must
        // be listed in the manifest with the grid and alpha of the frame's own row.
        if (m.kind == BankKind::kToggleFrame) {
            files.clear();
            for (const char* piece : {"t", "b", "l", "r", "tl", "tr", "bl", "br"})
                files.push_back(m.file + "/" + piece + ".png");
        }
        for (const std::string& file : files) {
            auto it = manifest.find(Key(file));
            // An ASSERT, since the iterator is dereferenced next; the first missing file ends the
            // test.
            ASSERT_NE(it, manifest.end()) << m.path << ": " << file << " is not in the manifest";
            EXPECT_EQ(it->second.rows, m.rows) << m.path << ": " << file;
            EXPECT_EQ(it->second.columns, m.columns) << m.path << ": " << file;
            // Both sides are folded, so a difference in case or separator passes, and two empty
            // alpha names count as equal.
            EXPECT_EQ(Key(it->second.alpha), Key(m.alpha)) << m.path << ": " << file;
            ++checked;
        }
    }
    // A lower bound that catches a table whose members lost their files and were skipped above.
    // Files are counted, not members: a toggle frame adds eight.
    EXPECT_GT(checked, 560);
}

TEST(ImageBank, SavedGamePathsNameTheirMembers) {
    auto bank = std::make_unique<Overlays>();
    const struct {
        const char* path;
        KrOverlay* member;
    } cases[] = {
        {"&m_Overlays.Cauldra.Normal.Progress.P100", &bank->Cauldra.Normal.Progress.P100},
        {"&m_Overlays.Cauldra.Normal.Progress.P25", &bank->Cauldra.Normal.Progress.P25},
        {"&m_Overlays.TutorialPopup[3]", &bank->TutorialPopup[3]},
        {"&m_Overlays.Rockon.HelmetFlyaway", &bank->Rockon.HelmetFlyaway},
        {"&m_Overlays.Miner.Pickaxe", &bank->Miner.Pickaxe},
        {"&m_Overlays.Mystery.Eggbits", &bank->Mystery.Eggbits},
        {"&m_Overlays.BombPieceInt3", &bank->BombPieceInt3},
        {"&m_Overlays.Target.Popup", &bank->Target.Popup},
        {"Coin", &bank->Coin},
    };
    // A path is accepted with the "&m_Overlays." prefix or bare, as "Coin" shows.
    for (const auto& c : cases) EXPECT_EQ(bank->Find(c.path), c.member) << c.path;
    // Null is expected for an empty text, the prefix alone, an unknown name, an index with no
    // member, and a group such as "Cauldra.Normal", which is not itself a picture.
    for (const char* unknown : {"", "&m_Overlays.", "&m_Overlays.Nope", "TutorialPopup[4]", "Cauldra.Normal"})
        EXPECT_EQ(bank->Find(unknown), nullptr) << unknown;
    EXPECT_EQ(bank->PathOf(nullptr), "");
    // A picture outside the bank has no path, and asking for it gives an empty string just as null
    // does.
    BankPicture stranger;
    EXPECT_EQ(bank->PathOf(&stranger), "");

    const auto saved = std::count_if(BankMembers().begin(), BankMembers().end(),
                                     [](const BankMember& m) { return m.savedByPath; });
    EXPECT_EQ(saved, 34);
}

TEST(ImageBank, ColourNames) {
    const char* const upper[] = {"RED", "GREEN", "BLUE", "YELLOW", "ORANGE", "WHITE", "PINK", "RAINBOW"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ColorName(i, true), upper[i]);
    // Indexes outside 0 to 7 fall back to red, on both sides of the range.
    EXPECT_EQ(ColorName(8, true), "RED");
    EXPECT_EQ(ColorName(-1, false), "red");
    EXPECT_EQ(ColorName(5, false), "white");
    EXPECT_EQ(ColorName(7, false), "rainbow");
}

// The bank loads through an engine host of its own: the shared application
// goes first.
class ImageBankLoading : private game_testing::WithoutSharedGame, public ::testing::Test {
protected:
    // The private base is built before the members, so the shared game is gone before host exists.
    // The display state is reset here and again in the destructor, so that nothing carries over
    // between tests.
    ImageBankLoading() : scoped_(&host) { KrOverlay::ResetDisplayState(); }
    ~ImageBankLoading() override { KrOverlay::ResetDisplayState(); }
    std::string Full(const std::string& file) { return host.GetPicturePath(file); }

    // Declared before scoped_, which is given its address: host is built first and destroyed last.
    engine_testing::FakeEngineHost host;

private:
    ScopedEngineHost scoped_;
};

TEST_F(ImageBankLoading, LoadsTilesAndGivesThePlaceholderForAMissingFile) {
    auto bank = std::make_unique<Overlays>();
    const BankMember* coin = FindBankMember("Coin");
    const BankMember* rays = FindBankMember("SunshineRays");
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(rays, nullptr);
    // 72 by 15 pixels make 18 columns of 4 and 3 rows of 5, hence the 54 tiles of width 4 expected
    // below.
    host.AddSolidPicture(Full(coin->file), 18 * 4, 3 * 5, 0xFF00FF00u);

    EXPECT_TRUE(LoadBankMember(*bank, *coin));
    EXPECT_FALSE(bank->Coin.IsImageMissing());
    EXPECT_EQ(bank->Coin.GetTileCount(), 54);
    EXPECT_EQ(bank->Coin.GetTileWidth(), 4);

    // Missing: the placeholder, flagged, and the next member still loads.
    EXPECT_FALSE(LoadBankMember(*bank, *rays));
    EXPECT_TRUE(bank->SunshineRays.IsImageMissing());
    // The placeholder counts as an image, so HasImage alone does not tell a loaded picture from a
    // missing one.
    EXPECT_TRUE(bank->SunshineRays.HasImage());
    host.AddSolidPicture(Full(FindBankMember("Miner.Helmet")->file), 10, 10, 0xFF0000FFu);
    EXPECT_TRUE(LoadBankMember(*bank, *FindBankMember("Miner.Helmet")));
    EXPECT_FALSE(bank->Miner.Helmet.IsImageMissing());
}

TEST_F(ImageBankLoading, AFrameLoadsItsEightPiecesAsTwoStates) {
    auto bank = std::make_unique<Overlays>();
    const BankMember* frame = FindBankMember("Factory.Frame[1]");
    ASSERT_NE(frame, nullptr);
    for (const char* piece : {"t", "b", "l", "r", "tl", "tr", "bl", "br"})
        host.AddSolidPicture(Full(frame->file + "/" + piece + ".png"), 20, 6, 0xFFFFFFFFu);
    EXPECT_TRUE(LoadBankMember(*bank, *frame));
    // Parts are numbered from 1 to kParts inclusive. Each 20-pixel-wide piece is split into two
    // states, 10 pixels each.
    for (int part = 1; part <= KrToggleFrameOverlay::kParts; ++part) {
        KrTiledOverlay& p = bank->Factory.Frame[1].GetPart(part);
        EXPECT_EQ(p.GetTileCount(), 2);
        EXPECT_EQ(p.GetTileWidth(), 10);
    }
    // Pieces missing: each keeps the placeholder, the frame reports the failure.
    EXPECT_FALSE(LoadBankMember(*bank, *FindBankMember("Factory.Frame[2]")));
    // No picture was added to the host for this frame, so its pieces all fail.
    EXPECT_TRUE(bank->Factory.Frame[2].GetPart(KrToggleFrameOverlay::kBottomRight).IsImageMissing());
}

// A file that cannot be opened gives an empty string, which is why the tests below first assert
// that picture is not empty.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A packed archive of one entry: a header (size, version, count), then the
// entry's size, its name in a 260-byte field and its bytes.
std::string OneEntryArchive(const std::string& name, const std::string& data) {
    std::string out;
    // Writes the least significant byte first: 0x00010001 becomes the bytes 01 00 01 00.
    const auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // The header's size counts its three four-byte numbers, this one included.
    u32(12);
    u32(0x00010001);
    u32(1);
    u32(static_cast<std::uint32_t>(data.size()));
    std::string field = name;
    // Pads the name with zero bytes to the full field, so the data starts at a fixed distance from
    // the entry's start.
    field.resize(260, '\0');
    out += field;
    out += data;
    return out;
}

// The engine's picture path over a folder of our own.
struct FolderHost : EngineHost {
    // RootDir reads this at each call, so the fixture can set it after the host is in place.
    std::string root;
    std::string RootDir() const override { return root; }
};

// Its own engine host and process archive: the shared application goes first.
class ImageBankFiles : private game_testing::WithoutSharedGame, public ::testing::Test {
protected:
    ImageBankFiles() : scoped_(&host) {
        KrOverlay::ResetDisplayState();
        host.root = dir.Path();
        picture = ReadWhole(std::string(KR_GAME_DIR) + "/Pictures/sprites/special/sunshine_rays.png");
    }
    ~ImageBankFiles() override {
        // The bank goes while the host is still in place, and before the archive is closed.
        // Members are destroyed only after this body.
        bank.reset();
        Kr::CloseProcessArchive();
        KrOverlay::ResetDisplayState();
    }
    // Loads the rays member under another spelling of its name.
    void LoadRaysAs(const std::string& name) {
        // A fresh bank for each load keeps the result of an earlier spelling from passing for this
        // one.
        bank = std::make_unique<Overlays>();
        // A copy of the table's row, so the changed file name does not reach the shared table.
        BankMember member = *FindBankMember("SunshineRays");
        member.file = name;
        loaded = LoadBankMember(*bank, member);
    }

    // Declared first and so destroyed last: the folder outlives the host that points at it.
    kr_testing::TempDir dir;
    FolderHost host;
    std::string picture;
    std::unique_ptr<Overlays> bank;
    bool loaded = false;

private:
    ScopedEngineHost scoped_;
};

TEST_F(ImageBankFiles, NamesResolveInAnyCaseWithEitherSeparatorOnDisk) {
    ASSERT_FALSE(picture.empty());
    dir.Write("Pictures/Sprites/SPECIAL/Sunshine_Rays.png", picture);
    for (const char* name : {"sprites/special/sunshine_rays.png", "SPRITES\\Special\\sunshine_RAYS.png"}) {
        LoadRaysAs(name);
        EXPECT_TRUE(loaded) << name;
        EXPECT_FALSE(bank->SunshineRays.IsImageMissing()) << name;
        EXPECT_EQ(bank->SunshineRays.GetTileCount(), 2) << name;
    }
}

TEST_F(ImageBankFiles, NamesResolveInAnyCaseWithEitherSeparatorInTheArchive) {
    ASSERT_FALSE(picture.empty());
    // The folder holds nothing but the archive, so a picture that loads can only have come from
    // there.
    dir.Write("game.DAT", OneEntryArchive("Pictures\\sprites\\special\\sunshine_rays.png", picture));
    ASSERT_TRUE(Kr::OpenProcessArchive(KrString(dir.File("game.DAT").c_str())));
    for (const char* name : {"Sprites/Special/Sunshine_Rays.png", "sprites\\SPECIAL\\sunshine_rays.PNG"}) {
        LoadRaysAs(name);
        EXPECT_TRUE(loaded) << name;
        EXPECT_FALSE(bank->SunshineRays.IsImageMissing()) << name;
    }
}

TEST_F(ImageBankFiles, ADamagedPictureGivesThePlaceholder) {
    // The first third keeps the start of the file and loses the rest: the name resolves, but the
    // picture cannot be decoded in full.
    dir.Write("Pictures/sprites/special/sunshine_rays.png", picture.substr(0, picture.size() / 3));
    LoadRaysAs("sprites/special/sunshine_rays.png");
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(bank->SunshineRays.IsImageMissing());
    EXPECT_TRUE(bank->SunshineRays.HasImage());
}

}  // namespace
