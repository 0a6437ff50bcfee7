#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Everything the game says to the outside, one line each, in order: debug log lines
/// ("log ...", "error ..."), scene switches, opened addresses, SDK calls, ad events and
/// set-up faults. The scenario runner keeps every line; the window client prints them.
/// Control bytes (all below 0x20 but tab, and 0x7f) are written out as `\xNN`.
class Trace {
public:
    using Listener = std::function<void(std::string_view)>;

    void line(std::string text);
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    /// Called with every new line as it is added (the runner's --trace, the client's terminal).
    void setListener(Listener listener) { listener_ = std::move(listener); }
    /// Keep lines in memory (the runner) or only pass them to the listener (a long play session).
    void setKeepLines(bool keep) { keep_ = keep; }

private:
    std::vector<std::string> lines_;
    Listener listener_;
    bool keep_ = true;
};

}  // namespace engine
