#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "ui/Screen.h"

namespace app {

/// One laid-out UI element or ad placement, as `pillion layout` prints it.
struct LayoutLine {
    std::string path;  // "/Canvas/Play"; "banner" or "mrec" for an ad placement
    std::string kind;  // button, slider, control, label, image, panel, ad, cover
    ui::Box rect;      // pixels, origin top left
    bool touch = false;
    bool blocked = false;
    bool fits = true;
    /// A label that shows a text now or is given one while it runs (not printed).
    bool text = false;
};

/// A scene in one state: as it starts, or with one of its panels opened.
struct LayoutState {
    std::string scene;
    ui::Screen screen;
    std::vector<std::string> open;  // the open panels' paths
    std::vector<LayoutLine> lines;  // in drawing order, bottom first; ad placements last
};

/// Lays a scene out headless, started as the game's flow would reach it (the banner shown
/// from the main menu on). With `allPanels`, then again with each of its panels opened in
/// turn: by the button that opens it where there is one, else directly. Empty (with
/// `error`) when the scene is not in the build or no private save folder can be made for
/// it (never the player's own).
std::vector<LayoutState> layoutScene(const std::string& scene, const ui::Screen& screen,
                                     bool allPanels, std::string* error);
/// Every scene of the build by name, the splash screen first.
std::vector<std::string> layoutSceneNames();
/// One JSON object per line.
void printLayout(const LayoutState& state, std::ostream& out);

/// `pillion layout --scene NAME --size WxH[@DENSITY] [--all-panels]`.
int runLayout(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
