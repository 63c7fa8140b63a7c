#include "game/app/tuzzles_base.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "foundation/files/path.h"
#include "game/app/app_caches.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/message_box.h"

// What was made before this application (from no application, or from no
// bank) is not this one's, and what was made from it goes with it, while its
// members are still whole: each application makes its own.
TuzzlesBase::TuzzlesBase(const char* title) : KrGameApp(title) { ReleaseAppCaches(); }

TuzzlesBase::~TuzzlesBase() { ReleaseAppCaches(); }

void TuzzlesBase::ClearDialogCaches() {
    for (auto& entry : m_SizedButtonCache) entry.second.reset();
    for (auto& entry : m_Frame9Cache) entry.second.reset();
    for (auto& entry : m_Frame3Cache) entry.second.reset();
}

std::int32_t TuzzlesBase::ReadConfigNumber(const char* section, const char* key, std::int32_t fallback,
                                           std::int32_t low, std::int32_t high) {
    const std::string raw = KrInifile::GetString(m_GameIni, section, key).c_str();
    const std::size_t first = raw.find_first_not_of(" \t");
    const std::size_t last = raw.find_last_not_of(" \t");
    const std::string text = first == std::string::npos ? std::string() : raw.substr(first, last - first + 1);
    long long number = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, number);
    std::int32_t value = 0;
    if (text.empty() || parsed.ec == std::errc::invalid_argument || parsed.ptr != end) {
        value = fallback;
        DebugTrace("game.ini: %s has no usable number; %d is used\n", key, static_cast<int>(value));
    } else if (parsed.ec == std::errc::result_out_of_range || number < low || number > high) {
        // Too large for any integer counts as beyond the bound on its side.
        const bool below = parsed.ec == std::errc::result_out_of_range ? text[0] == '-' : number < low;
        value = below ? low : high;
        DebugTrace("game.ini: %s is outside %d..%d; %d is used\n", key, static_cast<int>(low), static_cast<int>(high),
                   static_cast<int>(value));
    } else {
        return static_cast<std::int32_t>(number);
    }
    // Every later reader of the configuration sees the sane value.
    KrInifile::SetString(m_GameIni, section, key, std::to_string(value).c_str());
    return value;
}

void TuzzlesBase::ReadGridParams() {
    if (!KrInifile::HasSection(m_GameIni, "Game_Params"))
        DebugTrace("game.ini is missing or has no [Game_Params]; the defaults are used\n");
    const GridParams defaults;
    // Sizes and positions stay on (and a little around) the 800 x 600 screen.
    ReadConfigNumber("NO_SECTION", "LoadingTasks", kDefaultLoadingTasks, 1, 10000);
    m_GridParams.xBorderSize = ReadConfigNumber("Game_Params", "x_border_size", defaults.xBorderSize, 0, 400);
    m_GridParams.yBorderSize = ReadConfigNumber("Game_Params", "y_border_size", defaults.yBorderSize, 0, 300);
    m_GridParams.gridXOrigin = ReadConfigNumber("Game_Params", "grid_x_origin", defaults.gridXOrigin, 0, 800);
    m_GridParams.gridYOrigin = ReadConfigNumber("Game_Params", "grid_y_origin", defaults.gridYOrigin, 0, 600);
    m_GridParams.tuzzleMerges = ReadConfigNumber("Game_Params", "tuzzle_merges", defaults.tuzzleMerges, 0, 100);
    m_GridParams.squareSize = ReadConfigNumber("Game_Params", "square_size", defaults.squareSize, 8, 200);
    m_GridParams.allowDiagonalMerges =
        ReadConfigNumber("Game_Params", "allow_diagonal_merges", defaults.allowDiagonalMerges ? 1 : 0, 0, 1) != 0;
}

bool TuzzlesBase::CheckDataFolder() {
    // The probe is written as a save is, through a temporary file beside
    // it, and as large as one: a full disk takes an empty file but not its
    // bytes.
    const std::string probe = std::string(GetDataDir().c_str()) + ".write_check";
    platform::RemoveFile(probe);  // left behind by an earlier build's check
    platform::RemoveStaleTempFilesBeside(probe);  // by a run that ended here
    std::string temp;
    std::FILE* file = platform::CreateTempFileBeside(probe, &temp);
    bool written = file != nullptr;
    if (written) {
        const std::vector<char> bytes(kDataFolderProbeBytes, '\0');
        written = platform::WriteStream(file, bytes.data(), bytes.size()) && platform::SyncStream(file);
        written = platform::CloseStream(file) && written;
    }
    const std::uint32_t error = written ? platform::ERROR_SUCCESS : platform::GetLastError();
    if (!temp.empty()) platform::RemoveFile(temp);
    m_DataFolderUsable = written;
    if (!written) {
        DebugTrace("The data folder %s cannot be written (error %u); profiles, settings and saved games will not "
                   "be kept\n",
                   GetDataDir().c_str(), error);
    }
    return m_DataFolderUsable;
}

bool TuzzlesBase::CanRunWithoutArchive() { return IsDirectory(std::string(GetRootDir().c_str()) + "Pictures"); }

std::string TuzzlesBase::DataFolderUnusableText() {
    return "Your game data cannot be saved on this computer, so your players and settings will not be kept. "
           "You can still play.";
}

namespace {

// A file as the information box can name it (its font has no slashes):
// "registry.txt in the krandell folder".
std::string FileAndFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return path;
    const std::string file = path.substr(slash + 1);
    const std::size_t before = slash == 0 ? std::string::npos : path.find_last_of('/', slash - 1);
    const std::string folder = before == std::string::npos ? std::string() : path.substr(before + 1, slash - before - 1);
    return folder.empty() ? file : file + " in the " + folder + " folder";
}

}  // namespace

// The information box holds some 180 letters, without slashes or colons:
// these stay within it, and the settings file's full path goes to stderr.
std::string TuzzlesBase::SettingsUnreadableText(const std::string& path) {
    if (path.empty())
        return "Your settings have no home folder to be kept in on this computer, so your scores, options and player "
               "will not be saved.";
    return "Your settings file cannot be read, so your scores, options and player are not shown or saved. It is kept "
           "as it was (" + FileAndFolder(path) + ").";
}

std::string TuzzlesBase::PlayerFileUnreadableText(const std::string& path) {
    return "This player's file cannot be read, so its coins and progress are not shown or saved. It is kept as it "
           "was (" + FileAndFolder(path) + ").";
}

std::string TuzzlesBase::UnreadablePlayerFile() {
    const KrInifile::INIFILE* document = m_Profile.GetDocument();
    if (document == nullptr || !document->IsUnreadable()) return {};
    return document->GetPath().c_str();
}

TuzzlesBase* TheAppOrNull() { return dynamic_cast<TuzzlesBase*>(KrWinApp::Instance()); }

TuzzlesBase& TheApp() {
    TuzzlesBase* app = TheAppOrNull();
    // Game code runs only inside the application; without it nothing can go on.
    if (app == nullptr) std::abort();
    return *app;
}
