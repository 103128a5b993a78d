#include "bot/quiz_builder.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

#include "bot/study_helper.hpp"
#include "json_body.hpp"

namespace bot {

namespace {

// A term the text uses: the form to show (as written inside a sentence), how often it comes.
struct Term {
    std::string shown;
    bool figure = false;
    bool proper = false;  // written with a capital inside a sentence: a name
    int frequency = 0;
};

// The words that introduce a name ("is called chlorophyll", "known as xylem"): notes of
// definitions use them more than any term they define, and a gap there asks about grammar.
bool naming(const std::string& lower) {
    static const std::set<std::string> words = {"called", "known", "named", "termed"};
    return words.count(lower) > 0;
}

bool askable(const Word& w) {
    return w.figure || (w.content && w.letters >= 4 && !naming(w.lower));
}

// Sentences whose text the quiz player would read as markup or maths are left out.
bool plain(const std::string& s) {
    return s.find_first_of("$<>\\_") == std::string::npos;
}

std::uint32_t fnv(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (const char c : s) {
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return h;
}

// A line that reads as a heading (short, capitalised, without a sentence's end) stands apart
// from the sentence after it, as a page's heading does: extracted PDF text and typed notes put
// only a line break after one.
std::string headings_apart(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = std::min(text.find('\n', at), text.size());
        std::string line(text.substr(at, end - at));
        const auto first = line.find_first_not_of(" \t\r\f");
        const auto last = line.find_last_not_of(" \t\r\f");
        const bool heading =
            first != std::string::npos && std::isupper(static_cast<unsigned char>(line[first])) &&
            std::string(".!?:;,").find(line[last]) == std::string::npos && word_count(line) <= 8;
        out += heading ? "\n\n" + line + "\n\n" : line + (end < text.size() ? "\n" : "");
        at = end + 1;
    }
    return out;
}

// The ending that marks a word's kind ("-ing", "-ed", a plural's "-s"...), so that a wrong
// option reads as grammatically as the right one.
std::string ending(const std::string& word) {
    for (const char* e : {"ing", "ed", "tion", "sion", "ly", "er", "al", "ous", "ive", "s"}) {
        const std::string_view end(e);
        if (word.size() > end.size() + 2 &&
            word.compare(word.size() - end.size(), end.size(), end) == 0) {
            return std::string(end);
        }
    }
    return "";
}

// The terms of the whole sentences: headings, footers and page numbers give none.
std::map<std::string, Term> terms_of(const std::vector<std::string>& all) {
    std::map<std::string, Term> terms;
    for (const auto& s : all) {
        if (!whole_sentence(s)) {
            continue;
        }
        const auto words = words_of(s);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const Word& w = words[i];
            if (!askable(w)) {
                continue;
            }
            Term& t = terms[w.stem];
            ++t.frequency;
            t.figure = w.figure;
            // The first word of a sentence is capitalised for its place, not as a name.
            if (i > 0 && (t.shown.empty() || t.shown == w.lower)) {
                t.shown = w.text;
                t.proper = std::isupper(static_cast<unsigned char>(w.text[0])) != 0;
            }
        }
    }
    for (auto& [stem, t] : terms) {
        if (t.shown.empty()) {
            t.shown = stem;
        }
    }
    return terms;
}

// How much of the text's recurring vocabulary a sentence carries, tempered by its length.
double score_of(const std::vector<Word>& words, const std::map<std::string, Term>& terms) {
    std::set<std::string> seen;
    double sum = 0;
    std::size_t content = 0;
    for (const auto& w : words) {
        if (!w.content) {
            continue;
        }
        ++content;
        const auto it = terms.find(w.stem);
        if (it != terms.end() && it->second.frequency > 1 && seen.insert(w.stem).second) {
            sum += it->second.frequency;
        }
    }
    return content == 0 ? 0 : sum / std::sqrt(static_cast<double>(content));
}

// Whether two lower-case words are forms of one ("supply", "supplied"; "elastic",
// "elasticity"; "50", "500"): as two options both would read as right, and a form left in the
// question would give its answer away.
bool related(const std::string& a, const std::string& b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) {
        ++n;
    }
    return n >= 5 || n == std::min(a.size(), b.size());
}

// Three other terms of the text of the answer's kind, none in the sentence itself (which
// would make it a second right answer), the likest first: a name for a name, a similar length.
std::vector<std::string> distractors(const std::string& key, const Term& answer,
                                     const std::vector<std::string>& in_sentence,
                                     const std::map<std::string, Term>& terms) {
    struct Candidate {
        int unlike;
        int other_ending;
        std::size_t length_gap;
        int frequency;
        std::string shown;
    };
    std::vector<Candidate> pool;
    for (const auto& [stem, t] : terms) {
        const std::string shown = lower_ascii(t.shown);
        if (stem == key || t.figure != answer.figure ||
            std::any_of(in_sentence.begin(), in_sentence.end(),
                        [&](const std::string& w) { return related(w, shown); })) {
            continue;
        }
        const std::size_t a = answer.shown.size(), b = t.shown.size();
        pool.push_back({t.proper == answer.proper ? 0 : 1,
                        ending(lower_ascii(t.shown)) == ending(lower_ascii(answer.shown)) ? 0 : 1,
                        a > b ? a - b : b - a, t.frequency, t.shown});
    }
    std::sort(pool.begin(), pool.end(), [](const Candidate& x, const Candidate& y) {
        if (x.unlike != y.unlike) {
            return x.unlike < y.unlike;
        }
        if (x.other_ending != y.other_ending) {
            return x.other_ending < y.other_ending;
        }
        if (x.length_gap != y.length_gap) {
            return x.length_gap < y.length_gap;
        }
        if (x.frequency != y.frequency) {
            return x.frequency > y.frequency;
        }
        return x.shown < y.shown;
    });
    std::vector<std::string> taken = {lower_ascii(answer.shown)};
    std::vector<std::string> out;
    for (const auto& c : pool) {
        if (out.size() == 3) {
            break;
        }
        const std::string l = lower_ascii(c.shown);
        if (std::none_of(taken.begin(), taken.end(),
                         [&](const std::string& t) { return related(t, l); })) {
            taken.push_back(l);
            out.push_back(c.shown);
        }
    }
    return out;
}

}  // namespace

std::vector<QuizQuestion> build_quiz(std::string_view text, std::size_t count) {
    const auto all = sentences(headings_apart(text));
    const auto terms = terms_of(all);
    struct Candidate {
        std::size_t index;
        double score;
        std::vector<Word> words;
    };
    std::vector<Candidate> usable;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto n = word_count(all[i]);
        if (whole_sentence(all[i]) && n >= 6 && n <= 45 && plain(all[i])) {
            auto words = words_of(all[i]);
            const double score = score_of(words, terms);
            usable.push_back({i, score, std::move(words)});
        }
    }
    std::stable_sort(usable.begin(), usable.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

    std::vector<std::pair<std::size_t, QuizQuestion>> made;
    std::set<std::string> used;
    std::set<std::string> asked_sentences;
    for (const auto& c : usable) {
        if (made.size() == count) {
            break;
        }
        const std::string& s = all[c.index];
        if (!asked_sentences.insert(s).second) {
            continue;
        }
        std::vector<std::string> in_sentence;
        for (const auto& w : c.words) {
            in_sentence.push_back(w.lower);
        }
        // Key terms by weight: one the text comes back to, a long word or a figure; never the
        // first word, whose blank would leave the sentence no start.
        std::vector<std::pair<double, std::size_t>> keys;
        for (std::size_t w = 1; w < c.words.size(); ++w) {
            const Word& word = c.words[w];
            if (!askable(word) || used.count(word.stem)) {
                continue;
            }
            // Another form of the term left in the sentence would give it away; the term written
            // two ways ("Cost-push", "costs") would leave one gap that the answer does not fill.
            const bool unfit = std::any_of(c.words.begin(), c.words.end(), [&](const Word& other) {
                return other.stem == word.stem ? other.text != word.text
                                               : related(other.lower, word.lower);
            });
            if (unfit) {
                continue;
            }
            const double weight = terms.at(word.stem).frequency + (word.text.size() >= 7 ? 1 : 0) +
                                  (word.figure ? 1 : 0);
            if (weight >= 2) {
                keys.push_back({-weight, w});
            }
        }
        std::stable_sort(keys.begin(), keys.end());
        for (const auto& [weight, w] : keys) {
            const Word& key = c.words[w];
            Term answer = terms.at(key.stem);
            // The option shows the term as this sentence writes it.
            answer.shown = key.text;
            const auto others = distractors(key.stem, answer, in_sentence, terms);
            if (others.size() < 3) {
                continue;
            }
            std::string question;
            std::size_t at = 0;
            for (const auto& word : c.words) {
                if (word.stem == key.stem) {
                    question += s.substr(at, word.begin - at) + "_____";
                    at = word.end;
                }
            }
            question += s.substr(at);
            QuizQuestion q;
            q.question = question;
            q.answer = static_cast<int>(fnv(s) % 4);
            q.options = others;
            q.options.insert(q.options.begin() + q.answer, answer.shown);
            q.explanation = "Your notes say: \u201C" + s + "\u201D";
            used.insert(key.stem);
            made.push_back({c.index, std::move(q)});
            break;
        }
    }
    std::sort(made.begin(), made.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QuizQuestion> out;
    for (auto& [i, q] : made) {
        out.push_back(std::move(q));
    }
    return out;
}

namespace {

// A line of a text, trimmed, and whether it stands right under the line before (no blank line
// between them).
struct Line {
    std::string text;
    bool follows = false;
};

// The lines of a text that are not blank.
std::vector<Line> lines_of(std::string_view text) {
    std::vector<Line> out;
    bool follows = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto end = std::min(text.find('\n', at), text.size());
        std::string line = trim(text.substr(at, end - at));
        if (line.empty()) {
            follows = false;
        } else {
            out.push_back({std::move(line), follows});
            follows = true;
        }
        at = end + 1;
    }
    return out;
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// A line that says nothing about the notes and so is never their title: a page number or
// counter ("3", "1/4", "Page 2 of 9"), a date or time, a web address (a page printed from a
// browser heads and foots itself with its address, "about:blank" when it has none), or a
// placeholder name ("Untitled").
bool filler(const std::string& line) {
    if (std::none_of(line.begin(), line.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; })) {
        return true;
    }
    const std::string lower = lower_ascii(line);
    const std::string first = lower.substr(0, lower.find_first_of(" \t"));
    for (const char* address : {"about:", "http:", "https:", "file:", "www."}) {
        if (first.rfind(address, 0) == 0) {
            return true;
        }
    }
    if (first.find("://") != std::string::npos || first.rfind("untitled", 0) == 0) {
        return true;
    }
    // A date first ("5/3/24, 10:15 AM"): the header a browser prints.
    const auto slash = first.find('/');
    if (slash != std::string::npos && all_digits(first.substr(0, slash))) {
        return true;
    }
    // "Page 2", "Page 2 of 9", "page 2/9".
    if (first == "page") {
        std::string rest = lower.substr(4);
        for (const char* noise : {" of ", "/", " "}) {
            for (auto at = rest.find(noise); at != std::string::npos; at = rest.find(noise)) {
                rest.erase(at, std::string_view(noise).size());
            }
        }
        return all_digits(rest);
    }
    return false;
}

// A line that reads as a heading: short, begun with a capital or a figure, without a
// sentence's end, a label's closing colon or what the player would read as maths or markup.
bool heading_like(const std::string& line) {
    const unsigned char start = static_cast<unsigned char>(line.front());
    return (std::isupper(start) || std::isdigit(start)) && text_length(line) <= 80 &&
           word_count(line) <= 12 && std::string(".!?:;,").find(line.back()) == std::string::npos &&
           line.find_first_of("$<>\\") == std::string::npos;
}

// Mostly capital letters: a kicker or a school's name over the real title, not the title.
bool shouting(const std::string& line) {
    std::size_t letters = 0, capitals = 0;
    for (const char c : line) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            ++letters;
            capitals += std::isupper(static_cast<unsigned char>(c)) ? 1 : 0;
        }
    }
    return letters > 0 && capitals * 3 >= letters * 2;
}

// The notes' first heading: of the heading lines they open with (fillers passed over), the
// first that is not in capitals, else the first; "" when they open with a sentence. A heading
// wrapped onto a second line (its rest begun in lower case right under it) is taken whole.
std::string first_heading(std::string_view text) {
    const auto lines = lines_of(text);
    std::vector<std::string> opening;
    for (std::size_t i = 0; i < lines.size() && opening.size() < 3; ++i) {
        std::string line = lines[i].text;
        if (filler(line)) {
            continue;
        }
        while (i + 1 < lines.size() && lines[i + 1].follows &&
               std::islower(static_cast<unsigned char>(lines[i + 1].text[0])) &&
               heading_like(line + " " + lines[i + 1].text)) {
            line += " " + lines[++i].text;
        }
        if (!heading_like(line)) {
            break;
        }
        opening.push_back(line);
    }
    for (const auto& line : opening) {
        if (!shouting(line)) {
            return line;
        }
    }
    return opening.empty() ? "" : opening.front();
}

std::string main_term_title(std::string_view text) {
    const auto terms = terms_of(sentences(headings_apart(text)));
    const Term* top = nullptr;
    for (const auto& [stem, t] : terms) {
        if (!t.figure && t.frequency >= 2 && (!top || t.frequency > top->frequency)) {
            top = &t;
        }
    }
    if (!top) {
        return "";
    }
    std::string shown = top->shown;
    shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    return "Notes on " + shown;
}

}  // namespace

std::string quiz_title(std::string_view text, std::string_view fallback) {
    std::string title = first_heading(text);
    if (title.empty()) {
        title = main_term_title(text);
    }
    return title.empty() ? std::string(fallback) : title;
}

std::string pdf_quiz_title(std::string_view text, std::string_view file_name) {
    std::string title = first_heading(text);
    if (!title.empty()) {
        return title;
    }
    // The name as the student knows it, without a folder or the ".pdf"; "my_notes" reads as
    // "my notes".
    std::string name(file_name.substr(file_name.find_last_of("/\\") + 1));
    if (name.size() >= 4 && lower_ascii(name.substr(name.size() - 4)) == ".pdf") {
        name.erase(name.size() - 4);
    }
    std::replace(name.begin(), name.end(), '_', ' ');
    name = trim(name);
    const std::string lower = lower_ascii(name);
    if (!name.empty() && !filler(name) && lower != "about blank" && lower != "about-blank" &&
        lower != "document" && lower != "download") {
        return name;
    }
    title = main_term_title(text);
    return title.empty() ? "Your PDF" : title;
}

}  // namespace bot
