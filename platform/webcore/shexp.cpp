// Shell-expression matching as a walk over (text position, expression
// position) states, each visited once, so no expression takes exponential time.
#include "webcore/util.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bounds the seen table to 2^26 states, about 8 MiB at one bit each.
constexpr size_t maxStates = size_t{1} << 26;

/// The expression wrapped in one outer group, with the structure the walk needs.
struct Expression {
    // Positions in the vectors below index this wrapped text, not the caller's expression.
    std::string text;
    std::vector<size_t> groupEnd;                 ///< for "(" and "|": the position of the group's ")"
    std::vector<std::vector<size_t>> alternatives;  ///< for "(": where each alternative starts
    std::vector<size_t> setEnd;                   ///< for "[": the position of its "]"
};

// Checks the syntax and records where groups, alternatives and sets end, so the walk can jump
// without scanning. The outer group makes a bare a|b work like (a|b). False means malformed.
bool compile(const char* expression, Expression& compiled) {
    std::string& text = compiled.text;
    text = std::string("(") + expression + ")";
    size_t length = text.size();
    compiled.groupEnd.assign(length, 0);
    compiled.alternatives.assign(length, {});
    compiled.setEnd.assign(length, 0);
    std::vector<size_t> open;
    std::vector<std::vector<size_t>> bars;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '\\') {
            if (i + 2 >= length) {
                return false;  // nothing left to escape but the added ")"
            }
            ++i;
        } else if (c == '[') {
            size_t j = i + 1;
            if (j < length && (text[j] == '^' || text[j] == '!')) {
                ++j;
            }
            // A "]" right after the opening is a member, not the end: []a] accepts "]" or "a". A
            // backslash inside a set is an ordinary member too.
            if (j < length && text[j] == ']') {
                ++j;
            }
            while (j < length && text[j] != ']') {
                ++j;
            }
            // The added ")" is the last character, so a closed set ends before it; reaching the
            // end means the "]" is absent.
            if (j + 1 >= length) {
                return false;
            }
            compiled.setEnd[i] = j;
            // Skips the set's contents, so that "(", "|" or ")" inside it do not count as
            // structure.
            i = j;
        } else if (c == '(') {
            open.push_back(i);
            bars.emplace_back();
        } else if (c == '|') {
            if (open.empty()) {
                return false;
            }
            bars.back().push_back(i);
        } else if (c == ')') {
            if (open.empty()) {
                return false;
            }
            size_t start = open.back();
            compiled.groupEnd[start] = i;
            // For (a|b), with "(" at 0, the alternatives start at 1 and 3, and both "(" and "|"
            // get group end 4.
            compiled.alternatives[start].push_back(start + 1);
            for (size_t bar : bars.back()) {
                compiled.groupEnd[bar] = i;
                compiled.alternatives[start].push_back(bar + 1);
            }
            open.pop_back();
            bars.pop_back();
        }
    }
    // A group still open here lacks its ")": the expression (a becomes ((a) and is refused.
    return open.empty();
}

// Tests c against the set whose "[" is at start and "]" at end. Bytes compare as unsigned, so
// ranges also hold above 127.
bool inSet(const std::string& text, size_t start, size_t end, unsigned char c) {
    size_t i = start + 1;
    bool negate = text[i] == '^' || text[i] == '!';
    if (negate) {
        ++i;
    }
    bool found = false;
    for (; i < end; ++i) {
        auto low = static_cast<unsigned char>(text[i]);
        // A "-" makes a range when a member follows it before the "]"; in [a-] it stands for
        // itself.
        if (i + 2 < end && text[i + 1] == '-') {
            auto high = static_cast<unsigned char>(text[i + 2]);
            found = found || (c >= low && c <= high);
            i += 2;
        } else {
            found = found || c == low;
        }
    }
    return found != negate;
}

}  // namespace

extern "C" {

int INTshexp_cmp(const char* text, const char* expression) {
    if (!text || !expression) {
        return -1;
    }
    Expression compiled;
    if (!compile(expression, compiled)) {
        return -1;
    }
    const std::string& pattern = compiled.text;
    size_t textLength = std::strlen(text);
    size_t patternLength = pattern.size();
    size_t columns = patternLength + 1;
    // Dividing keeps the product of rows and columns from overflowing before it is compared.
    if ((textLength + 1) > maxStates / columns) {
        return -1;
    }
    // One bit per state, at t * columns + p; the extra row and column hold the ends of text and
    // expression.
    std::vector<bool> seen((textLength + 1) * columns, false);
    std::vector<std::pair<size_t, size_t>> pending{{0, 0}};
    // Marking a state when it is queued, not when it is taken, keeps it from being queued twice by
    // different branches.
    auto visit = [&](size_t t, size_t p) {
        size_t state = t * columns + p;
        if (!seen[state]) {
            seen[state] = true;
            pending.emplace_back(t, p);
        }
    };
    seen[0] = true;
    while (!pending.empty()) {
        auto [t, p] = pending.back();
        pending.pop_back();
        // The whole text must be used up; otherwise this branch fails and the other pending ones
        // go on. For text b and expression a|b, the walk goes (0,0), (0,3), (1,4), (1,5) and
        // matches.
        if (p == patternLength) {
            if (t == textLength) {
                return 0;
            }
            continue;
        }
        char c = pattern[p];
        bool more = t < textLength;
        // The 0 past the end is a filler; the cases test more before they use current.
        auto current = static_cast<unsigned char>(more ? text[t] : 0);
        switch (c) {
        case '(':
            // Queues each alternative at the same text position; an empty one leads straight to
            // "|" or ")".
            for (size_t start : compiled.alternatives[p]) {
                visit(t, start);
            }
            break;
        case '|':
            // Reaching "|" means the alternative before it has matched, so the walk leaves the
            // group, skipping the alternatives that follow.
            visit(t, compiled.groupEnd[p] + 1);
            break;
        case ')':
            visit(t, p + 1);
            break;
        case '*':
            // Either the star ends here, having taken what it has so far, or it takes one more
            // character and stays in place.
            visit(t, p + 1);
            if (more) {
                visit(t + 1, p);
            }
            break;
        case '?':
            if (more) {
                visit(t + 1, p + 1);
            }
            break;
        case '[':
            if (more && inSet(pattern, p, compiled.setEnd[p], current)) {
                visit(t + 1, compiled.setEnd[p] + 1);
            }
            break;
        case '\\':
            if (more && current == static_cast<unsigned char>(pattern[p + 1])) {
                visit(t + 1, p + 2);
            }
            break;
        default:
            if (more && current == static_cast<unsigned char>(c)) {
                visit(t + 1, p + 1);
            }
            break;
        }
    }
    // No branch is left, so a well-formed expression did not match.
    return 1;
}

}  // extern "C"
