#pragma once
// KrSoundEnabledApp: the application's sound side.  It lists the audio
// drivers, opens the sound device on the main window, keeps the volume
// groups, loads and saves the sound settings in the application's registry
// key, reports the drivers in the fatal report's diagnostics, and silences
// or releases everything at close.
//
// Registry values under the application key, for each group N in order:
//   "Enable" + N   DWORD, bit 0 = enabled   (written as 1 when absent)
//   N + "Volume"   DWORD 0..100             (written as the group's default
//                                            when absent)
// A stored volume outside 0..100 gives the group its default volume.

#include <string>
#include <vector>

#include "foundation/app/kr_win_app.h"

class KrWaveGroup;

class KrSoundEnabledApp : public KrWinApp {
public:
    explicit KrSoundEnabledApp(const char* title);
    ~KrSoundEnabledApp() override;

    // The sound part of the application, or null.
    static KrSoundEnabledApp* Instance();

    // Lists the drivers and opens the sound device; 1 also without a device
    // (the game then runs silent).
    int InitKrApp() override;
    // Deletes every group's sounds, turns the MIDI player off and releases the
    // device once no sound handle remains.
    virtual void Shutdown();
    void ShutdownKrApp() override { Shutdown(); }
    // The driver lines, then the base lines.
    void AppendDiagnostics(std::string& text) override;
    // A relative name goes under GetRootDir() + "Sounds\"; others stay.
    virtual KrString ResolveSoundPath(const char* name);
    // False: the group settings are the ones in use.
    virtual bool UseSimpleSoundSettings() { return false; }

    // The two steps of InitKrApp, for applications that replace it.  The
    // second answers whether a device exists; without one it says once in
    // the debug log that the game runs silent.
    void EnumerateAudioDrivers();
    bool CreateSoundDeviceOnMainWindow();

    void LoadSoundSettings();
    void SaveSoundSettings();
    void SetMusicEnabled(bool enabled);
    void SetSoundEnabled(bool enabled);
    void SetMusicVolume(int percent);
    void SetSoundVolume(int percent);
    // Stops every group, turns sound off for good and stops the MIDI player.
    void SilenceAll();

    void AddGroup(KrWaveGroup* group) { groups.push_back(group); }
    void RemoveGroup(KrWaveGroup* group);
    const std::vector<KrWaveGroup*>& Groups() const { return groups; }
    const std::vector<std::string>& AudioDrivers() const { return audioDrivers; }

protected:
    std::vector<KrWaveGroup*> groups;  // not owned, in creation order
    std::vector<std::string> audioDrivers;

private:
    KrWaveGroup* FirstGroup(const char* name) const;
    bool silenceReported_ = false;
    void LoadSimpleSettings();
    void SaveSimpleSettings();
};
