#pragma once
#include <string>

#include "platform/Behaviour.h"

namespace engine {

/// Shows another label's text on its own label, after a prefix, every frame while active:
/// a summary panel repeating a figure the screen already shows. UI wiring, no rule.
class TextMirror final : public Behaviour {
    PILLION_BEHAVIOUR(TextMirror)
public:
    Ref<TextLabel> source;
    std::string prefix;

    void update() override {
        TextLabel* own = gameObject().get<TextLabel>().get();
        if (!own || !source.get()) return;
        if (own->text.size() != prefix.size() + source->text.size() ||
            own->text.compare(0, prefix.size(), prefix) != 0 ||
            own->text.compare(prefix.size(), std::string::npos, source->text) != 0)
            own->text = prefix + source->text;
    }
    void reflect(Reflector& r) override {
        r.field("source", source);
        r.field("prefix", prefix);
    }
};

}  // namespace engine
