#include "ads/Initilize.h"

#include "ads/AdManager.h"
#include "platform/Handles.h"

void Initilize::start() {
    auto& sdk = runtime().ads();
    sdk.addInitializedHandler([](const engine::SdkConfiguration&) {
        // The service that is registered when the SDK reports, not when it was asked.
        AdManager::Instance->InitializeInterstitialAds();
        AdManager::Instance->InitializeBannerAds();
        AdManager::Instance->InitializeRewardedAds();
        AdManager::Instance->InitializeMRecAds();
        AdManager::Instance->Onappaopen();
    });
    sdk.setSdkKey(Ids->Ads_SDKKey);
    sdk.setUserId(Ids->Ads_UserId);
    sdk.initialize();
}
