#include "ui/Screen.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace ui {

namespace {

// The layout is drawn up for the smallest safe area it must hold (a 844x390 dp phone less
// its margins); bigger screens grow it up to this much.
constexpr float kDesignWidth = 756;
constexpr float kDesignHeight = 369;
constexpr float kMaxGrowth = 1.5f;

template <class T>
bool number(std::string_view s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::optional<Screen> Screen::parse(std::string_view text) {
    Screen s;
    size_t at = text.find('@');
    std::string_view size = text.substr(0, at);
    if (at != std::string_view::npos) {
        // from_chars for float is not in every standard library: parse by hand.
        std::string d(text.substr(at + 1));
        char* end = nullptr;
        s.density = std::strtof(d.c_str(), &end);
        if (d.empty() || end != d.c_str() + d.size() ||
            !(s.density >= kMinDensity && s.density <= kMaxDensity))
            return std::nullopt;
    }
    size_t x = size.find('x');
    if (x == std::string_view::npos || !number(size.substr(0, x), s.width) ||
        !number(size.substr(x + 1), s.height))
        return std::nullopt;
    if (s.width < kMinWidth || s.height < kMinHeight || s.width > kMaxSide || s.height > kMaxSide)
        return std::nullopt;
    return s;
}

std::string Screen::name() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%dx%d@%g", width, height, double(density));
    return buf;
}

Screen Screen::ofWindow(int width, int height, float pixelRatio) {
    float grown = std::min(float(width) / kPhoneWidth, float(height) / kPhoneHeight);
    return {width, height, std::clamp(std::max(pixelRatio, grown), kMinDensity, kMaxDensity)};
}

Screen::Size Screen::windowFor(int usableWidth, int usableHeight) {
    constexpr int kWidth = 1280, kHeight = 720;
    const int w = std::max(1, usableWidth), h = std::max(1, usableHeight);
    if (kWidth <= w && kHeight <= h) return {kWidth, kHeight};
    Size wide = w * 9 <= h * 16 ? Size{w, w * 9 / 16} : Size{h * 16 / 9, h};
    if ((wide.width < kFloorWidth || wide.height < kFloorHeight) && w >= kFloorWidth &&
        h >= kFloorHeight)
        return {w, h};
    return wide;
}

Box Screen::safeArea() const {
    float w = float(width), h = float(height);
    if (w < 2 * h) return {0, 0, w, h};
    // Landscape long phones: a notch on either side (the phone turns both ways) and the
    // home indicator along the bottom.
    float side = 44 * density, bottom = 21 * density;
    return {side, 0, w - 2 * side, h - bottom};
}

float Screen::unit() const {
    Box safe = safeArea();
    float grow = std::min(safe.w / density / kDesignWidth, safe.h / density / kDesignHeight);
    return density * std::clamp(grow, 1.0f, kMaxGrowth);
}

Box Screen::placement(engine::AdFormat format) const {
    const engine::AdFormatRow& row = engine::rowOf(format);
    if (!row.view) return {};
    Box safe = safeArea();
    float w = row.width * density, h = row.height * density;
    switch (row.corner) {
        case engine::AdViewPosition::TopRight:
            return {safe.right() - w, safe.y, w, h};
        case engine::AdViewPosition::BottomLeft:
            return {safe.x, safe.bottom() - h, w, h};
    }
    return {};
}

std::vector<AdPlacement> adPlacements(const Screen& screen,
                                      const std::function<bool(engine::AdFormat)>& visible) {
    std::vector<AdPlacement> out;
    for (const engine::AdFormatRow& row : engine::kAdFormats)
        if (row.view)
            out.push_back(
                {row.format, screen.placement(row.format), visible && visible(row.format)});
    return out;
}

bool Screen::belowFloor() const {
    // A hair of slack: a floor-sized screen whose pixels do not divide evenly is not below.
    return float(width) / density < kFloorWidth - 0.5f ||
           float(height) / density < kFloorHeight - 0.5f;
}

Box Screen::besideAds() const {
    Box safe = safeArea(), m = mrec(), b = banner();
    float gap = 4 * density;
    float x = m.right() + gap, y = b.bottom() + gap;
    return {x, y, std::max(0.0f, safe.right() - x), std::max(0.0f, safe.bottom() - y)};
}

}  // namespace ui
