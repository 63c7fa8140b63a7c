#pragma once
// The launcher: a start dialog (picture, version lines, Play, Options, Quit)
// and an options dialog for sound and display, shown before the game window
// by games that want one.  This game starts straight into its own screens
// and never opens them, so both exist in their smallest form: the start
// dialog answers "Quit" (IDCANCEL) and the options dialog "Cancel"
// (IDCANCEL), which change nothing.  What they would show is kept here (the
// caption, the player line, the stored choices) so a launcher can be built
// on them.

#include <cstdint>
#include <string>

#include "platform/dialog.h"

class KrGameApp;

class KrLauncherDialog {
public:
    virtual ~KrLauncherDialog() = default;
    // Runs the dialog; its end code (platform::IDOK, platform::IDCANCEL, 0 for "Play Now!").
    virtual int Run() = 0;
    // The dialog template's number.
    virtual int TemplateId() const = 0;
};

// The start dialog (template 302).
class CStartDlg : public KrLauncherDialog {
public:
    explicit CStartDlg(KrGameApp& app);
    int Run() override;
    int TemplateId() const override { return 302; }

    // title + " (Version: " + file version + ")".
    std::string Caption() const;
    // "Current Player: " + the launcher player file's [Params] "Name".  The
    // file is named by the application key's "CurrentPlayerFile" ("Default
    // Player.plr" when absent) in the data folder; when it holds no name,
    // "Default Player" is written into it as the name.
    std::string PlayerLine();
    static constexpr const char* kDefaultPlayerName = "Default Player";
    // "AutoEnable3D" of the application key (1, and stored, when absent).
    std::int32_t AutoEnable3D() const { return autoEnable3D_; }

private:
    KrGameApp& app_;
    std::int32_t autoEnable3D_ = 1;
};

// The options dialog (template 303).
class CBasicOptionsDlg : public KrLauncherDialog {
public:
    CBasicOptionsDlg(KrGameApp& app, platform::HWND parent);
    int Run() override;
    int TemplateId() const override { return 303; }

    // The values the dialog starts from.
    bool windowed = false;
    std::int32_t autoEnable3D = 1;
    bool musicEnabled = true;
    bool soundEnabled = true;
    std::int32_t musicVolume = 70;
    std::int32_t soundVolume = 100;

private:
    KrGameApp& app_;
    platform::HWND parent_;
};
