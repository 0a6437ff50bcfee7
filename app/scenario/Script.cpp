/*
 * Turns a script line into words, reads strict values out of them and formats values back for
 * messages. Readers return a neutral value on failure and record the reason in the Problem they
 * are given, so callers must test it before using the result. The free function unmet rebuilds the
 * line from its words, which is why tokenize tells whether the last one was quoted.
 */
#include "app/scenario/Script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app::scenario {

bool Problem::fail(std::string reason) {
    if (!set_) {
        set_ = true;
        reason_ = std::move(reason);
    }
    return false;
}

bool Problem::unmet(std::string expected, std::string found) {
    if (!set_) {
        set_ = true;
        expectation_ = true;
        reason_ = std::move(expected);
        found_ = std::move(found);
    }
    return false;
}

std::string Problem::text() const {
    return expectation_ ? reason_ + " \u2014 " + found_ : reason_;
}

std::vector<std::string> tokenize(const std::string& line, bool& quotedLast, Problem& p) {
    std::vector<std::string> out;
    size_t i = 0;
    quotedLast = false;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            std::string tok;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i];
                // Other backslashes stay as they are: `\n` remains two characters.
                if (d == '\\' && i + 1 < line.size() &&
                    (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    tok += line[i + 1];
                    i += 2;
                    continue;
                }
                // The closing quote ends the word even without a blank after it, so `"a"b` gives
                // two words. An empty pair gives an empty word.
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                tok += d;
                ++i;
            }
            if (!closed) {
                p.fail("unterminated quote");
                return {};
            }
            out.push_back(tok);
            quotedLast = true;
            continue;
        }
        // A quote inside a plain word is an ordinary character, while `#` ends the word and starts
        // a comment: `a#b` gives `a`.
        std::string tok;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
               line[i] != '#') {
            tok += line[i];
            ++i;
        }
        out.push_back(tok);
        quotedLast = false;
    }
    return out;
}

namespace {

// Digits on both sides of the point are counted together, so "5." and ".5" pass and "." fails. An
// exponent needs a digit of its own, so "1e" fails.
bool isDecimal(const std::string& s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == n;
}

}  // namespace

bool parseNumber(const std::string& s, double& out) {
    // strtod alone would also take hexadecimal, "inf", "nan" and leading blanks. The isfinite test
    // below refuses what overflows, such as "1e999".
    if (!isDecimal(s)) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

double number(const std::string& s, Problem& p) {
    double v = 0;
    if (!parseNumber(s, v)) {
        p.fail("bad number \"" + s + "\"");
        return 0;
    }
    return v;
}

float numberF(const std::string& s, Problem& p) {
    return float(number(s, p));
}

int integer(const std::string& s, Problem& p) {
    double v = 0;
    if (!parseNumber(s, v)) {
        p.fail("bad number \"" + s + "\"");
        return 0;
    }
    // Judges the value, not the spelling: "1e3" gives 1000 and "3.0" gives 3, while "2.5" is
    // refused. The range is tested first because converting an outside double to int is undefined.
    if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0) {
        p.fail("bad integer \"" + s + "\"");
        return 0;
    }
    return int(v);
}

bool boolean(const std::string& s, Problem& p) {
    if (s == "true" || s == "yes" || s == "on") return true;
    if (s == "false" || s == "no" || s == "off") return false;
    p.fail("bad boolean \"" + s + "\"");
    return false;
}

// Matches greedily and backs up to the latest `*` on a mismatch, letting it take one more
// character. For `a*c` on "abcc" the star first takes nothing, then "b", then "bc", and the last
// "c" completes the match.
bool globMatch(const std::string& pattern, const std::string& text) {
    size_t p = 0, t = 0, star = std::string::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string fmt(double v) {
    char buf[64];
    // Six significant digits: 0.1 + 0.2 shows as 0.3, and 1234567 as 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}
std::string fmtBool(bool b) {
    return b ? "true" : "false";
}
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void unmet(Problem& p, const std::vector<std::string>& words, bool quotedLast,
           const std::string& found) {
    std::string expected;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& s = words[i];
        // Restores quotes where the word would not read back as one without them, and on a last
        // word that was written with them.
        bool needsQuotes = s.empty() || s.find_first_of(" \t\"#") != std::string::npos ||
                           (i + 1 == words.size() && quotedLast);
        expected += (i > 1 ? " " : "") + (needsQuotes ? quote(s) : s);
    }
    p.unmet(expected, found);
}

std::vector<std::string> tail(const std::vector<std::string>& words, size_t from) {
    // The clamp makes a `from` beyond the end give an empty list.
    return std::vector<std::string>(words.begin() + long(std::min(from, words.size())),
                                    words.end());
}

}  // namespace app::scenario
