#include "ui/TextFit.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#ifdef PILLION_HAS_STB_TRUETYPE
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#endif

namespace ui {

bool Font::load(const std::string& path) {
#ifdef PILLION_HAS_STB_TRUETYPE
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() ||
        !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        return false;
    // The scale the client's atlas is baked with: pixel height from ascent to descent.
    float scale = stbtt_ScaleForPixelHeight(&info, 1);
    for (int c = 32; c < 128; ++c) {
        int adv = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, c, &adv, &bearing);
        advance_[size_t(c - 32)] = float(adv) * scale;
    }
    loaded_ = true;
    return true;
#else
    (void)path;
    return false;
#endif
}

float Font::advance(char c, float px) const {
    if (c < 32 || c >= 127) return 0;
    return (loaded_ ? advance_[size_t(c - 32)] : 0.62f) * px;
}

float Font::width(std::string_view text, float px) const {
    float w = 0;
    for (char c : text) w += advance(c, px);
    return w;
}

namespace {

/// Breaks `text` into lines no wider than `w` at `px`; false when more lines are needed
/// than fit in `h` (or a single word is wider than the box).
bool wrap(const Font& font, std::string_view text, float w, float h, float px, FittedText& out) {
    out.px = px;
    out.lines = 0;
    int maxLines = std::min<int>(FittedText::kMaxLines, int(h / Font::lineHeight(px) + 0.01f));
    maxLines = std::max(maxLines, px <= h ? 1 : 0);
    if (maxLines == 0) return false;
    size_t lineStart = 0, i = 0;
    bool ok = true;
    while (lineStart <= text.size()) {
        // Take words while they fit.
        size_t end = lineStart, best = std::string_view::npos;
        for (i = lineStart;; ++i) {
            bool boundary = i == text.size() || text[i] == ' ' || text[i] == '\n';
            if (boundary) {
                if (font.width(text.substr(lineStart, i - lineStart), px) <= w)
                    best = i;
                else
                    break;
                if (i == text.size() || text[i] == '\n') break;
            }
        }
        if (best == std::string_view::npos) {
            // One word wider than the box: it overflows on a line of its own.
            ok = false;
            best = text.find_first_of(" \n", lineStart);
            if (best == std::string_view::npos) best = text.size();
        }
        end = best;
        if (out.lines == maxLines) return false;
        out.start[out.lines] = uint16_t(lineStart);
        out.length[out.lines] = uint16_t(end - lineStart);
        ++out.lines;
        if (end >= text.size()) break;
        lineStart = end + 1;
    }
    return ok;
}

}  // namespace

FittedText fitText(const Font& font, std::string_view text, float w, float h, float px) {
    FittedText out;
    if (text.size() > 60000) text = text.substr(0, 60000);
    float smallest = std::max(9.0f, px * 0.5f);
    for (float size = px;; size = std::max(smallest, size * 0.92f)) {
        if (wrap(font, text, w, h, size, out)) return out;
        if (size <= smallest) break;
    }
    out.fits = text.empty();
    return out;
}

}  // namespace ui
