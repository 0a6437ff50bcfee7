#pragma once
#include <string>
#include <vector>

/// The words of a scenario line and the values they hold: what every command reads its
/// arguments through, and the problem that stops a script at its line.
namespace app::scenario {

/// What stops a script at its line: its own mistake (a reason) or an expectation that did
/// not hold. Only the first counts; every step checks it before it changes anything, so a
/// half-read line never acts.
class Problem {
public:
    explicit operator bool() const { return set_; }
    /// A script error; returns false so that a check can end with `return p.fail(...)`.
    bool fail(std::string reason);
    bool unmet(std::string expected, std::string found);
    /// "reason" or "expected — found".
    std::string text() const;
    void clear() { *this = Problem(); }
    bool isExpectation() const { return expectation_; }

private:
    bool set_ = false;
    bool expectation_ = false;
    std::string reason_;
    std::string found_;
};

/// One line split into words: blanks separate, a quoted word keeps its blanks (a backslash
/// escapes a quote or a backslash), `#` starts a comment. `quotedLast` tells whether the last word
/// was quoted.
std::vector<std::string> tokenize(const std::string& line, bool& quotedLast, Problem& p);

/// A decimal number: an optional sign, digits with an optional fraction, an optional
/// exponent. No hexadecimal, no "inf" or "nan", no blanks.
bool parseNumber(const std::string& s, double& out);

/// The value a word holds; 0 (or false) and a problem when it holds none.
double number(const std::string& s, Problem& p);
float numberF(const std::string& s, Problem& p);
int integer(const std::string& s, Problem& p);
bool boolean(const std::string& s, Problem& p);

/// `*` matches any run of characters; everything else matches itself.
bool globMatch(const std::string& pattern, const std::string& text);

std::string fmt(double v);
std::string fmtBool(bool b);
/// A word as a script would write it: in quotes, with its quotes and backslashes escaped.
std::string quote(const std::string& s);

/// The expectation on line `words` did not hold: records it as written (without the
/// leading `expect`) and what was found instead.
void unmet(Problem& p, const std::vector<std::string>& words, bool quotedLast,
           const std::string& found);

/// The words of a line from `from` on.
std::vector<std::string> tail(const std::vector<std::string>& words, size_t from);

}  // namespace app::scenario
