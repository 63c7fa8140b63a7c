#include "game/app/launcher.h"

#include "foundation/ini/ini_file.h"
#include "game/app/kr_game_app.h"
#include "platform/message_box.h"

namespace {

// A DWORD of the application key, or the default, which is then stored.
std::int32_t ReadOrStore(KrReg& key, const char* name, std::uint32_t defaultValue) {
    std::uint32_t value = defaultValue;
    if (!key.ReadDword(name, value)) {
        value = defaultValue;
        key.WriteDword(value, name);
    }
    return static_cast<std::int32_t>(value);
}

std::uint32_t ReadOr(const KrReg& key, const char* name, std::uint32_t defaultValue) {
    std::uint32_t value = defaultValue;
    if (!key.ReadDword(name, value)) value = defaultValue;
    return value;
}

}  // namespace

// ---- Start dialog.

CStartDlg::CStartDlg(KrGameApp& app) : app_(app) { autoEnable3D_ = ReadOrStore(app_, "AutoEnable3D", 1); }

int CStartDlg::Run() {
    // The game never shows its launcher: the answer is "Quit".
    return platform::IDCANCEL;
}

std::string CStartDlg::Caption() const {
    return std::string(app_.GetTitle().c_str()) + " (Version: " + ReadFileVersion().c_str() + ")";
}

std::string CStartDlg::PlayerLine() {
    std::string file;
    app_.ReadString("CurrentPlayerFile", file, "Default Player.plr");
    const std::string path = std::string(app_.GetDataDir().c_str()) + file;
    const KrInifile players = KrInifile::OpenEx(path.c_str(), false, true);
    std::string name = KrInifile::GetString(players, "Params", "Name").c_str();
    if (name.empty()) {
        name = kDefaultPlayerName;
        // A file that cannot be written still shows the name.
        KrInifile::SetString(players, "Params", "Name", name.c_str());
    }
    return "Current Player: " + name;
}

// ---- Options dialog.

CBasicOptionsDlg::CBasicOptionsDlg(KrGameApp& app, platform::HWND parent) : app_(app), parent_(parent) {
    app_.LoadSoundSettings();
    musicEnabled = ReadOr(app_, "EnableMusic", 1) != 0;
    soundEnabled = ReadOr(app_, "EnableSound", 1) != 0;
    musicVolume = static_cast<std::int32_t>(ReadOr(app_, "MusicVolume", 70));
    soundVolume = static_cast<std::int32_t>(ReadOr(app_, "SoundVolume", 100));
    autoEnable3D = ReadOrStore(app_, "AutoEnable3D", 1);
    KrReg framework;
    std::int32_t screenMode = 1;
    if (KrReg::OpenSub(KrOrvexApp::kFrameworkSubKey, app_.GetWriteKey(), framework)) {
        screenMode = ReadOrStore(framework, "ScreenMode", 1);
    }
    windowed = screenMode == 0;
}

int CBasicOptionsDlg::Run() {
    // Never shown by this game: "Cancel", which changes nothing.
    (void)parent_;
    return platform::IDCANCEL;
}
