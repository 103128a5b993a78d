#include "bot/quiz_builder.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

#include "bot/key_terms.hpp"
#include "bot/study_helper.hpp"
#include "json_body.hpp"

namespace bot {

namespace {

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

// The words of a text that carry meaning, and its figures, in lower case.
std::vector<std::string> lower_words(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& w : words_of(text)) {
        if (w.content || w.figure) {
            out.push_back(w.lower);
        }
    }
    return out;
}

// A key term of the notes, over all the sentences that use it.
struct Term {
    TermKind kind = TermKind::noun;
    std::string key;
    NameKind name = NameKind::other;
    std::uint32_t topics = 0;
    int uses = 0;
    // As the notes write it in each number they use it in ("cell", "cells"), with the words of
    // that form that carry meaning.
    struct Form {
        std::string shown;
        std::vector<std::string> words;
    };
    std::map<Number, Form> forms;
    std::vector<std::string> words;  // lower case, of its first form
    std::optional<Figure> figure;
};

using TermId = std::pair<TermKind, std::string>;

std::map<TermId, Term> terms_of(const std::vector<std::vector<Mention>>& mentions) {
    std::map<TermId, Term> terms;
    for (const auto& in_sentence : mentions) {
        for (const Mention& m : in_sentence) {
            Term& t = terms[{m.kind, m.key}];
            if (t.uses++ == 0) {
                t.kind = m.kind;
                t.key = m.key;
                t.name = m.name;
                t.topics = m.topics;
                t.words = m.words;
                t.figure = m.figure;
            }
            if (!t.forms.count(m.number)) {
                t.forms.emplace(m.number, Term::Form{m.shown, lower_words(m.shown)});
            }
        }
    }
    return terms;
}

// The term's form in `number`, when the notes use it so: a plural for a plural.
const Term::Form* form_in(const Term& t, Number number) {
    if (number == Number::either) {
        return &t.forms.begin()->second;
    }
    for (const Number n : {number, Number::either}) {
        if (const auto it = t.forms.find(n); it != t.forms.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

// How much of the text's recurring vocabulary a sentence carries, tempered by its length.
double score_of(const std::vector<Word>& words, const std::map<std::string, int>& frequency) {
    std::set<std::string> seen;
    double sum = 0;
    std::size_t content = 0;
    for (const auto& w : words) {
        if (!w.content) {
            continue;
        }
        ++content;
        const auto it = frequency.find(w.stem);
        if (it != frequency.end() && it->second > 1 && seen.insert(w.stem).second) {
            sum += it->second;
        }
    }
    return content == 0 ? 0 : sum / std::sqrt(static_cast<double>(content));
}

bool any_related(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return std::any_of(a.begin(), a.end(), [&](const std::string& x) {
        return std::any_of(b.begin(), b.end(), [&](const std::string& y) { return related(x, y); });
    });
}

// Whether a word reads after "a" or "an": "an" before a vowel, "a" before anything else.
bool fits_article(const std::string& article, const std::string& word) {
    const bool vowel =
        !word.empty() && std::string("aeiouAEIOU").find(word[0]) != std::string::npos;
    return vowel == (article == "an");
}

// The sentence a question is made from.
struct Asked {
    std::string sentence;
    std::vector<Mention> mentions;
    std::vector<Word> all;           // its words
    std::vector<std::string> words;  // those that carry meaning and its figures, lower case
    std::vector<double> figures;     // the values of its figures, asked about or not

    Asked(std::string s, std::vector<Mention> m)
        : sentence(std::move(s)), mentions(std::move(m)), all(words_of(sentence)) {
        for (const auto& w : all) {
            if (w.content || w.figure) {
                words.push_back(w.lower);
            }
            if (w.figure) {
                std::string digits = w.text;
                digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
                figures.push_back(std::strtod(digits.c_str(), nullptr));
            }
        }
    }
};

// Three wrong options for the answer `m`: other terms of the notes of its kind, in its number,
// none a form of a word of the sentence (which would be a second right answer or give the
// answer away) nor of the answer or of each other, the likest first; for a figure, the notes'
// figures like it and then made-up ones. Fewer when the notes do not have them.
std::vector<std::string> distractors(const Mention& m, const Asked& asked,
                                     const std::map<TermId, Term>& terms) {
    std::vector<std::string> out;
    if (m.kind == TermKind::figure) {
        // No figure of the sentence, asked about or not: each is a right answer somewhere.
        std::vector<double> taken = asked.figures;
        struct Near {
            double distance;
            double value;
        };
        std::vector<Near> near;
        for (const auto& [id, t] : terms) {
            if (t.kind == TermKind::figure && figure_alike(*m.figure, *t.figure) &&
                std::none_of(taken.begin(), taken.end(),
                             [&](double v) { return v == t.figure->value; })) {
                near.push_back(
                    {std::abs(std::log(t.figure->value / m.figure->value)), t.figure->value});
            }
        }
        std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
            return a.distance != b.distance ? a.distance < b.distance : a.value < b.value;
        });
        for (const Near& n : near) {
            if (out.size() == 3) {
                break;
            }
            const std::string text = figure_text(*m.figure, n.value);
            if (std::find(out.begin(), out.end(), text) == out.end() && text != m.figure->text) {
                out.push_back(text);
                taken.push_back(n.value);
            }
        }
        const auto made = made_up_figures(*m.figure, 3 - out.size(), fnv(asked.sentence), taken);
        out.insert(out.end(), made.begin(), made.end());
        return out;
    }
    // "a" or "an" before the gap: a wrong option must read with it too.
    std::optional<std::string> article;
    for (std::size_t i = 1; i < asked.all.size(); ++i) {
        const Word& before = asked.all[i - 1];
        if (asked.all[i].begin == m.begin && before.end + 1 == m.begin &&
            (before.lower == "a" || before.lower == "an")) {
            article = before.lower;
        }
    }
    struct Candidate {
        int unlike;
        int uses;
        std::size_t length_gap;
        std::string shown;
        const std::vector<std::string>* words;
    };
    std::vector<Candidate> pool;
    for (const auto& [id, t] : terms) {
        if (t.kind != m.kind || t.key == m.key || (m.kind == TermKind::name && t.name != m.name)) {
            continue;
        }
        const Term::Form* form = form_in(t, m.number);
        if (!form || any_related(form->words, asked.words) ||
            (article && !fits_article(*article, form->shown))) {
            continue;
        }
        const int unlike = m.kind == TermKind::name ? (t.words.size() == m.words.size() ? 0 : 1)
                                                    : ((t.topics & m.topics) != 0 ? 0 : 1);
        const std::size_t a = m.shown.size(), b = form->shown.size();
        pool.push_back({unlike, t.uses, a > b ? a - b : b - a, form->shown, &form->words});
    }
    std::sort(pool.begin(), pool.end(), [](const Candidate& x, const Candidate& y) {
        if (x.unlike != y.unlike) {
            return x.unlike < y.unlike;
        }
        if (x.uses != y.uses) {
            return x.uses > y.uses;
        }
        if (x.length_gap != y.length_gap) {
            return x.length_gap < y.length_gap;
        }
        return x.shown < y.shown;
    });
    std::vector<const std::vector<std::string>*> chosen = {&m.words};
    for (const auto& c : pool) {
        if (out.size() == 3) {
            break;
        }
        if (std::none_of(chosen.begin(), chosen.end(), [&](const std::vector<std::string>* w) {
                return any_related(*w, *c.words);
            })) {
            chosen.push_back(c.words);
            out.push_back(c.shown);
        }
    }
    return out;
}

// Which of a sentence's terms to ask for first: one it defines, a figure, a name, a phrase,
// then a noun; of those, the one the notes use most.
int rank(const Mention& m) {
    if (m.defined) {
        return 0;
    }
    switch (m.kind) {
        case TermKind::figure:
            return 1;
        case TermKind::name:
            return 2;
        case TermKind::phrase:
            return 3;
        case TermKind::noun:
            return 4;
    }
    return 5;
}

std::string capital_first(std::string s) {
    if (!s.empty()) {
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    }
    return s;
}

// The question on the term `m` of the sentence, when it has three wrong options and no other
// form of the term in the sentence gives it away.
std::optional<QuizQuestion> question_on(const Mention& m, const Asked& asked,
                                        const std::map<TermId, Term>& terms) {
    std::vector<const Mention*> gaps;
    for (const Mention& other : asked.mentions) {
        if (other.kind == m.kind && other.key == m.key) {
            // The term written two ways would leave one gap that the answer does not fill.
            if (other.shown != m.shown) {
                return std::nullopt;
            }
            gaps.push_back(&other);
        }
    }
    // Another form of the term left in the sentence would give it away.
    std::vector<std::string> rest;
    for (const auto& w : asked.all) {
        const bool in_gap = std::any_of(gaps.begin(), gaps.end(), [&](const Mention* g) {
            return w.begin >= g->begin && w.end <= g->end;
        });
        if (!in_gap && (w.content || w.figure)) {
            rest.push_back(w.lower);
        }
    }
    if (any_related(m.words, rest)) {
        return std::nullopt;
    }
    auto others = distractors(m, asked, terms);
    if (others.size() < 3) {
        return std::nullopt;
    }
    QuizQuestion q;
    std::size_t at = 0;
    for (const Mention* g : gaps) {
        q.question += asked.sentence.substr(at, g->begin - at) + "_____";
        at = g->end;
    }
    q.question += asked.sentence.substr(at);
    std::string answer = m.shown;
    if (m.kind == TermKind::figure) {
        // Figures in order, the answer where its size puts it.
        q.options = others;
        q.options.push_back(answer);
        std::sort(q.options.begin(), q.options.end(),
                  [](const std::string& a, const std::string& b) {
                      auto value = [](std::string s) {
                          s.erase(std::remove(s.begin(), s.end(), ','), s.end());
                          return std::strtod(s.c_str(), nullptr);
                      };
                      return value(a) < value(b);
                  });
        q.answer = static_cast<int>(std::find(q.options.begin(), q.options.end(), answer) -
                                    q.options.begin());
    } else {
        q.answer = static_cast<int>(fnv(asked.sentence) % 4);
        q.options = others;
        q.options.insert(q.options.begin() + q.answer, answer);
    }
    // A gap where the sentence has a capital (its first word, a clause after a colon) gives
    // every option one.
    if (m.kind != TermKind::figure &&
        std::isupper(static_cast<unsigned char>(asked.sentence[gaps.front()->begin]))) {
        for (auto& o : q.options) {
            o = capital_first(o);
        }
    }
    std::set<std::string> distinct;
    for (const auto& o : q.options) {
        distinct.insert(lower_ascii(o));
    }
    if (distinct.size() != q.options.size()) {
        return std::nullopt;
    }
    q.explanation = "Your notes say: \u201C" + asked.sentence + "\u201D";
    return q;
}

}  // namespace

std::vector<QuizQuestion> build_quiz(std::string_view text, std::size_t count,
                                     const Lexicon& lexicon) {
    const auto all = sentences(headings_apart(text));
    const auto mentions = key_terms(all, lexicon);
    const auto terms = terms_of(mentions);
    std::map<std::string, int> frequency;
    for (const auto& s : all) {
        if (whole_sentence(s)) {
            for (const auto& w : words_of(s)) {
                if (w.content) {
                    ++frequency[w.stem];
                }
            }
        }
    }
    struct Candidate {
        std::size_t index;
        double score;
    };
    std::vector<Candidate> usable;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto n = word_count(all[i]);
        if (whole_sentence(all[i]) && n >= 6 && n <= 45 && plain(all[i]) && !mentions[i].empty()) {
            usable.push_back({i, score_of(words_of(all[i]), frequency)});
        }
    }
    std::stable_sort(usable.begin(), usable.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

    std::vector<std::pair<std::size_t, QuizQuestion>> made;
    std::set<TermId> used;
    std::set<std::string> asked_sentences;
    // Figures first, up to a third of the quiz when the notes have them; then the rest by how
    // central their sentence is.
    const std::size_t figures = (count + 2) / 3;
    for (const bool figures_only : {true, false}) {
        const std::size_t goal = figures_only ? std::min(count, figures) : count;
        for (const auto& c : usable) {
            if (made.size() >= goal) {
                break;
            }
            const std::string& s = all[c.index];
            if (asked_sentences.count(s)) {
                continue;
            }
            const Asked asked(s, mentions[c.index]);
            std::vector<const Mention*> keys;
            for (const Mention& m : asked.mentions) {
                if ((!figures_only || m.kind == TermKind::figure) && !used.count({m.kind, m.key})) {
                    keys.push_back(&m);
                }
            }
            std::stable_sort(keys.begin(), keys.end(), [&](const Mention* a, const Mention* b) {
                if (rank(*a) != rank(*b)) {
                    return rank(*a) < rank(*b);
                }
                return terms.at({a->kind, a->key}).uses > terms.at({b->kind, b->key}).uses;
            });
            for (const Mention* key : keys) {
                if (auto q = question_on(*key, asked, terms)) {
                    used.insert({key->kind, key->key});
                    asked_sentences.insert(s);
                    made.push_back({c.index, std::move(*q)});
                    break;
                }
            }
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

// A term the text uses, for a title: the form to show (as written inside a sentence) and how
// often it comes.
struct TitleTerm {
    std::string shown;
    bool figure = false;
    int frequency = 0;
};

// The words that introduce a name ("is called chlorophyll"): notes of definitions use them more
// than any term they define.
bool naming(const std::string& lower) {
    static const std::set<std::string> words = {"called", "known", "named", "termed"};
    return words.count(lower) > 0;
}

// The terms of the whole sentences: headings, footers and page numbers give none.
std::map<std::string, TitleTerm> title_terms(const std::vector<std::string>& all) {
    std::map<std::string, TitleTerm> terms;
    for (const auto& s : all) {
        if (!whole_sentence(s)) {
            continue;
        }
        const auto words = words_of(s);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const Word& w = words[i];
            if (!(w.figure || (w.content && w.letters >= 4 && !naming(w.lower)))) {
                continue;
            }
            TitleTerm& t = terms[w.stem];
            ++t.frequency;
            t.figure = w.figure;
            // The first word of a sentence is capitalised for its place, not as a name.
            if (i > 0 && (t.shown.empty() || t.shown == w.lower)) {
                t.shown = w.text;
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
    const auto terms = title_terms(sentences(headings_apart(text)));
    const TitleTerm* top = nullptr;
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
