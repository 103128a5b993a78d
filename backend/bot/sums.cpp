/*
 * Reads the maths in a message or bank question into a SumForm, so that two texts can be compared
 * as the same sum. untex rewrites TeX commands into typed signs, untyped turns typed signs,
 * superscripts and subscripts into ASCII, and sum_form then swaps the words sqrt, squared and
 * cubed for signs. After that, pieces splits the text into figures, letter runs, signs and
 * brackets. A sign is kept only when what stands beside it makes it one, figures are normalised,
 * and the working-out verbs are dropped from the content words. is_sum decides from that form,
 * plus the message's verbs, whether a sum is asked for. same_sum scans the bank for a question
 * whose form matches.
 */
#include "bot/sums.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "bot/study_helper.hpp"
#include "json_body.hpp"
#include "seed/bank.hpp"

namespace bot {

namespace {

bool is_digit(char c) {
    // The cast to unsigned char keeps UTF-8 bytes, which are negative as char, within the range
    // std::isdigit accepts.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool is_letter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The brace group that opens at `at` ("{...}", nested groups kept), and where it ends; a command
// written without braces ("\frac12") takes one character.
std::pair<std::string_view, std::size_t> group(std::string_view s, std::size_t at) {
    // Spaces before a group are skipped, so "\frac {1} {3}" reads like "\frac{1}{3}".
    while (at < s.size() && s[at] == ' ') {
        ++at;
    }
    // When nothing is left, an empty view is returned together with the end position.
    if (at >= s.size()) {
        return {{}, at};
    }
    // A bare character is the whole group: "\frac12" gives top "1", then bottom "2".
    if (s[at] != '{') {
        return {s.substr(at, 1), at + 1};
    }
    // Depth counts braces so that nested groups stay inside: for "{a{b}c}d" it returns "a{b}c" and
    // the position of "d".
    int depth = 0;
    for (std::size_t i = at; i < s.size(); ++i) {
        depth += s[i] == '{' ? 1 : s[i] == '}' ? -1 : 0;
        if (depth == 0) {
            return {s.substr(at + 1, i - at - 1), i + 1};
        }
    }
    // A group with no closing brace takes the rest of the text.
    return {s.substr(at + 1), s.size()};
}

// TeX as a student would type it: "$\frac{1}{3} + \sqrt{12}$" is "1/3 + √12".
std::string untex(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        // A "$" becomes a space, so "$x$y" does not run together. Braces themselves are dropped,
        // because their contents are kept in place.
        if (c == '$' || c == '{' || c == '}') {
            out += c == '$' ? " " : "";
            ++i;
            continue;
        }
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        // The command name is the run of letters after the backslash.
        std::size_t end = i + 1;
        while (end < s.size() && is_letter(s[end])) {
            ++end;
        }
        // A backslash not followed by a letter is a control symbol. std::min keeps `i` within the
        // text when the backslash is the last character.
        if (end == i + 1) {
            // "\%" is a per cent sign; "\," and the like are spaces.
            out += end < s.size() && s[end] == '%' ? "%" : " ";
            i = std::min(end + 1, s.size());
            continue;
        }
        const std::string_view name = s.substr(i + 1, end - i - 1);
        i = end;
        // Both groups are read through untex again, so "\frac{\sqrt{4}}{2}" gives "√4/2".
        if (name == "frac" || name == "dfrac" || name == "tfrac") {
            const auto [top, after_top] = group(s, i);
            const auto [bottom, after] = group(s, after_top);
            out += untex(top) + "/" + untex(bottom);
            i = after;
        } else if (name == "sqrt") {
            // Only the sign is written here. The braces of its argument are dropped by the loop,
            // so "\sqrt{12}" gives "√12".
            out += "√";
        } else if (name == "times" || name == "cdot" || name == "ast") {
            out += "*";
        } else if (name == "div") {
            out += "/";
        } else if (name == "left" || name == "right" || name == "text" || name == "mathrm" ||
                   name == "mathbf" || name == "operatorname") {
            // The words of "\text{...}" follow in their braces.
        } else {
            // \pi, \log and \Omega become words of their own.
            out += " " + std::string(name) + " ";
        }
    }
    return out;
}

// Characters that a student types for what TeX writes: minus signs, times and division signs,
// superscripts (a run of them is one power: "s⁻¹" is "s^-1") and subscripts.
const std::vector<std::pair<std::string, std::string>>& typed_signs() {
    // The pairs are tried in order against the bytes at the current position. The first one that
    // matches is replaced by its plain text.
    static const std::vector<std::pair<std::string, std::string>> signs = {
        {"\u2212", "-"}, {"\u2013", "-"}, {"\u00D7", "*"}, {"\u00B7", "*"},
        {"\u2219", "*"}, {"\u00F7", "/"}, {"\u20A6", " "}, {"\u00A0", " "},
    };
    return signs;
}
const std::vector<std::pair<std::string, char>>& superscripts() {
    static const std::vector<std::pair<std::string, char>> list = {
        {"\u2070", '0'}, {"\u00B9", '1'}, {"\u00B2", '2'}, {"\u00B3", '3'}, {"\u2074", '4'},
        {"\u2075", '5'}, {"\u2076", '6'}, {"\u2077", '7'}, {"\u2078", '8'}, {"\u2079", '9'},
        {"\u207A", '+'}, {"\u207B", '-'}, {"\u02E3", 'x'}, {"\u207F", 'n'}, {"\u1D50", 'm'},
    };
    return list;
}

std::string untyped(std::string_view s) {
    std::string out;
    // `in_power` is true right after a superscript. Only the first superscript of a run writes
    // "^", which gives "x²³" as "x^23".
    bool in_power = false;
    for (std::size_t i = 0; i < s.size();) {
        bool matched = false;
        for (const auto& [sign, plain] : superscripts()) {
            if (s.substr(i, sign.size()) == sign) {
                out += in_power ? std::string(1, plain) : std::string("^") + plain;
                in_power = matched = true;
                i += sign.size();
                break;
            }
        }
        if (matched) {
            continue;
        }
        // Any other character ends the run, so the next superscript opens a new power.
        in_power = false;
        // Subscripts: "log₂ 8" is "log 2 8", as "\log_2 8" reads.
        if (s.substr(i, 2) == "\xE2\x82" && i + 2 < s.size()) {
            const auto last = static_cast<unsigned char>(s[i + 2]);
            if (last >= 0x80 && last <= 0x89) {
                out += std::string(" ") + static_cast<char>('0' + (last - 0x80));
                i += 3;
                continue;
            }
        }
        for (const auto& [sign, plain] : typed_signs()) {
            if (s.substr(i, sign.size()) == sign) {
                out += plain;
                i += sign.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            // An underscore becomes a space, so "\log_2 8", once untex has run, reads "log 2 8",
            // the same as the subscript form.
            out += s[i] == '_' ? ' ' : s[i];
            ++i;
        }
    }
    return out;
}

// Words that say "work this out" rather than what the sum is about.
const std::set<std::string>& sum_words() {
    static const std::set<std::string> words = {
        "solve",    "calculate",  "calculation", "evaluate",      "simplify",  "compute", "work",
        "find",     "determine",  "factorise",   "factorize",     "expand",    "value",   "answer",
        "equation", "expression", "problem",     "question",      "sum",       "working", "step",
        "show",     "please",     "help",        "differentiate", "integrate", "convert",
    };
    return words;
}
// Verbs that ask for working out whatever follows; the weaker ones only before two figures.
const std::set<std::string>& strong_verbs() {
    static const std::set<std::string> words = {
        "solve",     "calculate", "evaluate", "simplify",      "compute",
        "factorise", "factorize", "expand",   "differentiate", "integrate",
    };
    return words;
}

// A run of letters that stands for a quantity: a single letter ("x", "m") or one joined to a
// figure ("2x", "x2").
bool variable_at(std::string_view s, std::size_t begin, std::size_t end) {
    // "x" is one letter, "2x" has a digit before it and "x2" has one after it. A word like "and"
    // meets none of these, so a sign next to it is not counted.
    return end - begin == 1 || (begin > 0 && is_digit(s[begin - 1])) ||
           (end < s.size() && is_digit(s[end]));
}

// A span of the text, as byte offsets [begin, end), with its kind. Brackets are `other`.
struct Piece {
    enum Kind { figure, letters, sign, other } kind = other;
    std::size_t begin = 0, end = 0;
};

std::vector<Piece> pieces(std::string_view s) {
    std::vector<Piece> out;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (is_digit(c)) {
            std::size_t end = i;
            while (end < s.size()) {
                if (is_digit(s[end])) {
                    ++end;
                } else if (s[end] == '.' && end + 1 < s.size() && is_digit(s[end + 1])) {
                    ++end;
                } else if (s[end] == ',' && end + 3 < s.size() && is_digit(s[end + 1]) &&
                           is_digit(s[end + 2]) && is_digit(s[end + 3]) &&
                           (end + 4 >= s.size() || !is_digit(s[end + 4]))) {
                    // "20,000" is one figure; "4, 7" and "4,7" are two.
                    ++end;
                } else {
                    break;
                }
            }
            out.push_back({Piece::figure, i, end});
            i = end;
        } else if (is_letter(c)) {
            std::size_t end = i;
            while (end < s.size() && is_letter(s[end])) {
                ++end;
            }
            out.push_back({Piece::letters, i, end});
            i = end;
        } else if (std::string_view("+-*/=^%").find(c) != std::string_view::npos) {
            out.push_back({Piece::sign, i, i + 1});
            ++i;
        } else if (s.substr(i, 3) == "√") {
            out.push_back({Piece::sign, i, i + 3});
            i += 3;
        } else if (c == '(' || c == ')') {
            out.push_back({Piece::other, i, i + 1});
            ++i;
        } else {
            // Spaces, punctuation and other bytes make no piece. Only the pieces' order matters
            // from here on.
            ++i;
        }
    }
    return out;
}

std::string figure_text(std::string_view raw) {
    std::string f;
    for (const char c : raw) {
        // Commas are stripped: "20,000" gives "20000".
        if (c != ',') {
            f += c;
        }
    }
    // Trailing zeros are cut only after a decimal point: "2.50" becomes "2.5" and "3.0" becomes
    // "3", while "300" keeps its zeros.
    if (f.find('.') != std::string::npos) {
        while (f.back() == '0') {
            f.pop_back();
        }
        if (f.back() == '.') {
            f.pop_back();
        }
    }
    // Leading zeros go, but one stays before a point: "00.5" gives "0.5", and "0.0" has already
    // become "0".
    const auto first = f.find_first_not_of('0');
    if (first == std::string::npos) {
        return "0";
    }
    return f.substr(f[first] == '.' ? first - 1 : first);
}

// Whether the words of `wanted` are all among `have`: the same word, or one that shares its
// first five letters ("factorise", "factorisation").
bool all_among(const std::vector<std::string>& wanted, const std::vector<std::string>& have) {
    // An empty `wanted` is true, since all_of over nothing holds. Words of four letters or fewer
    // must match exactly.
    return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) {
        return std::any_of(have.begin(), have.end(), [&](const std::string& h) {
            return h == w || (w.size() >= 5 && h.size() >= 5 && h.compare(0, 5, w, 0, 5) == 0);
        });
    });
}

}  // namespace

SumForm sum_form(std::string_view text) {
    // untex runs first, so the signs it writes, such as "√", pass through untyped like typed ones.
    std::string s = untyped(untex(text));
    // "sqrt 12" and "sqrt(12)" are "√12"; "x squared" is "x^2".
    std::string lower = s;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [word, sign] :
         {std::pair<std::string, std::string>{"sqrt", "√"}, {"squared", "^2"}, {"cubed", "^3"}}) {
        for (auto at = lower.find(word); at != std::string::npos; at = lower.find(word, at)) {
            // Only whole words are replaced, so the "squared" inside "squaredance" stays as it is.
            const bool whole =
                (at == 0 || !is_letter(lower[at - 1])) &&
                (at + word.size() >= lower.size() || !is_letter(lower[at + word.size()]));
            if (!whole) {
                at += word.size();
                continue;
            }
            s.replace(at, word.size(), sign);
            lower.replace(at, word.size(), sign);
            at += sign.size();
        }
    }
    SumForm form;
    const auto all = pieces(s);
    // What stands beside a sign decides whether it is one: "2x + 5", "s^-1" and "-3" hold signs,
    // "well-known" and "and/or" do not.
    auto operand = [&](std::size_t i) {
        const Piece& p = all[i];
        return p.kind == Piece::figure ||
               (p.kind == Piece::letters && variable_at(s, p.begin, p.end)) ||
               (p.kind == Piece::other);
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Piece& p = all[i];
        if (p.kind == Piece::figure) {
            form.figures.push_back(figure_text(s.substr(p.begin, p.end - p.begin)));
            continue;
        }
        if (p.kind != Piece::sign) {
            continue;
        }
        const std::string sign = s.substr(p.begin, p.end - p.begin);
        const bool has_left = i > 0;
        const bool has_right = i + 1 < all.size();
        const bool left_sign = has_left && all[i - 1].kind == Piece::sign;
        // A right side also counts when it is a minus ("2*-3"), a square root ("2+√3") or any sign
        // after "^" ("s^-1").
        const bool right_operand =
            has_right && (operand(i + 1) || (all[i + 1].kind == Piece::sign &&
                                             (s[all[i + 1].begin] == '-' || sign == "^" ||
                                              s.substr(all[i + 1].begin, 3) == "√")));
        bool counts = false;
        // "%" counts only after a figure, as in "5%".
        if (sign == "%") {
            counts = has_left && all[i - 1].kind == Piece::figure;
        } else if (sign == "^") {
            counts = has_left && all[i - 1].kind != Piece::sign && right_operand;
        } else if (sign == "-" || sign == "+" || sign == "√") {
            counts = (!has_left || left_sign || operand(i - 1) || sign == "√") && right_operand;
        } else {
            // "*", "/" and "=" need operands on both sides: the "/" in "and/or" is dropped because
            // "and" is not a variable.
            counts = has_left && (operand(i - 1)) && right_operand;
        }
        if (counts) {
            form.operators += sign;
        }
    }
    // The words come from `s`, so they are read after the TeX and typed signs are rewritten.
    for (auto& w : content_words(s)) {
        if (!sum_words().count(w)) {
            form.words.push_back(std::move(w));
        }
    }
    return form;
}

bool is_sum(std::string_view message) {
    const SumForm form = sum_form(message);
    // Without a figure there is no sum, whatever the words say.
    if (form.figures.empty()) {
        return false;
    }
    // Any counted operator other than "%" is an expression. "5%" on its own is not.
    const bool expression = form.operators.find_first_not_of('%') != std::string::npos;
    if (expression) {
        return true;
    }
    const std::string lower = lower_ascii(message);
    const auto words = words_of(lower);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i].lower;
        const std::string next = i + 1 < words.size() ? words[i + 1].lower : "";
        // A strong verb makes a sum whenever the message holds a figure, even a single one.
        if (strong_verbs().count(w)) {
            return true;
        }
        const bool weak = w == "find" || w == "determine" || w == "convert" || w == "what's" ||
                          (w == "work" && next == "out") || (w == "what" && next == "is") ||
                          (w == "how" && (next == "much" || next == "many"));
        // A weaker phrase needs two figures: "What is 5% of 200?" has "what is" with 5 and 200, so
        // it is a sum.
        if (weak && form.figures.size() >= 2) {
            return true;
        }
    }
    return false;
}

const Question* same_sum(const Bank& bank, std::string_view message) {
    const SumForm asked = sum_form(message);
    if (asked.figures.empty()) {
        return nullptr;
    }
    for (const auto& q : bank.questions) {
        // Most questions lack one of the figures: they are passed over before being read whole.
        if (!std::all_of(asked.figures.begin(), asked.figures.end(), [&](const std::string& f) {
                return q.text.find(f) != std::string::npos;
            })) {
            continue;
        }
        const SumForm form = sum_form(q.text);
        // Figures and operators must be equal, in the same order. The message's words need only
        // appear among the question's words.
        if (form.figures == asked.figures && form.operators == asked.operators &&
            all_among(asked.words, form.words)) {
            return &q;
        }
    }
    return nullptr;
}

}  // namespace bot
