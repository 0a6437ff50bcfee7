// Trace lines reach a terminal: no control byte in them ever does.
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each case uses a fresh trace, so exactly one line is expected in it. The stored line and the one
// the listener hears are checked separately, as both must carry the escaped form.
TEST(Trace, ControlBytesAreWrittenOutAndTheRestKept) {
    struct Case {
        std::string line, traced;
    };
    // The nul case gives its length, 12, because a string made from the bare literal would end at
    // the nul.
    const Case cases[] = {
        {"sdk load banner unit-1", "sdk load banner unit-1"},
        {"sdk load banner \x1b]0;title\x07", "sdk load banner \\x1b]0;title\\x07"},
        {"error a\rb\nc", "error a\\x0db\\x0ac"},
        {std::string("log nul\0here", 12), "log nul\\x00here"},
        {"log tab\tand delete\x7f", "log tab\tand delete\\x7f"},
        {"log caf\xc3\xa9", "log caf\xc3\xa9"},  // UTF-8 is text, not control
    };
    for (const Case& c : cases) {
        engine::Trace trace;
        std::vector<std::string> heard;
        trace.setListener([&heard](std::string_view l) { heard.emplace_back(l); });
        trace.line(c.line);
        ASSERT_EQ(trace.lines().size(), 1u);
        EXPECT_EQ(trace.lines()[0], c.traced);
        EXPECT_EQ(heard, std::vector<std::string>{c.traced});
    }
}

}  // namespace
