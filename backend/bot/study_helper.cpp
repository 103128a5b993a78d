#include "bot/study_helper.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "json_body.hpp"

namespace bot {

const char* const kSourceLine =
    "From Mentorvale's local study helper, which works only from this page's own text: no AI "
    "model wrote this.";

namespace {

// Words that carry no meaning of their own, and the words of asking itself.
const std::set<std::string>& stop_words() {
    static const std::set<std::string> words = {
        "a",       "about",   "above",   "after",   "again",   "against", "all",    "also",
        "am",      "an",      "and",     "any",     "are",     "as",      "at",     "be",
        "because", "been",    "before",  "being",   "below",   "between", "both",   "but",
        "by",      "can",     "could",   "did",     "do",      "does",    "doing",  "done",
        "down",    "during",  "each",    "either",  "else",    "even",    "ever",   "every",
        "few",     "for",     "from",    "further", "get",     "gets",    "give",   "given",
        "gives",   "had",     "has",     "have",    "having",  "he",      "her",    "here",
        "hers",    "him",     "his",     "how",     "however", "i",       "if",     "in",
        "into",    "is",      "it",      "its",     "itself",  "just",    "let",    "like",
        "made",    "make",    "makes",   "many",    "may",     "me",      "might",  "more",
        "most",    "much",    "must",    "my",      "neither", "no",      "nor",    "not",
        "now",     "of",      "off",     "often",   "on",      "once",    "one",    "only",
        "or",      "other",   "our",     "out",     "over",    "own",     "per",    "same",
        "say",     "says",    "she",     "should",  "so",      "some",    "such",   "than",
        "that",    "the",     "their",   "them",    "then",    "there",   "these",  "they",
        "this",    "those",   "through", "thus",    "to",      "too",     "two",    "under",
        "until",   "up",      "upon",    "us",      "use",     "used",    "uses",   "using",
        "very",    "was",     "way",     "we",      "well",    "were",    "what",   "when",
        "where",   "whether", "which",   "while",   "who",     "whom",    "whose",  "why",
        "will",    "with",    "within",  "without", "would",   "yet",     "you",    "your",
        "it's",    "don't",   "doesn't", "isn't",   "can't",   "i'm",     "what's", "that's",
        "there's", "let's",   "s",       "t",
    };
    return words;
}

// Words of a question that are about asking, not about the page's subject.
const std::set<std::string>& asking_words() {
    static const std::set<std::string> words = {
        "page",      "pages",     "explain",  "tell",       "mean",     "means",     "meaning",
        "please",    "vale",      "text",     "note",       "notes",    "know",      "find",
        "show",      "help",      "talk",     "talks",      "mention",  "mentions",  "said",
        "write",     "written",   "read",     "here",       "anything", "something", "thing",
        "things",    "want",      "need",     "understand", "happen",   "happens",   "happened",
        "work",      "works",     "describe", "define",     "simply",   "briefly",   "kindly",
        "pls",       "plz",       "abeg",     "quiz",       "ask",      "asks",      "asked",
        "summarise", "summarize", "summary",  "detail",     "role",     "roles",     "importance",
        "purpose",
    };
    return words;
}

bool is_word_byte(unsigned char c) {
    return std::isalnum(c) || c >= 0x80;
}

// Code points that separate words although they are not ASCII: general punctuation (dashes,
// curly quotes, the ellipsis), arrows, maths operators, and a few Latin-1 signs.
bool separates(char32_t cp) {
    return (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x2190 && cp <= 0x22FF) || cp == 0xA0 ||
           cp == 0xA1 || cp == 0xAB || cp == 0xB7 || cp == 0xBB || cp == 0xBF || cp == 0xD7 ||
           cp == 0xF7;
}

// The UTF-8 sequence at `at`: its code point and length (a stray byte counts as itself).
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t at) {
    const auto c = static_cast<unsigned char>(s[at]);
    const std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (n == 1 || at + n > s.size()) {
        return {c, 1};
    }
    char32_t cp = c & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
    }
    return {cp, n};
}

struct Token {
    std::size_t begin = 0, end = 0;  // bytes of the text it was read from
    std::string text;                // as written
    std::string lower;               // lower-case, curly apostrophes straightened
    std::string stem;                // `lower` with a plural's ending off
};

bool ends_with(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Folds plurals and possessives onto one form: "cells" and "cell's" are "cell", "processes"
// "process", "bodies" "body"; words such as "osmosis", "gas" and "class" stay as they are.
std::string stem_of(std::string w) {
    if (ends_with(w, "'s")) {
        w.erase(w.size() - 2);
    }
    if (w.size() > 4 && ends_with(w, "ies")) {
        return w.substr(0, w.size() - 3) + "y";
    }
    if (w.size() > 4 && (ends_with(w, "sses") || ends_with(w, "xes") || ends_with(w, "ches") ||
                         ends_with(w, "shes") || ends_with(w, "zes"))) {
        return w.substr(0, w.size() - 2);
    }
    if (w.size() > 3 && ends_with(w, "s") && !ends_with(w, "ss") && !ends_with(w, "us") &&
        !ends_with(w, "is") && !ends_with(w, "as")) {
        return w.substr(0, w.size() - 1);
    }
    return w;
}

std::vector<Token> tokens(std::string_view text) {
    std::vector<Token> out;
    Token word;
    auto flush = [&](std::size_t end) {
        // An apostrophe only joins letters: a quoted 'word' loses its quotes.
        while (!word.lower.empty() && word.lower.back() == '\'') {
            word.lower.pop_back();
            end -= word.text.back() == '\'' ? 1 : 3;
            word.text.erase(word.text.size() - (word.text.back() == '\'' ? 1 : 3));
        }
        if (!word.text.empty()) {
            word.end = end;
            word.stem = stem_of(word.lower);
            out.push_back(std::move(word));
        }
        word = Token{};
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto [cp, n] = decode(text, at);
        const auto c = static_cast<unsigned char>(text[at]);
        const bool apostrophe = cp == U'\'' || cp == U'\u2019';
        // "22.4" and "1,000" are one figure.
        const bool in_figure = (c == '.' || c == ',') && !word.text.empty() &&
                               std::isdigit(static_cast<unsigned char>(word.text.back())) &&
                               at + 1 < text.size() &&
                               std::isdigit(static_cast<unsigned char>(text[at + 1]));
        if ((apostrophe && !word.text.empty()) || in_figure ||
            (is_word_byte(c) && !separates(cp))) {
            if (word.text.empty()) {
                word.begin = at;
            }
            word.text.append(text.substr(at, n));
            word.lower += apostrophe ? "'"
                          : n == 1   ? std::string(1, static_cast<char>(std::tolower(c)))
                                     : std::string(text.substr(at, n));
        } else {
            flush(at);
        }
        at += n;
    }
    flush(text.size());
    return out;
}

// Letters of a word: ASCII ones, and any character from Latin-1's letters on ("ọ", "é").
std::size_t letters(const std::string& word) {
    std::size_t n = 0;
    for (std::size_t at = 0; at < word.size();) {
        const auto [cp, size] = decode(word, at);
        n += (cp < 0x80 && std::isalpha(static_cast<int>(cp))) || cp >= 0xC0 ? 1 : 0;
        at += size;
    }
    return n;
}

// A word that carries meaning: not a small word, and not a figure or a symbol ("2", "x"),
// which recur on a page of sums without saying what it is about.
bool is_content(const Token& t) {
    return !stop_words().count(t.lower) && !stop_words().count(t.stem) && letters(t.lower) >= 2;
}

// A figure worth asking for: "1665", "22.4" (a lone digit is too easy to guess).
bool is_figure(const Token& t) {
    return std::all_of(t.text.begin(), t.text.end(),
                       [](char c) {
                           return std::isdigit(static_cast<unsigned char>(c)) || c == '.' ||
                                  c == ',';
                       }) &&
           t.text.size() >= 2;
}

bool contains(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

// Words before a full stop that do not end a sentence.
bool abbreviation(const std::string& word) {
    static const std::set<std::string> list = {"e.g", "i.e", "mr", "mrs", "ms",     "dr", "prof",
                                               "st",  "vs",  "no", "fig", "approx", "cf", "ca"};
    if (list.count(lower_ascii(word))) {
        return true;
    }
    // An initial, as in "J. P. Clark", or dotted letters, as in "s.t.p." and "a.m.".
    return (word.size() == 1 && std::isupper(static_cast<unsigned char>(word[0]))) ||
           (word.find('.') != std::string::npos && word.size() <= 6 &&
            std::all_of(word.begin(), word.end(), [](char c) {
                return c == '.' || std::isalpha(static_cast<unsigned char>(c));
            }));
}

bool opens_sentence(std::string_view s, std::size_t at) {
    if (at >= s.size()) {
        return true;
    }
    const auto c = static_cast<unsigned char>(s[at]);
    if (std::isupper(c) || std::isdigit(c) || c == '"' || c == '\'' || c == '(' || c >= 0x80) {
        return true;
    }
    return false;
}

// The sentences' scores: how much of the page's recurring vocabulary each one carries. A word
// met once on the page counts for nothing; the sum is tempered by the sentence's length so
// that long sentences do not win by length alone.
std::vector<double> centrality(const std::vector<std::string>& sentences) {
    std::map<std::string, int> frequency;
    std::vector<std::vector<Token>> words;
    for (const auto& s : sentences) {
        words.emplace_back();
        for (auto& t : tokens(s)) {
            if (is_content(t)) {
                ++frequency[t.stem];
                words.back().push_back(std::move(t));
            }
        }
    }
    std::vector<double> scores;
    for (const auto& w : words) {
        std::set<std::string> seen;
        double sum = 0;
        for (const auto& t : w) {
            if (frequency[t.stem] > 1 && seen.insert(t.stem).second) {
                sum += frequency[t.stem];
            }
        }
        scores.push_back(w.empty() ? 0 : sum / std::sqrt(static_cast<double>(w.size())));
    }
    return scores;
}

std::size_t words_in(const std::string& sentence) {
    return tokens(sentence).size();
}

// Sentence indices by falling score; a tie goes to the earlier sentence.
std::vector<std::size_t> by_score(const std::vector<double>& scores,
                                  const std::vector<std::size_t>& among) {
    std::vector<std::size_t> order = among;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
    return order;
}

std::string page_name(const Reading& r) {
    return "page " + std::to_string(r.page) + " of \"" + (r.title.empty() ? "this note" : r.title) +
           "\"";
}

std::string capitalised(std::string s) {
    if (!s.empty()) {
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    }
    return s;
}

std::string bullets(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += "• " + l + "\n";
    }
    return out;
}

// "a", "a or b", "a, b or c".
std::string listed(const std::vector<std::string>& words, const std::string& last_join) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        out += (i == 0 ? "" : i + 1 == words.size() ? " " + last_join + " " : ", ") + words[i];
    }
    return out;
}

std::string summary_answer(const Reading& r, const std::vector<std::string>& all) {
    const std::size_t n = all.size();
    const std::size_t count =
        n <= 2 ? n : std::min<std::size_t>(4, std::max<std::size_t>(2, (n + 2) / 4));
    return "The key sentences of " + page_name(r) + ", in the page's own words:\n\n" +
           bullets(central_sentences(all, count));
}

std::string quiz_answer(const Reading& r, const std::vector<std::string>& all) {
    const auto questions = cloze_questions(all, 4);
    if (questions.empty()) {
        return capitalised(page_name(r)) +
               " has too few full sentences to make questions from. Try another page, or ask "
               "me to explain this one.\n";
    }
    static const char* const counts[] = {"", "One question", "Two questions", "Three questions",
                                         "Four questions"};
    std::string out = std::string(counts[questions.size()]) + " on " + page_name(r) +
                      ", made from its own sentences. Fill in each gap:\n\n";
    std::string answers;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const std::string number = std::to_string(i + 1) + ". ";
        out += number + questions[i].question + "\n";
        answers += (i == 0 ? "" : "; ") + number + questions[i].answer;
    }
    return out + "\nAnswers: " + answers + "\n";
}

std::string search_answer(std::string_view question, const Reading& r,
                          const std::vector<std::string>& all) {
    std::vector<std::string> terms;
    std::vector<std::string> asked;
    for (const auto& t : tokens(question)) {
        if (is_content(t) && !asking_words().count(t.lower) &&
            std::find(terms.begin(), terms.end(), t.stem) == terms.end()) {
            terms.push_back(t.stem);
            asked.push_back(t.lower);
        }
    }
    if (terms.empty()) {
        return "Ask me about a word or an idea on " + page_name(r) +
               ", or ask me to explain the page or to quiz you on it.\n";
    }
    const auto found = sentences_mentioning(all, terms, 4);
    if (found.empty()) {
        return capitalised(page_name(r)) + " does not mention " + listed(asked, "or") +
               ", so I can't answer that from this page. Try a word that appears on it, or ask "
               "me to explain the page or to quiz you on it.\n";
    }
    // Name only the asked words that the answer holds.
    std::set<std::string> present;
    for (const auto& f : found) {
        for (const auto& w : content_words(f)) {
            present.insert(w);
        }
    }
    std::vector<std::string> named;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (present.count(terms[i])) {
            named.push_back(asked[i]);
        }
    }
    return "What " + page_name(r) + " says about " + listed(named, "and") + ":\n\n" +
           bullets(found);
}

// A reader joins a page's lines with blanks, so a heading runs into the page's first sentence:
// "The cell theory The cell is the basic unit ...". The heading ends where a word that is not a
// small word like "the" or "in" meets a capitalised word that opens a sentence: a small word
// ("The", "When") or one followed by a lower-case word ("Diffusion is"). Names keep together
// ("the Central Bank", "physicist Robert Hooke").
std::vector<std::string> split_headings(const std::string& first) {
    std::vector<std::string> pieces;
    std::string rest = first;
    while (true) {
        const auto words = tokens(rest);
        std::size_t cut = std::string::npos;
        for (std::size_t w = 1; w + 1 < words.size() && w < 16 && cut == std::string::npos; ++w) {
            const Token& before = words[w - 1];
            const Token& word = words[w];
            const bool adjacent = word.begin == before.end + 1 && rest[before.end] == ' ';
            const bool capital = std::isupper(static_cast<unsigned char>(rest[word.begin])) &&
                                 !std::isupper(static_cast<unsigned char>(rest[word.begin + 1]));
            const bool lower_end = std::islower(static_cast<unsigned char>(rest[before.end - 1]));
            const bool opener = stop_words().count(word.lower) > 0 ||
                                std::islower(static_cast<unsigned char>(rest[words[w + 1].begin]));
            if (adjacent && capital && lower_end && opener && !stop_words().count(before.lower)) {
                cut = word.begin;
            }
        }
        if (cut == std::string::npos) {
            break;
        }
        pieces.push_back(rest.substr(0, cut - 1));
        rest = rest.substr(cut);
    }
    pieces.push_back(rest);
    return pieces;
}

// Whether a piece of text is a whole sentence, not a heading or a page number.
bool is_whole_sentence(const std::string& s) {
    std::string end = s;
    while (!end.empty() && (end.back() == '"' || end.back() == '\'' || end.back() == ')')) {
        end.pop_back();
    }
    if (ends_with(end, "”") || ends_with(end, "’")) {
        end.erase(end.size() - 3);
    }
    return !end.empty() && (end.back() == '.' || end.back() == '!' || end.back() == '?') &&
           words_in(s) >= 5;
}

}  // namespace

std::vector<Word> words_of(std::string_view text) {
    std::vector<Word> out;
    for (auto& t : tokens(text)) {
        Word w;
        w.begin = t.begin;
        w.end = t.end;
        w.content = is_content(t);
        w.figure = is_figure(t);
        w.letters = letters(t.lower);
        w.text = std::move(t.text);
        w.lower = std::move(t.lower);
        w.stem = std::move(t.stem);
        out.push_back(std::move(w));
    }
    return out;
}

std::vector<std::string> asked_terms(std::string_view question) {
    std::vector<std::string> stems, asked;
    for (const auto& t : tokens(question)) {
        if (is_content(t) && !asking_words().count(t.lower) &&
            std::find(stems.begin(), stems.end(), t.stem) == stems.end()) {
            stems.push_back(t.stem);
            asked.push_back(t.lower);
        }
    }
    return asked;
}

bool about_the_page(std::string_view question) {
    static const std::set<std::string> pointing = {"page", "pages", "this", "it",
                                                   "here", "above", "these"};
    // Names of what a page is or holds, which a scan shows only as a picture, and of the exam
    // it is read for.
    static const std::set<std::string> on_a_page = {
        "passage", "document", "chapter", "pdf",   "file",  "diagram",
        "picture", "image",    "figure",  "graph", "photo", "drawing",
        "scan",    "scanned",  "jamb",    "utme",  "exam",  "examiner",
    };
    const auto words = tokens(question);
    if (std::none_of(words.begin(), words.end(),
                     [](const Token& t) { return pointing.count(t.lower) > 0; })) {
        return false;
    }
    const auto asked = asked_terms(question);
    return std::all_of(asked.begin(), asked.end(),
                       [](const std::string& term) { return on_a_page.count(stem_of(term)) > 0; });
}

bool whole_sentence(const std::string& s) {
    return is_whole_sentence(s);
}

std::size_t word_count(const std::string& text) {
    return words_in(text);
}

Ask kind_of(std::string_view question) {
    const std::string q = lower_ascii(question);
    for (const char* w : {"quiz", "question", "jamb", "test me", "examiner"}) {
        if (contains(q, w)) {
            return Ask::quiz;
        }
    }
    for (const char* w :
         {"explain", "summar", "simpl", "sum up", "sum it up", "in short", "overview", "main point",
          "key point", "gist", "break it down", "break down", "tl;dr", "tldr", "this page about",
          "this about", "page is about", "page about"}) {
        if (contains(q, w)) {
            return Ask::summary;
        }
    }
    return Ask::search;
}

std::vector<std::string> sentences(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    auto push = [&](std::size_t end) {
        std::string s(text.substr(start, end - start));
        const auto first = s.find_first_not_of(" \t\r\n");
        if (first != std::string::npos) {
            s = s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
            // Runs of white space become one blank, as a reader joins a page's lines.
            std::string tidy;
            for (const char c : s) {
                const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
                if (!blank || (!tidy.empty() && tidy.back() != ' ')) {
                    tidy += blank ? ' ' : c;
                }
            }
            // A list item's own bullet would double the one the reply puts before each sentence.
            static constexpr std::string_view kBullet = "\xE2\x80\xA2";
            while (tidy.rfind(kBullet, 0) == 0) {
                tidy.erase(0, kBullet.size());
                tidy.erase(0, tidy.find_first_not_of(' ') == std::string::npos
                                  ? tidy.size()
                                  : tidy.find_first_not_of(' '));
            }
            if (!tidy.empty()) {
                out.push_back(tidy);
            }
        }
        start = end;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && i + 1 < text.size() && text[i + 1] == '\n') {
            push(i);
            continue;
        }
        if (c != '.' && c != '!' && c != '?') {
            continue;
        }
        std::size_t end = i + 1;
        // Closing quotes and brackets stay with their sentence.
        while (end < text.size()) {
            if (text[end] == '"' || text[end] == '\'' || text[end] == ')') {
                ++end;
            } else if (text.substr(end, 3) == "”" || text.substr(end, 3) == "’") {
                end += 3;
            } else {
                break;
            }
        }
        if (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\t') {
            continue;
        }
        std::size_t next = end;
        while (next < text.size() &&
               (text[next] == ' ' || text[next] == '\n' || text[next] == '\t')) {
            ++next;
        }
        if (!opens_sentence(text, next)) {
            continue;
        }
        if (c == '.') {
            std::size_t w = i;
            while (w > start && text[w - 1] != ' ' && text[w - 1] != '\n' && text[w - 1] != '(') {
                --w;
            }
            if (abbreviation(std::string(text.substr(w, i - w)))) {
                continue;
            }
        }
        push(end);
        i = end - 1;
    }
    push(text.size());
    if (!out.empty()) {
        auto pieces = split_headings(out.front());
        out.erase(out.begin());
        out.insert(out.begin(), pieces.begin(), pieces.end());
    }
    return out;
}

std::vector<std::string> content_words(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& t : tokens(text)) {
        if (is_content(t)) {
            out.push_back(t.stem);
        }
    }
    return out;
}

std::vector<std::string> central_sentences(const std::vector<std::string>& all, std::size_t count) {
    const auto scores = centrality(all);
    // Fragments (a heading, a page number) make no summary; when little else is there, they are
    // all there is.
    std::vector<std::size_t> full, every;
    for (std::size_t i = 0; i < all.size(); ++i) {
        every.push_back(i);
        if (is_whole_sentence(all[i])) {
            full.push_back(i);
        }
    }
    auto order = by_score(scores, full.empty() ? every : full);
    order.resize(std::min(count, order.size()));
    std::sort(order.begin(), order.end());
    std::vector<std::string> out;
    for (const auto i : order) {
        out.push_back(all[i]);
    }
    return out;
}

std::vector<Cloze> cloze_questions(const std::vector<std::string>& all, std::size_t most) {
    const auto scores = centrality(all);
    std::map<std::string, int> frequency;
    for (const auto& s : all) {
        for (const auto& w : content_words(s)) {
            ++frequency[w];
        }
    }
    std::vector<std::size_t> usable;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto n = words_in(all[i]);
        if (is_whole_sentence(all[i]) && n >= 6 && n <= 45) {
            usable.push_back(i);
        }
    }
    std::vector<std::pair<std::size_t, Cloze>> made;
    std::set<std::string> used;
    for (const auto i : by_score(scores, usable)) {
        if (made.size() == most) {
            break;
        }
        const auto words = tokens(all[i]);
        // The key term: a word the page comes back to, a long one or a figure preferred; never
        // the first word, whose blank would give the sentence no start.
        const Token* key = nullptr;
        double best = 0;
        for (std::size_t w = 1; w < words.size(); ++w) {
            const Token& t = words[w];
            const bool figure = is_figure(t);
            if (used.count(t.stem) || !(figure || (is_content(t) && letters(t.lower) >= 4))) {
                continue;
            }
            const double score =
                frequency[t.stem] + (t.text.size() >= 7 ? 1 : 0) + (figure ? 1 : 0);
            if (score > best) {
                best = score;
                key = &t;
            }
        }
        // A word met once, short and without a figure makes a weak question ("two main
        // types"): the sentence is passed over.
        if (!key || best < 2) {
            continue;
        }
        // Every appearance of the term in the sentence is blanked, so it does not give itself
        // away; the rest of the sentence is kept exactly as written.
        const std::string& s = all[i];
        std::string question;
        std::size_t at = 0;
        for (const auto& t : words) {
            if (t.stem == key->stem) {
                question += s.substr(at, t.begin - at) + "_____";
                at = t.end;
            }
        }
        question += s.substr(at);
        used.insert(key->stem);
        made.push_back({i, {question, key->text}});
    }
    std::sort(made.begin(), made.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Cloze> out;
    for (auto& [i, c] : made) {
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::string> sentences_mentioning(const std::vector<std::string>& all,
                                              const std::vector<std::string>& terms,
                                              std::size_t most) {
    const std::set<std::string> wanted(terms.begin(), terms.end());
    std::vector<std::set<std::string>> met(all.size());
    std::map<std::string, int> spread;  // how many sentences mention each term
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (const auto& w : content_words(all[i])) {
            if (wanted.count(w) && met[i].insert(w).second) {
                ++spread[w];
            }
        }
    }
    // A term that few sentences mention says more about the question than one that many do
    // ("maximum" over "price"); whole sentences come before headings.
    std::vector<std::pair<double, std::size_t>> hits;
    double best = 0;
    for (const bool whole : {true, false}) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (met[i].empty() || is_whole_sentence(all[i]) != whole) {
                continue;
            }
            double score = 0;
            for (const auto& w : met[i]) {
                score += 1.0 / spread[w];
            }
            hits.push_back({score, i});
            best = std::max(best, score);
        }
        if (!hits.empty()) {
            break;
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::size_t> chosen;
    for (const auto& [score, i] : hits) {
        if (chosen.size() < most && score >= best / 2) {
            chosen.push_back(i);
        }
    }
    std::sort(chosen.begin(), chosen.end());
    std::vector<std::string> out;
    for (const auto i : chosen) {
        out.push_back(all[i]);
    }
    return out;
}

std::string answer_from_page(std::string_view question, const Reading& reading) {
    const auto all = sentences(reading.text);
    std::string body;
    switch (kind_of(question)) {
        case Ask::summary:
            body = summary_answer(reading, all);
            break;
        case Ask::quiz:
            body = quiz_answer(reading, all);
            break;
        case Ask::search:
            body = search_answer(question, reading, all);
            break;
    }
    return body + "\n" + kSourceLine;
}

}  // namespace bot
