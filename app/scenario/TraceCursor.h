#pragma once
#include <string>
#include <vector>

#include "app/scenario/Script.h"

/// `mark` and the trace expectations: `expect trace` finds the next matching line after
/// the cursor and moves the cursor past it; `none` and `count` look from the cursor on.
namespace app::scenario {

class TraceCursor {
public:
    /// The cursor moves to the end of the trace: what follows is new.
    void mark(const std::vector<std::string>& lines) { at_ = lines.size(); }
    /// `expect trace|none|count PATTERN [N]`; `words` the whole line.
    void expect(const std::vector<std::string>& words, bool quotedLast,
                const std::vector<std::string>& lines, Problem& p);

private:
    size_t at_ = 0;
};

}  // namespace app::scenario
