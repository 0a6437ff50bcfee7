#include "app/Layout.h"

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <streambuf>

#include "app/Session.h"
#include "platform/Activator.h"
#include "platform/PlayerInput.h"
#include "platform/SaveFiles.h"
#include "ui/Layout.h"

namespace app {

using engine::GameObject;
using engine::World;

namespace {

/// Frames run after a scene or a panel opens, so start callbacks and the ad network's
/// answers (a banner shows a few frames after it is asked for) have happened.
constexpr int kSettleFrames = 10;
/// The splash screen moves on by itself after a few seconds.
constexpr int kMaxFramesToMenu = 2000;

class NullBuffer : public std::streambuf {
protected:
    // Returning the character reports success, so the stream stays good while its text is dropped.
    int overflow(int c) override { return c; }
};

/// A session of its own in a throw-away save folder; never the player's own.
struct Sandbox {
    NullBuffer sink;
    std::ostream quiet{&sink};
    std::filesystem::path folder;
    std::unique_ptr<Session> session;
    std::string problem;  // why there is no session

    Sandbox() {
        folder = engine::savefiles::makeTemporaryFolder("pillion-layout", &problem);
        if (folder.empty()) return;
        DemoOptions options;
        options.dataDir = folder.string();
        session = Session::open(options, quiet, quiet);
        if (!session) problem = "cannot open a save folder for the layout in " + folder.string();
    }
    ~Sandbox() {
        session.reset();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    /// Starts the game and brings it to `scene` the way the flow would: from the splash
    /// screen to the main menu (which shows the banner once the ad SDK is up), then on.
    void reach(const std::string& scene) {
        World& w = session->world;
        // Index 0 is the scene the game starts with. If the registry has none, the wanted scene is
        // launched directly.
        const engine::SceneRegistry::Scene* first = w.scenes().find(0);
        session->launch(first ? first->name : scene);
        run(kSettleFrames);
        // The first scene has to be captured now, since it would move on by itself if more frames
        // ran.
        if (first && first->name == scene) return;
        // Runs one frame at a time, so it stops on the frame in which the menu becomes active, or
        // gives up at the limit.
        for (int i = 0; i < kMaxFramesToMenu && w.activeSceneName() != "MainMenu"; ++i) run(1);
        run(kSettleFrames);
        if (scene != "MainMenu") {
            w.loadScene(scene);
            run(kSettleFrames);
        }
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) session->world.runFrame();
    }
};

// Returns the first object with this path, or an empty handle when there is none.
GameObject findPath(World& w, const std::string& path) {
    for (GameObject o : w.allObjects())
        if (ui::pathOf(o) == path) return o;
    return {};
}

/// A button that opens `panel` through an Activator, if the scene has one.
GameObject openerOf(World& w, GameObject panel) {
    // Looks for an active button with a Show binding whose target serial belongs to an Activator.
    // An Activator without a target of its own acts on the object it sits on, so that object is
    // compared with the panel instead.
    for (engine::Button* b : w.componentsOfType<engine::Button>()) {
        if (!b->gameObject().activeInHierarchy()) continue;
        for (const engine::Binding& bind : b->onClick) {
            if (bind.op != "Show") continue;
            for (auto* a : w.componentsOfType<engine::Activator>())
                if (a->serial() == bind.target &&
                    (a->target.exists() ? a->target : a->gameObject()) == panel)
                    return b->gameObject();
        }
    }
    return {};
}

LayoutState snapshot(Session& s, const std::string& scene, const ui::Screen& screen,
                     const ui::Font& font) {
    ui::Layout layout(font);
    layout.compute(s.world, screen);
    LayoutState state;
    state.scene = scene;
    state.screen = screen;
    for (int i : layout.openPanels())
        state.open.push_back(ui::pathOf(layout.elements()[size_t(i)].object));
    for (int i : layout.drawOrder()) {
        const ui::Element& e = layout.elements()[size_t(i)];
        const engine::TextLabel* t = e.object.get<engine::TextLabel>().get();
        bool text = t && (e.text.lines > 0 || !t->widest.empty());
        state.lines.push_back(
            {ui::pathOf(e.object), ui::toString(e.kind), e.rect, e.touch, e.blocked, e.fits, text});
    }
    const auto shown = [&](engine::AdFormat f) { return s.network().viewVisible(f); };
    for (const ui::AdPlacement& ad : ui::adPlacements(screen, shown))
        if (ad.visible)
            state.lines.push_back({engine::toString(ad.format), "ad", ad.box, false, false, true});
    if (layout.covered())
        state.lines.push_back({"cover",
                               "cover",
                               {0, 0, float(screen.width), float(screen.height)},
                               false,
                               false,
                               true});
    return state;
}

// Writes a quoted JSON string. Quotes and backslashes get a backslash, and control characters
// become four-digit hex escapes, a newline being 000a. The cast to unsigned keeps bytes from 0x80
// up, as in UTF-8 text, from counting as control characters where char is signed.
void json(std::ostream& out, const std::string& s) {
    out << '"';
    for (char c : s) {
        if (c == '"' || c == '\\')
            out << '\\' << c;
        else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out << buf;
        } else
            out << c;
    }
    out << '"';
}

// Keeps one decimal and drops it when it is zero: 12.0 prints as 12 and 12.5 stays. A value such
// as -0.04 rounds to -0.0, is cut to -0 and is then printed as 0.
void number(std::ostream& out, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", double(v));
    std::string s = buf;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    if (s == "-0") s = "0";
    out << s;
}

/// Shows the passing words of a level's HUD: each inactive or empty label outside the panels
/// (and outside what is open at the start) with a widest text or words of its own. False when
/// the screen has none, or is no level's (it has no guide).
bool showPassingWords(World& w, const std::vector<std::string>& openAtStart) {
    if (w.behavioursOfType("CourseGuide").empty()) return false;
    bool shown = false;
    for (engine::TextLabel* t : w.componentsOfType<engine::TextLabel>()) {
        GameObject o = t->gameObject();
        bool inPanel = false, hiddenAbove = false;
        for (GameObject at = o; at.exists(); at = at.parent()) {
            const engine::Visual* v = at.get<engine::Visual>().get();
            inPanel |= v && v->role == engine::UiRole::Modal;
            hiddenAbove |= at != o && !at.activeSelf();
        }
        for (const std::string& p : openAtStart) inPanel |= ui::pathOf(o).rfind(p, 0) == 0;
        if (inPanel || hiddenAbove) continue;
        bool passing = !o.activeSelf() || !t->enabled || t->text.empty();
        if (!passing) continue;
        if (t->text.empty()) t->text = t->widest;
        if (t->text.empty()) continue;
        o.setActive(true);
        t->enabled = true;
        shown = true;
    }
    return shown;
}

}  // namespace

// Fills only the registry of a world that is never launched, so no session or save folder is
// needed.
std::vector<std::string> layoutSceneNames() {
    World w;
    scenes::registerScenes(w.scenes());
    std::vector<std::string> names;
    for (const auto& s : w.scenes().all()) names.push_back(s.name);
    return names;
}

std::vector<LayoutState> layoutScene(const std::string& scene, const ui::Screen& screen,
                                     bool allPanels, std::string* error) {
    ui::Font font;
    font.load();
    std::vector<LayoutState> states;
    std::vector<std::string> panels;
    {
        Sandbox box;
        if (!box.session) {
            if (error) *error = box.problem;
            return {};
        }
        if (!box.session->world.scenes().find(scene)) {
            if (error) *error = "no scene named " + scene;
            return {};
        }
        box.reach(scene);
        states.push_back(snapshot(*box.session, scene, screen, font));
        for (GameObject o : box.session->world.allObjects()) {
            const engine::Visual* v = o.get<engine::Visual>().get();
            if (v && v->role == engine::UiRole::Modal) panels.push_back(ui::pathOf(o));
        }
    }
    if (!allPanels) return states;
    // A level screen with every passing word of its HUD shown at once (the corner warning,
    // the jump's air time, a hint, each at the widest it says): what shows only while riding
    // is checked as well as what shows at the start.
    {
        Sandbox box;
        if (!box.session) {
            if (error) *error = box.problem;
            return {};
        }
        box.reach(scene);
        // The player has closed what was open at the start (an instruction card). Laid out
        // as set, before a frame's update writes the HUD afresh.
        for (const std::string& p : states.front().open)
            if (GameObject o = findPath(box.session->world, p); o.exists()) o.setActive(false);
        if (showPassingWords(box.session->world, states.front().open))
            states.push_back(snapshot(*box.session, scene, screen, font));
    }
    for (const std::string& path : panels) {
        bool openAtStart = false;
        for (const std::string& p : states.front().open) openAtStart |= p == path;
        if (openAtStart) continue;
        Sandbox box;
        if (!box.session) {
            if (error) *error = box.problem;
            return {};
        }
        box.reach(scene);
        World& w = box.session->world;
        GameObject panel = findPath(w, path);
        if (!panel.exists()) continue;
        // Close what is open at the start (an instruction card), as the player would
        // before reaching the others.
        for (const std::string& p : states.front().open)
            if (GameObject o = findPath(w, p); o.exists()) o.setActive(false);
        if (GameObject opener = openerOf(w, panel); opener.exists())
            engine::pressButton(w, opener);
        else
            for (GameObject at = panel; at.exists(); at = at.parent()) at.setActive(true);
        box.run(kSettleFrames);
        states.push_back(snapshot(*box.session, scene, screen, font));
    }
    return states;
}

// Writes one JSON object per line. Scene, size and open panels are repeated in each, so a line can
// be read alone; a state without lines prints nothing.
void printLayout(const LayoutState& state, std::ostream& out) {
    for (const LayoutLine& l : state.lines) {
        out << "{\"scene\": ";
        json(out, state.scene);
        out << ", \"size\": [" << state.screen.width << ", " << state.screen.height
            << "], \"open\": [";
        for (size_t i = 0; i < state.open.size(); ++i) {
            if (i) out << ", ";
            json(out, state.open[i]);
        }
        out << "], \"path\": ";
        json(out, l.path);
        out << ", \"kind\": ";
        json(out, l.kind);
        out << ", \"rect\": [";
        number(out, l.rect.x);
        out << ", ";
        number(out, l.rect.y);
        out << ", ";
        number(out, l.rect.w);
        out << ", ";
        number(out, l.rect.h);
        out << "], \"touch\": " << (l.touch ? "true" : "false")
            << ", \"blocked\": " << (l.blocked ? "true" : "false")
            << ", \"fits\": " << (l.fits ? "true" : "false") << "}\n";
    }
}

int runLayout(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string scene;
    std::optional<ui::Screen> screen = ui::Screen{};
    bool allPanels = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--scene" && i + 1 < args.size()) {
            scene = args[++i];
        } else if (args[i] == "--size" && i + 1 < args.size()) {
            screen = ui::Screen::parse(args[++i]);
            if (!screen) {
                err << "pillion: --size takes WxH or WxH@DENSITY (W " << ui::Screen::kMinWidth
                    << " to " << ui::Screen::kMaxSide << ", H " << ui::Screen::kMinHeight << " to "
                    << ui::Screen::kMaxSide << ", DENSITY " << ui::Screen::kMinDensity << " to "
                    << ui::Screen::kMaxDensity << "), not '" << args[i] << "'\n";
                return 2;
            }
        } else if (args[i] == "--all-panels") {
            allPanels = true;
        } else {
            err << "usage: pillion layout --scene NAME --size WxH[@DENSITY] [--all-panels]\n";
            return 2;
        }
    }
    if (scene.empty()) {
        err << "usage: pillion layout --scene NAME --size WxH[@DENSITY] [--all-panels]\n";
        return 2;
    }
    std::string error;
    std::vector<LayoutState> states = layoutScene(scene, *screen, allPanels, &error);
    if (states.empty()) {
        err << "pillion: " << error << "\n";
        return 1;
    }
    for (const LayoutState& s : states) printLayout(s, out);
    return 0;
}

}  // namespace app
