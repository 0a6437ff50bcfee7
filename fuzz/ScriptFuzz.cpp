// The scenario script's lexical layer on any bytes: every line split into words, and every
// word read as a number, an integer, a flag and a pattern, as the commands read them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/scenario/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace app::scenario;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Problem p;
        bool quotedLast = false;
        const auto words = tokenize(text.substr(start, end - start), quotedLast, p);
        for (const std::string& word : words) {
            Problem q;
            number(word, q);
            q.clear();
            integer(word, q);
            q.clear();
            boolean(word, q);
            globMatch(word, word);
            quote(word);
        }
        if (!words.empty()) globMatch(words.front(), words.back());
        start = end + 1;
    }
    return 0;
}
