/*
 * Translates ad formats, events and view positions into their trace names, and format names back
 * into formats. Formats are looked up in `kAdFormats`, while events and positions have their own
 * switches.
 */
#include "platform/AdSdk.h"

#include <array>
#include <string_view>

namespace engine {

// The fallback row is static, so the returned reference stays valid. Its `format` still says
// Interstitial; only the name marks it as unknown.
const AdFormatRow& rowOf(AdFormat format) {
    // A value no row has (an out-of-range cast) reads as a row of no format at all.
    static constexpr AdFormatRow unknown{AdFormat::Interstitial, "unknown"};
    return size_t(format) < kAdFormatCount ? kAdFormats[size_t(format)] : unknown;
}

const char* toString(AdFormat format) {
    return rowOf(format).name;
}

const char* toString(AdEvent event) {
    // Without a default case, compilers can warn when a new enumerator is not handled; a value
    // outside the list falls through to "unknown".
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

// The match is exact and case-sensitive, and `out` keeps its old value when no row matches.
bool parseAdFormat(std::string_view text, AdFormat& out) {
    for (const AdFormatRow& row : kAdFormats) {
        if (text == row.name) {
            out = row.format;
            return true;
        }
    }
    return false;
}

}  // namespace engine
