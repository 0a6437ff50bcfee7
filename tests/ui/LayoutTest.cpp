// Every screen at the checked displays, as it starts and with each panel open: no usable
// control or text under an ad placement, no control on another, open panels drawn above and
// taking the touches, every text inside its box; below the smallest screen, a cover.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Layout.h"
#include "scenes/Scenes.h"
#include "ui/Layout.h"

namespace {

using app::LayoutLine;
using app::LayoutState;

// Checks laid-out screens for faults a player would notice, and checks the checker as well. The
// parameterised test lays out each scene at each checked display, passes every resulting state to
// faults(), and reports each returned line under the label built here from scene, screen and open
// panels. Fixture tests then feed faults() a state with known errors, and pin down the printed
// JSON and the parsing of screen sizes. States list their lines in drawing order, bottom first,
// which the overlap rules depend on.
std::string where(const LayoutState& s) {
    std::string open;
    for (const std::string& p : s.open) open += (open.empty() ? "" : ",") + p;
    return s.scene + " at " + s.screen.name() + " (open: " + (open.empty() ? "none" : open) + ")";
}

// The slash keeps siblings with a shared prefix apart: "/Canvas/Panel2" is not part of
// "/Canvas/Panel", but "/Canvas/Panel/Close" is.
bool partOf(const std::string& path, const std::string& ancestor) {
    return path == ancestor || path.rfind(ancestor + "/", 0) == 0;
}

/// Every fault of one state, one line each, naming the objects.
std::vector<std::string> faults(const LayoutState& s) {
    std::vector<std::string> out;
    const ui::Box screen{0, 0, float(s.screen.width), float(s.screen.height)};
    const ui::Box safe = s.screen.safeArea();
    std::vector<ui::Box> ads;
    for (const LayoutLine& l : s.lines)
        if (l.kind == "ad") ads.push_back(l.rect);
    // A panel may bring the medium rectangle with it whichever way it was opened: controls
    // on an open panel keep clear of its place too.
    if (!s.open.empty() && !s.lines.empty()) {
        bool listed = false;
        for (const LayoutLine& l : s.lines) listed |= l.path == "mrec";
        if (!listed) ads.push_back(s.screen.mrec());
    }
    std::string top = s.open.empty() ? "" : s.open.back();
    int topIndex = -1;
    for (size_t i = 0; i < s.lines.size(); ++i)
        if (s.lines[i].path == top) topIndex = int(i);

    bool covered = false;
    for (const LayoutLine& l : s.lines) covered |= l.kind == "cover";
    if (covered != s.screen.belowFloor())
        out.push_back(covered ? "a cover on a screen the game fits" : "no cover below the floor");
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const LayoutLine& a = s.lines[i];
        if (a.kind == "ad" || a.kind == "cover") continue;
        if (covered) {
            if (a.touch && !a.blocked) out.push_back(a.path + " takes touches under the cover");
            continue;
        }
        if (a.text && !a.blocked)
            for (const ui::Box& ad : ads)
                if (a.rect.overlaps(ad)) out.push_back(a.path + ": its text lies under an ad");
        if (!a.rect.inside(screen, 1)) out.push_back(a.path + " lies off the screen");
        if (!a.fits) out.push_back(a.path + ": its text does not fit its box");
        if (a.touch != (a.kind == "button" || a.kind == "slider" || a.kind == "control") && a.touch)
            out.push_back(a.path + " takes touches but is a " + a.kind);
        if (!top.empty() && a.blocked == partOf(a.path, top))
            out.push_back(a.path +
                          (a.blocked ? " is blocked inside " : " is not blocked outside ") + top);
        if (!top.empty() && !partOf(a.path, top) && int(i) > topIndex &&
            a.rect.overlaps(s.lines[size_t(topIndex)].rect))
            out.push_back(a.path + " is drawn over the open panel " + top);
        // A word (a hint, a warning, a caption) never covers a control a player must see to
        // use (an area that only takes touches shows nothing to cover).
        if (a.text && !a.blocked && a.kind == "label")
            for (const LayoutLine& b : s.lines) {
                bool area = b.path.size() >= 4 && b.path.compare(b.path.size() - 4, 4, "Area") == 0;
                if (!b.touch || b.blocked || area || partOf(a.path, b.path) ||
                    partOf(b.path, a.path))
                    continue;
                if (a.rect.overlaps(b.rect)) out.push_back(a.path + " covers " + b.path);
            }
        if (!a.touch || a.blocked) continue;
        if (!a.rect.inside(safe, 1)) out.push_back(a.path + " lies outside the safe area");
        if (!top.empty() && !a.rect.inside(s.lines[size_t(topIndex)].rect, 1))
            out.push_back(a.path + " sticks out of its open panel " + top);
        for (const ui::Box& ad : ads)
            if (a.rect.overlaps(ad)) out.push_back(a.path + " lies under an ad placement");
        for (size_t j = i + 1; j < s.lines.size(); ++j) {
            const LayoutLine& b = s.lines[j];
            if (!b.touch || b.blocked || partOf(a.path, b.path) || partOf(b.path, a.path)) continue;
            if (a.rect.overlaps(b.rect)) out.push_back(a.path + " overlaps " + b.path);
        }
    }
    return out;
}

class EveryScreen : public testing::TestWithParam<std::string> {};

// The parameter is a scene name, so a failing scene shows up as its own test.
TEST_P(EveryScreen, LaysOutCleanlyAtEveryCheckedSize) {
    for (const ui::Screen& screen : ui::kCheckedScreens) {
        std::string error;
        std::vector<LayoutState> states = app::layoutScene(GetParam(), screen, true, &error);
        ASSERT_FALSE(states.empty()) << error;
        for (const LayoutState& s : states) {
            // A state without lines would pass faults() with nothing checked.
            EXPECT_FALSE(s.lines.empty()) << where(s);
            // ADD_FAILURE does not stop the test, so one run lists the faults of all states and
            // sizes.
            for (const std::string& f : faults(s)) ADD_FAILURE() << where(s) << ": " << f;
        }
    }
}

// The scene name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Layout, EveryScreen, testing::ValuesIn(app::layoutSceneNames()),
                         [](const auto& info) { return info.param; });

// The checker itself: a state with the faults it must find.
TEST(LayoutCheck, FindsOverlapsAdsBlockingAndOverflow) {
    LayoutState s;
    s.scene = "Fixture";
    s.screen = {844, 390, 1};
    s.lines = {{"/Canvas/A", "button", {100, 100, 50, 50}, true, false, true},
               {"/Canvas/A/Text", "label", {100, 100, 50, 50}, false, false, false},
               {"/Canvas/B", "button", {120, 120, 50, 50}, true, false, true},
               {"/Canvas/C", "slider", {700, 10, 60, 20}, true, false, true},
               {"/Canvas/Title", "label", {500, 8, 200, 40}, false, false, true, true},
               {"/Canvas/Empty", "label", {500, 8, 200, 40}, false, false, true, false},
               {"banner", "ad", s.screen.banner(), false, false, true}};
    std::vector<std::string> found = faults(s);
    auto has = [&](const std::string& text) {
        for (const std::string& f : found)
            if (f == text) return true;
        return false;
    };
    EXPECT_TRUE(has("/Canvas/A overlaps /Canvas/B"));
    EXPECT_TRUE(has("/Canvas/A/Text: its text does not fit its box"));
    EXPECT_TRUE(has("/Canvas/C lies under an ad placement"));
    EXPECT_TRUE(has("/Canvas/Title: its text lies under an ad"));
    EXPECT_EQ(found.size(), 4u);

    // Open a panel: what lies outside must be blocked, and the panel drawn last.
    s.open = {"/Canvas/Panel"};
    s.lines.insert(s.lines.begin(),
                   {"/Canvas/Panel", "panel", {80, 80, 300, 200}, false, false, true});
    found = faults(s);
    EXPECT_TRUE(has("/Canvas/A is not blocked outside /Canvas/Panel"));
    EXPECT_TRUE(has("/Canvas/B is drawn over the open panel /Canvas/Panel"));

    // A hint of the riding HUD over a control; one over the touch-only area beside it, or
    // clear of the control, is no fault.
    LayoutState hud;
    hud.scene = "Fixture";
    hud.screen = {844, 390, 1};
    hud.lines = {{"/Canvas/PlayerUI/Brake", "control", {600, 269, 92, 92}, true, false, true},
                 {"/Canvas/PlayerUI/SwipeArea", "control", {300, 100, 200, 200}, true, false, true},
                 {"/Canvas/PlayerUI/Hint", "label", {400, 250, 250, 30}, false, false, true, true},
                 {"/Canvas/PlayerUI/Clear", "label", {300, 10, 100, 30}, false, false, true, true}};
    found = faults(hud);
    EXPECT_TRUE(has("/Canvas/PlayerUI/Hint covers /Canvas/PlayerUI/Brake"));
    EXPECT_EQ(found.size(), 1u);
}

// Below the smallest screen the game is laid out for (568x320 dp, whatever the density) a
// cover hides every screen and nothing under it takes a touch; at the floor itself there is
// none, and every control on the bare medium-rectangle column stays clear of the ads.
TEST(LayoutCheck, BelowTheFloorACoverTakesEveryTouch) {
    struct Case {
        ui::Screen screen;
        bool covered;
    };
    const Case cases[] = {{{567, 320, 1}, true},
                          {{1136, 638, 2}, true},
                          {{480, 800, 1}, true},
                          {{568, 320, 1}, false},
                          {{1136, 640, 2}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.screen.belowFloor(), c.covered) << c.screen.name();
        std::string error;
        std::vector<LayoutState> states = app::layoutScene("GamePlay", c.screen, false, &error);
        ASSERT_EQ(states.size(), 1u) << error;
        const LayoutState& s = states[0];
        int covers = 0, free = 0;
        for (const LayoutLine& l : s.lines) {
            covers += l.kind == "cover";
            free += l.touch && !l.blocked;
        }
        EXPECT_EQ(covers, c.covered ? 1 : 0) << c.screen.name();
        EXPECT_EQ(free == 0, c.covered) << c.screen.name() << ": " << free << " free controls";
        for (const std::string& f : faults(s)) ADD_FAILURE() << where(s) << ": " << f;
    }
    // The layout itself answers no touch under the cover.
    ui::Font font;
    ui::Layout layout(font);
    engine::World w;
    scenes::registerScenes(w.scenes());
    w.launch({}, "MainMenu");
    w.runFrame();
    layout.compute(w, {1136, 640, 2});
    const ui::Element* play = nullptr;
    for (const ui::Element& e : layout.elements())
        if (ui::pathOf(e.object) == "/Canvas/Play") play = &e;
    ASSERT_NE(play, nullptr);
    const float x = play->rect.x + play->rect.w / 2, y = play->rect.y + play->rect.h / 2;
    EXPECT_EQ(layout.topmostAt(x, y), play);
    layout.compute(w, {1000, 600, 2});
    EXPECT_TRUE(layout.covered());
    EXPECT_EQ(layout.topmostAt(x * 1000 / 1136, y * 600 / 640), nullptr);
}

// The phone's habits are toggles on the main menu's settings panel: on screen, tappable and
// clean at every checked size.
TEST(LayoutCheck, TheSettingsPanelsTogglesAtEveryCheckedSize) {
    for (const ui::Screen& screen : ui::kCheckedScreens) {
        std::string error;
        std::vector<LayoutState> states = app::layoutScene("MainMenu", screen, true, &error);
        const LayoutState* open = nullptr;
        for (const LayoutState& s : states)
            if (s.open == std::vector<std::string>{"/Canvas/SettingsPanel"}) open = &s;
        ASSERT_NE(open, nullptr) << screen.name() << ": " << error;
        const std::vector<std::string> found = faults(*open);
        for (const char* toggle : {"/Canvas/SettingsPanel/Tilt", "/Canvas/SettingsPanel/Vibration",
                                   "/Canvas/SettingsPanel/Ghosts"}) {
            const LayoutLine* line = nullptr;
            for (const LayoutLine& l : open->lines)
                if (l.path == toggle) line = &l;
            ASSERT_NE(line, nullptr) << where(*open) << ": no " << toggle;
            EXPECT_EQ(line->kind, "button") << toggle;
            EXPECT_TRUE(line->touch && !line->blocked) << where(*open) << ": " << toggle;
            for (const std::string& f : found)
                EXPECT_TRUE(f.find(toggle) == std::string::npos) << where(*open) << ": " << f;
        }
    }
}

// The end panels' REPLAY of every level scene, at every checked size: there, tappable and
// clear of every other control, text and ad.
TEST(LayoutCheck, TheEndPanelsReplayAtEveryCheckedSize) {
    for (const char* scene : {"GamePlay", "StuntMode", "RaceMode"})
        for (const char* panel : {"/Canvas/LevelComplete", "/Canvas/LevelFailed"})
            for (const ui::Screen& screen : ui::kCheckedScreens) {
                std::string error;
                std::vector<LayoutState> states = app::layoutScene(scene, screen, true, &error);
                const LayoutState* open = nullptr;
                for (const LayoutState& s : states)
                    if (s.open == std::vector<std::string>{panel}) open = &s;
                ASSERT_NE(open, nullptr) << scene << " " << panel << " " << screen.name() << error;
                const std::string replay = std::string(panel) + "/Replay";
                const LayoutLine* line = nullptr;
                for (const LayoutLine& l : open->lines)
                    if (l.path == replay) line = &l;
                ASSERT_NE(line, nullptr) << where(*open) << ": no " << replay;
                EXPECT_EQ(line->kind, "button");
                EXPECT_TRUE(line->touch && !line->blocked) << where(*open);
                for (const std::string& f : faults(*open))
                    EXPECT_TRUE(f.find(replay) == std::string::npos) << where(*open) << ": " << f;
            }
}

TEST(LayoutPrint, OneJsonObjectPerLineWithEveryField) {
    std::string error;
    std::vector<LayoutState> states = app::layoutScene("MainMenu", {2532, 1170, 3}, false, &error);
    ASSERT_EQ(states.size(), 1u) << error;
    std::ostringstream out;
    app::printLayout(states[0], out);
    std::string first = out.str().substr(0, out.str().find('\n'));
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. The canvas keeps the full screen as its rectangle, margins included.
    EXPECT_EQ(first.rfind("{\"scene\": \"MainMenu\", \"size\": [2532, 1170], \"open\": [], "
                          "\"path\": \"/Canvas\", \"kind\": \"panel\", \"rect\": [0, 0, 2532, "
                          "1170], \"touch\": false, \"blocked\": false, \"fits\": true}",
                          0),
              0u)
        << first;
    // At density 3 each side margin is 132 pixels, so the safe area ends at 2532 - 132 = 2400. The
    // banner is 320 * 3 = 960 wide and therefore starts at 1440.
    EXPECT_NE(
        out.str().find("\"path\": \"banner\", \"kind\": \"ad\", \"rect\": [1440, 0, 960, 150]"),
        std::string::npos)
        << out.str();
    EXPECT_TRUE(app::layoutScene("NoSuchScene", {}, false, &error).empty());
    EXPECT_EQ(error, "no scene named NoSuchScene");
}

TEST(ScreenParse, SizesAndDensities) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
        float density;
    };
    // Without "@" the density is 1. "10x10" is well formed but under the 160x120 minimum,
    // "-844x390" reads as a number and fails the same limit, and "@0" is under the lowest density
    // of 0.5.
    const Case cases[] = {
        {"1280x720", true, 1280, 720, 1}, {"2400x1080@2.75", true, 2400, 1080, 2.75f},
        {"844x390@3", true, 844, 390, 3}, {"844x", false, 0, 0, 0},
        {"x390", false, 0, 0, 0},         {"844x390@", false, 0, 0, 0},
        {"844x390@0", false, 0, 0, 0},    {"10x10", false, 0, 0, 0},
        {"844x390@3x", false, 0, 0, 0},   {"-844x390", false, 0, 0, 0}};
    for (const Case& c : cases) {
        auto s = ui::Screen::parse(c.text);
        // Fatal, so the fields below are read only from a screen that was parsed.
        ASSERT_EQ(s.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(s->width, c.w) << c.text;
        EXPECT_EQ(s->height, c.h) << c.text;
        EXPECT_FLOAT_EQ(s->density, c.density) << c.text;
    }
}

// A window lays out as a phone screen grown to its size: at 2532x1170 pixels the controls
// measure in dp what they measure on a 844x390 phone, so a large window shows large controls.
TEST(WindowScreen, TheDensityFollowsTheWindowsSize) {
    struct Case {
        int w, h;
        float ratio, density;
    };
    const Case cases[] = {{844, 390, 1, 1},  {2532, 1170, 1, 3}, {1280, 720, 1, 1280.0f / 844},
                          {800, 720, 1, 1},  {600, 340, 1, 1},   {2532, 1170, 3, 3},
                          {1280, 720, 2, 2}, {3000, 390, 1, 1},  {20000, 20000, 1, 8}};
    for (const Case& c : cases) {
        ui::Screen s = ui::Screen::ofWindow(c.w, c.h, c.ratio);
        EXPECT_FLOAT_EQ(s.density, c.density) << c.w << "x" << c.h << "@" << c.ratio;
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
    }
    // Every control of the main menu measures the same in dp on the phone and on the window
    // three times its size.
    std::string error;
    auto phone = app::layoutScene("MainMenu", ui::Screen::ofWindow(844, 390, 1), false, &error);
    auto big = app::layoutScene("MainMenu", ui::Screen::ofWindow(2532, 1170, 1), false, &error);
    ASSERT_EQ(phone.size(), 1u) << error;
    ASSERT_EQ(big.size(), 1u) << error;
    ASSERT_EQ(phone[0].lines.size(), big[0].lines.size());
    int controls = 0;
    for (size_t i = 0; i < phone[0].lines.size(); ++i) {
        const LayoutLine &a = phone[0].lines[i], &b = big[0].lines[i];
        ASSERT_EQ(a.path, b.path);
        if (!a.touch) continue;
        ++controls;
        EXPECT_NEAR(b.rect.w / 3, a.rect.w, 0.2f) << a.path;
        EXPECT_NEAR(b.rect.h / 3, a.rect.h, 0.2f) << a.path;
    }
    EXPECT_GE(controls, 6);
}

// A window opens inside the display's usable area: 1280x720 where it fits, else as large a
// 16:9 window as fits, or the whole usable area where 16:9 would be below the floor.
TEST(WindowScreen, TheWindowOpensInsideTheDisplay) {
    struct Case {
        int usableW, usableH, w, h;
    };
    const Case cases[] = {{1920, 1080, 1280, 720}, {1280, 720, 1280, 720}, {2532, 1170, 1280, 720},
                          {844, 390, 693, 390},    {1024, 768, 1024, 576}, {1280, 690, 1226, 690},
                          {600, 340, 600, 337},    {568, 500, 568, 500},   {400, 300, 400, 225}};
    for (const Case& c : cases) {
        ui::Screen::Size s = ui::Screen::windowFor(c.usableW, c.usableH);
        EXPECT_EQ(s.width, c.w) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(s.height, c.h) << c.usableW << "x" << c.usableH;
        EXPECT_LE(s.width, c.usableW);
        EXPECT_LE(s.height, c.usableH);
    }
}

}  // namespace
