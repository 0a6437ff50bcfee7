/*
 * Runs the load and show cycle of the ads and turns SDK events into the next load. Initilize calls
 * the Initialize methods and Onappaopen once the SDK reports that it is ready; a second call would
 * subscribe the handlers again. Interstitial and rewarded ads start with a load; after that a
 * closed or undisplayable ad is replaced at once, while a failed load is tried again after a
 * growing delay. Banner and MREC ads are views, created once and then shown or hidden. App-open
 * ads follow the app's return from the background.
 */
#include "ads/AdManager.h"

#include <algorithm>
#include <cmath>

#include "platform/Handles.h"
#include "progress/Gamemanager.h"

using engine::AdEvent;
using engine::AdFormat;

engine::StaticRef<AdManager> AdManager::Instance{"AdManager.Instance"};

void AdManager::awake() {
    // The object that woke last is the one other code reaches through Instance. It has to outlive
    // scene changes, because the retry counters and the subscribed handlers belong to it.
    Instance = *this;
    gameObject().dontDestroyOnLoad();
}

void AdManager::onApplicationPause(bool paused) {
    if (!paused) ShowAdIfReady();
}

void AdManager::ShowIntertitialAd() {
    auto& sdk = runtime().ads();
    const std::string& unit = Ids->Intertial_adUnitId;
    // When no ad is ready the call does nothing and requests no load: after
    // InitializeInterstitialAds the event handlers keep the loads and delayed retries going.
    if (sdk.isReady(AdFormat::Interstitial, unit)) sdk.show(AdFormat::Interstitial, unit);
}

void AdManager::ShowRewardedAd() {
    auto& sdk = runtime().ads();
    const std::string& unit = Ids->Rewarded_adUnitId;
    if (sdk.isReady(AdFormat::Rewarded, unit)) sdk.show(AdFormat::Rewarded, unit);
}

void AdManager::ShowBannerAd() {
    runtime().ads().showView(AdFormat::Banner, Ids->Banner_adUnitId);
}
void AdManager::HideBannerAd() {
    runtime().ads().hideView(AdFormat::Banner, Ids->Banner_adUnitId);
}
void AdManager::ShowMRECAd() {
    runtime().ads().showView(AdFormat::Mrec, Ids->Mrec_adUnitId);
}
void AdManager::HideMRECAd() {
    runtime().ads().hideView(AdFormat::Mrec, Ids->Mrec_adUnitId);
}

void AdManager::ShowAdIfReady() {
    auto& sdk = runtime().ads();
    const std::string& unit = Ids->AppOpen_adUnitId;
    // Onappaopen only subscribes and loads nothing, so a first return to the app that finds no ad
    // requests one here, and a later return shows it if it has arrived by then.
    if (sdk.isReady(AdFormat::AppOpen, unit))
        sdk.show(AdFormat::AppOpen, unit);
    else
        sdk.load(AdFormat::AppOpen, unit);
}

void AdManager::OnAppOpenDismissedEvent(const std::string&, const engine::AdInfo&) {
    runtime().ads().load(AdFormat::AppOpen, Ids->AppOpen_adUnitId);
}

// Adapts a member function to the callback form the SDK takes, tying one handler to one pair of
// format and event.
void AdManager::subscribe(AdFormat format, AdEvent event, Handler handler) {
    // The handler reaches the service through a handle, so a removed service is never called.
    engine::Ref<AdManager> self(*this);
    // The callback runs after this call has returned, so it holds copies of the handle and the
    // member pointer, not references to them.
    runtime().ads().subscribe(format, event,
                              [self, handler](const std::string& unit, const Args& args) {
                                  if (AdManager* m = self.get()) (m->*handler)(unit, args);
                              });
}

void AdManager::InitializeInterstitialAds() {
    subscribe(AdFormat::Interstitial, AdEvent::Loaded, &AdManager::OnInterstitialLoadedEvent);
    subscribe(AdFormat::Interstitial, AdEvent::LoadFailed,
              &AdManager::OnInterstitialLoadFailedEvent);
    subscribe(AdFormat::Interstitial, AdEvent::Displayed, &AdManager::OnInterstitialDisplayedEvent);
    subscribe(AdFormat::Interstitial, AdEvent::Clicked, &AdManager::OnInterstitialClickedEvent);
    subscribe(AdFormat::Interstitial, AdEvent::Hidden, &AdManager::OnInterstitialHiddenEvent);
    subscribe(AdFormat::Interstitial, AdEvent::DisplayFailed,
              &AdManager::OnInterstitialAdFailedToDisplayEvent);
    // The load comes last so that its Loaded or LoadFailed event finds the handlers in place.
    LoadInterstitial();
}

void AdManager::InitializeBannerAds() {
    // The corner comes from the format's row. ShowBannerAd and HideBannerAd later address this
    // view by the same unit id.
    runtime().ads().createView(AdFormat::Banner, Ids->Banner_adUnitId,
                               engine::rowOf(AdFormat::Banner).corner);
    subscribe(AdFormat::Banner, AdEvent::Loaded, &AdManager::OnBannerAdLoadedEvent);
    subscribe(AdFormat::Banner, AdEvent::LoadFailed, &AdManager::OnBannerAdLoadFailedEvent);
    subscribe(AdFormat::Banner, AdEvent::Clicked, &AdManager::OnBannerAdClickedEvent);
    subscribe(AdFormat::Banner, AdEvent::RevenuePaid, &AdManager::OnBannerAdRevenuePaidEvent);
    subscribe(AdFormat::Banner, AdEvent::Expanded, &AdManager::OnBannerAdExpandedEvent);
    subscribe(AdFormat::Banner, AdEvent::Collapsed, &AdManager::OnBannerAdCollapsedEvent);
}

void AdManager::InitializeRewardedAds() {
    subscribe(AdFormat::Rewarded, AdEvent::Loaded, &AdManager::OnRewardedAdLoadedEvent);
    subscribe(AdFormat::Rewarded, AdEvent::LoadFailed, &AdManager::OnRewardedAdLoadFailedEvent);
    subscribe(AdFormat::Rewarded, AdEvent::Displayed, &AdManager::OnRewardedAdDisplayedEvent);
    subscribe(AdFormat::Rewarded, AdEvent::Clicked, &AdManager::OnRewardedAdClickedEvent);
    subscribe(AdFormat::Rewarded, AdEvent::RevenuePaid, &AdManager::OnRewardedAdRevenuePaidEvent);
    subscribe(AdFormat::Rewarded, AdEvent::Hidden, &AdManager::OnRewardedAdHiddenEvent);
    subscribe(AdFormat::Rewarded, AdEvent::DisplayFailed,
              &AdManager::OnRewardedAdFailedToDisplayEvent);
    subscribe(AdFormat::Rewarded, AdEvent::Reward, &AdManager::OnRewardedAdReceivedRewardEvent);
    LoadRewardedAd();
}

void AdManager::InitializeMRecAds() {
    runtime().ads().createView(AdFormat::Mrec, Ids->Mrec_adUnitId,
                               engine::rowOf(AdFormat::Mrec).corner);
    subscribe(AdFormat::Mrec, AdEvent::Loaded, &AdManager::OnMRecAdLoadedEvent);
    subscribe(AdFormat::Mrec, AdEvent::LoadFailed, &AdManager::OnMRecAdLoadFailedEvent);
    subscribe(AdFormat::Mrec, AdEvent::Clicked, &AdManager::OnMRecAdClickedEvent);
    subscribe(AdFormat::Mrec, AdEvent::RevenuePaid, &AdManager::OnMRecAdRevenuePaidEvent);
    subscribe(AdFormat::Mrec, AdEvent::Expanded, &AdManager::OnMRecAdExpandedEvent);
    subscribe(AdFormat::Mrec, AdEvent::Collapsed, &AdManager::OnMRecAdCollapsedEvent);
}

void AdManager::Onappaopen() {
    engine::Ref<AdManager> self(*this);
    // Subscribes directly because OnAppOpenDismissedEvent takes the ad info alone, not the whole
    // Args that a Handler receives.
    runtime().ads().subscribe(AdFormat::AppOpen, AdEvent::Hidden,
                              [self](const std::string& unit, const Args& args) {
                                  if (AdManager* m = self.get())
                                      m->OnAppOpenDismissedEvent(unit, args.info);
                              });
}

void AdManager::LoadInterstitial() {
    runtime().ads().load(AdFormat::Interstitial, Ids->Intertial_adUnitId);
}

void AdManager::LoadRewardedAd() {
    runtime().ads().load(AdFormat::Rewarded, Ids->Rewarded_adUnitId);
}

// Doubles the wait with each failure up to the sixth: failures 1, 2 and 3 in a row give 2, 4 and
// 8, and the sixth and later ones give 64.
double AdManager::retryDelay(int attempt) {
    return std::pow(2.0, std::min(attempt, 6));
}

void AdManager::OnInterstitialLoadedEvent(const std::string&, const Args&) {
    // A success ends the run of failures, so the next failure starts again at the shortest delay.
    Intertial_retryAttempt = 0;
}

void AdManager::OnInterstitialLoadFailedEvent(const std::string&, const Args&) {
    // Counting before computing the delay makes the first failure wait 2, not 1. The name given to
    // invoke is also the one registered in reflect, so keep the two spellings the same.
    Intertial_retryAttempt = plusOne(Intertial_retryAttempt);
    invoke("LoadInterstitial", retryDelay(Intertial_retryAttempt));
}

void AdManager::OnInterstitialHiddenEvent(const std::string&, const Args&) {
    LoadInterstitial();
}

void AdManager::OnInterstitialAdFailedToDisplayEvent(const std::string&, const Args&) {
    // Replaces the ad without a delay and leaves the retry counter alone, since that counts failed
    // loads only.
    LoadInterstitial();
}

void AdManager::OnRewardedAdLoadedEvent(const std::string&, const Args&) {
    Rewarded_retryAttempt = 0;
}

void AdManager::OnRewardedAdLoadFailedEvent(const std::string&, const Args&) {
    Rewarded_retryAttempt = plusOne(Rewarded_retryAttempt);
    invoke("LoadRewardedAd", retryDelay(Rewarded_retryAttempt));
}

void AdManager::OnRewardedAdHiddenEvent(const std::string&, const Args&) {
    // Skip tells whether the ad closed without its reward. A reward event before the close clears
    // it, so this logs Closed and sets it back to true; if the next ad then closes with no reward
    // event, it logs Skipped.
    if (Skip) {
        log("Ad has been Skipped");
    } else {
        log("Ad has been Closed");
        Skip = true;
    }
    LoadRewardedAd();
}

void AdManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const Args&) {
    LoadRewardedAd();
}

void AdManager::OnRewardedAdReceivedRewardEvent(const std::string&, const Args&) {
    log("Used Gets a Reward");
    Skip = false;
}

void AdManager::reflect(engine::Reflector& r) {
    r.field("Ids", Ids);
    r.field("Skip", Skip);
    r.field("Instance", Instance);
    r.field("Intertial_retryAttempt", Intertial_retryAttempt);
    r.field("Rewarded_retryAttempt", Rewarded_retryAttempt);
    r.op("ShowIntertitialAd", &AdManager::ShowIntertitialAd);
    r.op("ShowRewardedAd", &AdManager::ShowRewardedAd);
    r.op("ShowBannerAd", &AdManager::ShowBannerAd);
    r.op("HideBannerAd", &AdManager::HideBannerAd);
    r.op("ShowMRECAd", &AdManager::ShowMRECAd);
    r.op("HideMRECAd", &AdManager::HideMRECAd);
    r.op("ShowAdIfReady", &AdManager::ShowAdIfReady);
    r.op("InitializeInterstitialAds", &AdManager::InitializeInterstitialAds);
    r.op("InitializeBannerAds", &AdManager::InitializeBannerAds);
    r.op("InitializeRewardedAds", &AdManager::InitializeRewardedAds);
    r.op("InitializeMRecAds", &AdManager::InitializeMRecAds);
    r.op("Onappaopen", &AdManager::Onappaopen);
    r.op("LoadInterstitial", &AdManager::LoadInterstitial);
    r.op("LoadRewardedAd", &AdManager::LoadRewardedAd);
}
