#pragma once
#include <string>

#include "platform/Behaviour.h"

/// The main menu: starts the flow into the bike selection, music on and off through the
/// volume slider, the settings panel's medium rectangle, the store and policy links, quit.
class mainmenu : public engine::Behaviour {
    PILLION_BEHAVIOUR(mainmenu)
public:
    /// The volume slider; its value-change binding carries music on and off to the volume.
    engine::Ref<engine::Slider> Slider;
    engine::GameObject loading;

    /// The links: the store's web host, the app's package identifier and the publisher's
    /// developer name on that store, and the privacy-policy page.
    std::string storeHost = "https://play.google.com";
    std::string packageId = "com.pillion.bikegame";
    std::string developerName = "Pillion Games Studio";
    std::string privacyUrl = "https://pillion.example.com/privacy-policy";

    void start() override;
    void reflect(engine::Reflector& r) override;

    void Play();
    void MusicOn();
    void MusicOFF();
    void setting();
    void settingoff();
    void RateUs();
    void MoreGames();
    void Privacy();
    void Exit();

    /// The addresses the links open.
    std::string rateUsAddress() const;
    std::string moreGamesAddress() const;

private:
    engine::Sequence play();
    void openLink(const std::string& address);
};

/// Keeps the volume slider and the global audio volume in step with "musicVolume".
class Soundsetting : public engine::Behaviour {
    PILLION_BEHAVIOUR(Soundsetting)
public:
    static constexpr const char* kVolumeKey = "musicVolume";

    engine::Ref<engine::Slider> volumeSilder;

    void start() override;
    void reflect(engine::Reflector& r) override;

    void Load();
    void ChangeVolume();

private:
    void Save();
};
