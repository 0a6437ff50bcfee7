#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

/// Glyph advances of the UI font, read with the same rasteriser the client draws with, so
/// what the layout says fits is what the screen shows. Without the font file it falls back
/// to a wide estimate (every glyph 0.62 em), which errs on the side of "does not fit".
class Font {
public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    /// The metrics of the font at `path`; false (the estimate stays) when it cannot be read.
    bool load(const std::string& path = kDefaultPath);
    bool loaded() const { return loaded_; }
    /// Advance of a character at a pixel height (the font's ascent-to-descent height).
    float advance(char c, float px) const;
    float width(std::string_view text, float px) const;
    /// A line's height for a font size, spacing included.
    static float lineHeight(float px) { return px * 1.2f; }

private:
    std::array<float, 96> advance_{};  // per printable ASCII character, at 1 px
    bool loaded_ = false;
};

/// A text laid out in its box: the size it is drawn at and where its lines break.
struct FittedText {
    static constexpr int kMaxLines = 6;
    float px = 0;
    uint8_t lines = 0;
    /// Line i spans [start[i], start[i] + length[i]) of the text.
    std::array<uint16_t, kMaxLines> start{};
    std::array<uint16_t, kMaxLines> length{};
    /// False when even the smallest allowed size wrapped on word breaks overflows the box.
    bool fits = true;
};

/// Fits `text` into a `w` x `h` pixel box: at `px` if it fits on its lines, else wrapped on
/// spaces, else shrunk step by step down to half (never below 9 px). Explicit newlines break.
FittedText fitText(const Font& font, std::string_view text, float w, float h, float px);

}  // namespace ui
