/*
 * Declares the scene behaviour behind the game's ads. Awake publishes the object through the
 * static Instance, and the SDK start-up code then calls the Initialize functions and Onappaopen on
 * it. Those connect the private subscribe helper to the event handlers, which share the two retry
 * counters and the Skip flag between calls.
 */
#pragma once
#include <string>

#include "ads/Ids.h"
#include "platform/AdSdk.h"
#include "platform/Behaviour.h"

/// The one ad service of a run: show and hide operations for every placement, and the
/// loading, reloading and retry back-off of the interstitial and the rewarded ad.
class AdManager : public engine::Behaviour {
    PILLION_BEHAVIOUR(AdManager)
public:
    // Set by awake, so it must not be used before the service object has woken.
    static engine::StaticRef<AdManager> Instance;

    // The leading colons are needed because the member has the same name as its type.
    engine::Ref<::Ids> Ids;
    // True means that the current rewarded ad has not earned its reward. The reward event clears
    // it and the hidden event restores it.
    bool Skip = true;
    // Load failures in a row, back to 0 on a successful load. The rewarded ad has its own counter,
    // so trouble with one format does not slow the other.
    int Intertial_retryAttempt = 0;
    int Rewarded_retryAttempt = 0;

    void awake() override;
    void onApplicationPause(bool paused) override;
    void reflect(engine::Reflector& r) override;

    // Placements.
    void ShowIntertitialAd();
    void ShowRewardedAd();
    void ShowBannerAd();
    void HideBannerAd();
    void ShowMRECAd();
    void HideMRECAd();
    // Serves the app-open format, although the name does not say so, and is also called on each
    // return from a pause.
    void ShowAdIfReady();
    void OnAppOpenDismissedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);

    // Start-up of each format, once the SDK reports it has started.
    void InitializeInterstitialAds();
    void InitializeBannerAds();
    void InitializeRewardedAds();
    void InitializeMRecAds();
    void Onappaopen();
    void LoadInterstitial();
    void LoadRewardedAd();

    // SDK event handlers.
    using Args = engine::AdEventArgs;
    void OnInterstitialLoadedEvent(const std::string&, const Args&);
    void OnInterstitialLoadFailedEvent(const std::string&, const Args&);
    // Subscribed but empty: display and click change none of the state kept here.
    void OnInterstitialDisplayedEvent(const std::string&, const Args&) {}
    void OnInterstitialClickedEvent(const std::string&, const Args&) {}
    void OnInterstitialHiddenEvent(const std::string&, const Args&);
    void OnInterstitialAdFailedToDisplayEvent(const std::string&, const Args&);
    void OnRewardedAdLoadedEvent(const std::string&, const Args&);
    void OnRewardedAdLoadFailedEvent(const std::string&, const Args&);
    void OnRewardedAdDisplayedEvent(const std::string&, const Args&) {}
    void OnRewardedAdClickedEvent(const std::string&, const Args&) {}
    void OnRewardedAdRevenuePaidEvent(const std::string&, const Args&) {}
    void OnRewardedAdHiddenEvent(const std::string&, const Args&);
    void OnRewardedAdFailedToDisplayEvent(const std::string&, const Args&);
    void OnRewardedAdReceivedRewardEvent(const std::string&, const Args&);
    // The banner and MREC handlers are empty, as these formats have no reload or retry logic in
    // this class. They are still subscribed, so a body added here takes effect at once.
    void OnBannerAdLoadedEvent(const std::string&, const Args&) {}
    void OnBannerAdLoadFailedEvent(const std::string&, const Args&) {}
    void OnBannerAdClickedEvent(const std::string&, const Args&) {}
    void OnBannerAdRevenuePaidEvent(const std::string&, const Args&) {}
    void OnBannerAdExpandedEvent(const std::string&, const Args&) {}
    void OnBannerAdCollapsedEvent(const std::string&, const Args&) {}
    void OnMRecAdLoadedEvent(const std::string&, const Args&) {}
    void OnMRecAdLoadFailedEvent(const std::string&, const Args&) {}
    void OnMRecAdClickedEvent(const std::string&, const Args&) {}
    void OnMRecAdRevenuePaidEvent(const std::string&, const Args&) {}
    void OnMRecAdExpandedEvent(const std::string&, const Args&) {}
    void OnMRecAdCollapsedEvent(const std::string&, const Args&) {}

private:
    using Handler = void (AdManager::*)(const std::string&, const Args&);
    // Handler must have the two-parameter event signature; a function with another one needs its
    // own lambda, as in Onappaopen.
    void subscribe(engine::AdFormat format, engine::AdEvent event, Handler handler);
    /// Seconds before the next load after the n-th failure in a row: 2^min(n, 6).
    static double retryDelay(int attempt);
};
