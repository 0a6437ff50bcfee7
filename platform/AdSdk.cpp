/*
 * Gives each ad enum its trace word and reads a format back by comparing with those same words, so
 * both directions share one spelling.
 */
#include "platform/AdSdk.h"

#include <array>
#include <string_view>

namespace engine {

namespace {

// parseAdFormat tries only these entries; a format added to the enum but not here would print yet
// never parse.
constexpr std::array<AdFormat, 5> kAllFormats{AdFormat::Interstitial, AdFormat::Rewarded,
                                              AdFormat::AppOpen, AdFormat::Banner, AdFormat::Mrec};

}  // namespace

const char* toString(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::AppOpen:
            return "appopen";
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Mrec:
            return "mrec";
    }
    // The switch has no default, which lets compilers warn of an unhandled enumerator; only a
    // value outside the enum gets here.
    return "unknown";
}

const char* toString(AdEvent event) {
    switch (event) {
        case AdEvent::Loaded:
            return "loaded";
        case AdEvent::LoadFailed:
            return "loadfailed";
        case AdEvent::Displayed:
            return "displayed";
        case AdEvent::Clicked:
            return "clicked";
        case AdEvent::Hidden:
            return "hidden";
        case AdEvent::DisplayFailed:
            return "displayfailed";
        case AdEvent::Reward:
            return "reward";
        case AdEvent::RevenuePaid:
            return "revenuepaid";
        case AdEvent::Expanded:
            return "expanded";
        case AdEvent::Collapsed:
            return "collapsed";
    }
    return "unknown";
}

const char* toString(AdViewPosition position) {
    switch (position) {
        case AdViewPosition::TopRight:
            return "top-right";
        case AdViewPosition::BottomLeft:
            return "bottom-left";
    }
    return "unknown";
}

// Matches exactly, case included: "mrec" gives Mrec, while "MREC" or empty text returns false and
// leaves out as it was.
bool parseAdFormat(std::string_view text, AdFormat& out) {
    for (AdFormat format : kAllFormats) {
        if (text == toString(format)) {
            out = format;
            return true;
        }
    }
    return false;
}

}  // namespace engine
