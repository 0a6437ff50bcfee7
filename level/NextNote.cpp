#include "level/NextNote.h"

#include "platform/Handles.h"
#include "platform/KeyValueStore.h"

std::string NextNote::textFor(int selected, int levels) {
    // Compared without adding to it: a stored index may be anything, up to the largest int.
    if (selected >= 0 && selected < levels - 1)
        return "NEXT opens level " + std::to_string(selected + 2);
    return "NEXT keeps this level done";
}

void NextNote::update() {
    engine::TextLabel* shown = label.get();
    if (!shown) return;
    std::string text = textFor(runtime().store().getInt(selectedKey, 0), levels);
    if (shown->text != text) shown->text = text;
}

void NextNote::reflect(engine::Reflector& r) {
    r.field("selectedKey", selectedKey);
    r.field("levels", levels);
    r.field("label", label);
}
