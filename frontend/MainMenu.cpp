#include "frontend/MainMenu.h"

#include "ads/AdManager.h"
#include "platform/AppServices.h"
#include "platform/Handles.h"
#include "platform/KeyValueStore.h"

// ---- mainmenu ----

void mainmenu::start() {
    AdManager::Instance->ShowBannerAd();
    AdManager::Instance->HideMRECAd();
}

void mainmenu::Play() {
    AdManager::Instance->ShowIntertitialAd();
    // The rectangle stays up through the loading wait; the bike selection hides it.
    AdManager::Instance->ShowMRECAd();
    loading.setActive(true);
    startSequence(play());
}

engine::Sequence mainmenu::play() {
    co_await engine::wait(3);
    loadSceneInBackground("PlayerSelection");
}

// The volume and the stored value follow through the slider's value-change binding.
void mainmenu::MusicOn() {
    Slider->setValue(1);
}
void mainmenu::MusicOFF() {
    Slider->setValue(0);
}

void mainmenu::setting() {
    AdManager::Instance->ShowMRECAd();
}
void mainmenu::settingoff() {
    AdManager::Instance->HideMRECAd();
}

std::string mainmenu::rateUsAddress() const {
    return storeHost + "/store/apps/details?id=" + packageId;
}

std::string mainmenu::moreGamesAddress() const {
    // The store's developer pages take the name with its spaces as plus signs.
    std::string name = developerName;
    for (char& c : name)
        if (c == ' ') c = '+';
    return storeHost + "/store/apps/developer?id=" + name;
}

void mainmenu::openLink(const std::string& address) {
    runtime().app().openUrl(address);
    AdManager::Instance->ShowAdIfReady();
}

void mainmenu::RateUs() {
    openLink(rateUsAddress());
}
void mainmenu::MoreGames() {
    openLink(moreGamesAddress());
}
void mainmenu::Privacy() {
    openLink(privacyUrl);
}
void mainmenu::Exit() {
    runtime().app().quit();
}

void mainmenu::reflect(engine::Reflector& r) {
    r.field("Slider", Slider);
    r.field("loading", loading);
    r.field("storeHost", storeHost);
    r.field("packageId", packageId);
    r.field("developerName", developerName);
    r.field("privacyUrl", privacyUrl);
    r.op("Play", &mainmenu::Play);
    r.op("MusicOn", &mainmenu::MusicOn);
    r.op("MusicOFF", &mainmenu::MusicOFF);
    r.op("setting", &mainmenu::setting);
    r.op("settingoff", &mainmenu::settingoff);
    r.op("RateUs", &mainmenu::RateUs);
    r.op("MoreGames", &mainmenu::MoreGames);
    r.op("Privacy", &mainmenu::Privacy);
    r.op("Exit", &mainmenu::Exit);
}

// ---- Soundsetting ----

void Soundsetting::start() {
    auto& store = runtime().store();
    if (!store.hasKey(kVolumeKey)) store.setFloat(kVolumeKey, 1);
    Load();
}

// Moving the slider runs its value-change binding, so a stored volume that differs from
// the slider's scene value reaches the listener through ChangeVolume.
void Soundsetting::Load() {
    volumeSilder->setValue(runtime().store().getFloat(kVolumeKey));
}

void Soundsetting::ChangeVolume() {
    runtime().setListenerVolume(volumeSilder->value());
    Save();
}

void Soundsetting::Save() {
    runtime().store().setFloat(kVolumeKey, volumeSilder->value());
}

void Soundsetting::reflect(engine::Reflector& r) {
    r.field("volumeSilder", volumeSilder);
    r.op("Load", &Soundsetting::Load);
    r.op("ChangeVolume", &Soundsetting::ChangeVolume);
}
