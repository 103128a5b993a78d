#include "bot/key_terms.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>

#include "bot/study_helper.hpp"
#include "json_body.hpp"

namespace bot {

namespace {

using WordSet = std::set<std::string, std::less<>>;

bool in(const WordSet& set, std::string_view word) {
    return set.find(word) != set.end();
}

// Small words that open a noun phrase.
const WordSet& determiners() {
    static const WordSet words = {
        "a",    "an",      "the",  "this",  "these",   "those",  "its",    "their",
        "his",  "her",     "our",  "your",  "my",      "each",   "every",  "any",
        "some", "no",      "all",  "both",  "many",    "much",   "more",   "most",
        "few",  "several", "such", "other", "another", "either", "neither"};
    return words;
}

const WordSet& prepositions() {
    static const WordSet words = {
        "of",     "in",      "on",      "at",      "by",     "for",     "with",   "from",
        "into",   "through", "about",   "above",   "below",  "between", "under",  "over",
        "during", "before",  "after",   "against", "within", "without", "upon",   "per",
        "as",     "off",     "across",  "along",   "among",  "around",  "behind", "beyond",
        "near",   "onto",    "towards", "toward",  "via",    "than",    "like"};
    return words;
}

// Words after which a word that can be a verb is one: "to supply", "can supply", "they supply",
// "which traps".
const WordSet& before_verbs() {
    static const WordSet words = {
        "to",        "can",       "could",    "will",    "would",     "may",   "might", "must",
        "should",    "shall",     "cannot",   "do",      "does",      "did",   "they",  "we",
        "you",       "i",         "he",       "she",     "it",        "who",   "which", "that",
        "not",       "also",      "often",    "usually", "always",    "never", "only",  "then",
        "mostly",    "mainly",    "first",    "still",   "therefore", "thus",  "hence", "rarely",
        "sometimes", "generally", "normally", "soon",    "later"};
    return words;
}

const WordSet& auxiliaries() {
    static const WordSet words = {"is",  "are",   "was",  "were",   "be",    "been", "being",
                                  "has", "have",  "had",  "can",    "could", "will", "would",
                                  "may", "might", "must", "should", "does",  "do",   "did"};
    return words;
}

// Words of every subject that a question never asks for, as they are written or as their
// singular: the language of notes themselves, of amounts and of order, and the adjectives and
// adverbs that notes use most.
const WordSet& general_words() {
    static const WordSet words = {
        "thing",      "way",          "part",       "kind",      "type",         "sort",
        "example",    "instance",     "number",     "amount",    "lot",          "time",
        "day",        "week",         "month",      "year",      "people",       "person",
        "place",      "group",        "form",       "level",     "result",       "effect",
        "change",     "case",         "fact",       "point",     "area",         "side",
        "end",        "idea",         "reason",     "problem",   "question",     "answer",
        "use",        "name",         "word",       "line",      "page",         "note",
        "chapter",    "topic",        "lesson",     "student",   "teacher",      "class",
        "exam",       "order",        "factor",     "feature",   "aspect",       "role",
        "means",      "set",          "range",      "series",    "stage",        "step",
        "rule",       "importance",   "difference", "advantage", "disadvantage", "quality",
        "whole",      "half",         "top",        "bottom",    "front",        "back",
        "start",      "beginning",    "middle",     "majority",  "help",         "need",
        "list",       "table",        "figure",     "diagram",   "picture",      "item",
        "purpose",    "method",       "everything", "something", "anything",     "nothing",
        "someone",    "everyone",     "while",      "today",     "first",        "second",
        "third",      "last",         "next",       "main",      "major",        "minor",
        "high",       "low",          "large",      "small",     "big",          "new",
        "old",        "great",        "little",     "long",      "short",        "certain",
        "various",    "different",    "important",  "simple",    "basic",        "common",
        "good",       "bad",          "better",     "best",      "usual",        "general",
        "special",    "particular",   "possible",   "able",      "true",         "false",
        "real",       "full",         "due",        "even",      "still",        "usually",
        "also",       "however",      "therefore",  "hence",     "known",        "called",
        "named",      "termed",       "lots",       "kinds",     "total",        "rest",
        "way",        "ways",         "means",      "term",      "definition",   "meaning",
        "summary",    "introduction", "conclusion", "revision",  "test",         "mark",
        "marks",      "following",    "above",      "below",     "increase",     "decrease",
        "rise",       "fall",         "growth",     "loss",      "gain",         "left",
        "right",      "plus",         "minus",      "times",     "three",        "four",
        "five",       "six",          "seven",      "eight",     "nine",         "ten",
        "eleven",     "twelve",       "twenty",     "hundred",   "thousand",     "million",
        "billion",    "fourth",       "fifth",      "sixth",     "tenth",        "dozen",
        "themselves", "himself",      "herself",    "ourselves", "yourself",     "yourselves",
        "myself",     "oneself",      "everybody",  "nobody",    "somebody",     "anybody",
        "none",       "others"};
    return words;
}

// Words that make a name a person's, a group's or a place's.
const WordSet& titles() {
    static const WordSet words = {
        "sir",      "lord",    "lady",   "dr",       "chief",   "king",    "queen",     "president",
        "governor", "general", "mr",     "mrs",      "ms",      "prof",    "professor", "emir",
        "oba",      "alhaji",  "prince", "princess", "captain", "colonel", "major",     "bishop",
        "pope",     "saint",   "sultan", "sheikh",   "dame",    "premier", "senator",   "justice"};
    return words;
}

const WordSet& group_words() {
    static const WordSet words = {
        "bank",      "party",        "congress",     "council",     "commission", "company",
        "union",     "organisation", "organization", "association", "assembly",   "army",
        "court",     "ministry",     "agency",       "corporation", "federation", "group",
        "society",   "league",       "movement",     "committee",   "conference", "board",
        "authority", "university",   "college",      "school",      "church",     "fund",
        "institute", "service",      "parliament",   "senate",      "navy",       "force",
        "forum",     "alliance",     "community",    "club",        "house"};
    return words;
}

const WordSet& place_words() {
    static const WordSet words = {
        "river",        "lake",          "state",   "plateau",   "mountains", "mountain",
        "mount",        "hills",         "ocean",   "sea",       "desert",    "region",
        "island",       "islands",       "delta",   "city",      "valley",    "coast",
        "protectorate", "protectorates", "colony",  "province",  "basin",     "gulf",
        "bay",          "republic",      "kingdom", "empire",    "highlands", "plains",
        "forest",       "town",          "village", "territory", "emirate",   "caliphate"};
    return words;
}

// The small words a name may hold between its capitalised ones ("Bank of Nigeria",
// "Anton van Leeuwenhoek").
const WordSet& name_joiners() {
    static const WordSet words = {"of",  "the", "van", "von", "de", "da", "del",
                                  "bin", "dan", "al",  "el",  "du", "la", "le"};
    return words;
}

bool ends_with(std::string_view s, std::string_view end) {
    return s.size() > end.size() && s.substr(s.size() - end.size()) == end;
}

bool noun_ending(const std::string& w) {
    for (const char* e :
         {"tion", "sion",  "ment",  "ness", "ity",  "ism",  "ist",   "ance",  "ence",
          "ogy",  "sis",   "ure",   "ship", "hood", "ase",  "ose",   "ide",   "gen",
          "cyte", "plast", "phyll", "some", "ium",  "ists", "ments", "ities", "tions"}) {
        if (ends_with(w, e)) {
            return true;
        }
    }
    return false;
}

bool adjective_ending(const std::string& w) {
    for (const char* e : {"ous", "ive", "al", "ic", "able", "ible", "ful", "less", "ary", "ish"}) {
        if (ends_with(w, e)) {
            return true;
        }
    }
    return false;
}

bool capitalised(const Word& w) {
    return !w.text.empty() && std::isupper(static_cast<unsigned char>(w.text[0]));
}

// "DNA", "NCNC": two or more letters, all capitals.
bool acronym(const Word& w) {
    return w.letters >= 2 && std::none_of(w.text.begin(), w.text.end(), [](char c) {
               return std::islower(static_cast<unsigned char>(c)) != 0;
           });
}

bool has_digit(const std::string& s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool possessive(const Word& w) {
    return ends_with(w.text, "'s") || ends_with(w.text, "\u2019s") || ends_with(w.text, "s'");
}

// What a word can be, from the lexicon or, for a word it does not hold, from the notes.
struct Info {
    bool known = false;
    bool noun = false, verb = false, adjective = false;
    // The lexicon has met it as a verb (in its tagged texts), and more as an adjective than as a
    // noun.
    bool met_as_verb = false, mostly_adjective = false;
    Pos usual = Pos::noun;
    Number number = Number::singular;
    std::string base;  // the noun's base form
    bool specialised = false;
    // The notes alone cannot tell its number: "stomata", "nuclei" and "algae" are plurals,
    // "savanna" is not.
    bool unsure_number = false;
    // The notes put it before a noun ("the molar mass").
    bool modifier = false;
};

// A word of a sentence where it stands: what it is there.
enum class Role { other, noun, verb, adjective, figure };

class Reader {
  public:
    Reader(const std::vector<std::string>& sentences, const Lexicon& lexicon)
        : sentences_(sentences), lexicon_(lexicon) {
        for (const auto& s : sentences_) {
            words_.push_back(whole_sentence(s) ? words_of(s) : std::vector<Word>{});
        }
        for (std::size_t k = 0; k < sentences_.size(); ++k) {
            learn(sentences_[k], words_[k]);
        }
        for (std::size_t k = 0; k < sentences_.size(); ++k) {
            count_pairs(sentences_[k], words_[k]);
        }
    }

    std::vector<Mention> terms(std::size_t k) { return terms_of(sentences_[k], words_[k]); }

  private:
    // Anything but white space between two words parts them: a comma, a bracket, a dash.
    static bool parted(std::string_view s, const Word& a, const Word& b) {
        const auto between = s.substr(a.end, b.begin - a.end);
        return between.find_first_not_of(" \t\r\n") != std::string_view::npos;
    }
    // Joined into one by a hyphen, a dash or a slash ("cost-push", "subject–verb", "m/s").
    static bool joined(std::string_view s, const std::vector<Word>& w, std::size_t i) {
        auto glued = [&](std::size_t a, std::size_t b) {
            const auto between = s.substr(w[a].end, w[b].begin - w[a].end);
            return between == "-" || between == "/" || between == "\u2010" || between == "\u2011" ||
                   between == "\u2013";
        };
        return (i > 0 && glued(i - 1, i)) || (i + 1 < w.size() && glued(i, i + 1));
    }

    // What the notes tell of their words as a whole: how often each comes, which they write
    // with a capital inside a sentence, and (for words the lexicon does not hold) which they use
    // as nouns, after "the" or "of", and which as verbs, after "to" or "they".
    void learn(const std::string& s, const std::vector<Word>& w) {
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (w[i].content) {
                ++frequency_[w[i].stem];
            }
            if (i == 0) {
                continue;
            }
            if (capitalised(w[i]) && !parted(s, w[i - 1], w[i])) {
                capitalised_inside_.insert(w[i].lower);
            }
            const std::string& before = w[i - 1].lower;
            if (in(determiners(), before) || in(prepositions(), before) || w[i - 1].figure) {
                // Of the one or two words that follow, up to a small word or a comma, the last
                // is a noun and the first its modifier: "the molar mass of", "by active
                // transport.". Not before "the" or "a" ("in supply raises the price" has a verb
                // last), nor a word that reads as a verb ("the wind whispered through").
                std::size_t last = i;
                if (last + 1 < w.size() && w[last + 1].content && !w[last + 1].figure &&
                    !parted(s, w[last], w[last + 1])) {
                    ++last;
                }
                const bool ends = last + 1 == w.size() || parted(s, w[last], w[last + 1]) ||
                                  (!w[last + 1].content && !in(determiners(), w[last + 1].lower));
                const std::string& head = w[last].lower;
                if (w[i].content && ends && !ends_with(head, "ed") && !ends_with(head, "ing") &&
                    !ends_with(head, "ly")) {
                    used_as_noun_.insert(head);
                    used_as_noun_.insert(w[last].stem);
                    if (last > i) {
                        used_as_modifier_.insert(w[i].lower);
                    }
                }
            } else if (in(before_verbs(), before)) {
                used_as_verb_.insert(w[i].lower);
            }
        }
    }

    // How often the notes put a word before a noun ("aerobic respiration"): a phrase they come
    // back to is a term of its own.
    void count_pairs(const std::string& s, const std::vector<Word>& w) {
        for (std::size_t i = 0; i + 1 < w.size(); ++i) {
            if (pairable(s, w, i) && pairable(s, w, i + 1) && !parted(s, w[i], w[i + 1])) {
                ++pairs_[w[i].lower + " " + info(w[i + 1]).base];
            }
        }
    }

    static bool pairable(const std::string& s, const std::vector<Word>& w, std::size_t i) {
        return w[i].content && !w[i].figure && !has_digit(w[i].text) && !joined(s, w, i) &&
               !possessive(w[i]);
    }

    int frequency(const std::string& stem) const {
        const auto it = frequency_.find(stem);
        return it == frequency_.end() ? 0 : it->second;
    }

    const Info& info(const Word& w) {
        const auto found = infos_.find(w.lower);
        if (found != infos_.end()) {
            return found->second;
        }
        Info i;
        if (const auto e = lexicon_.entry(w.lower)) {
            i.known = true;
            i.noun = e->is(Pos::noun);
            i.verb = e->is(Pos::verb);
            i.adjective = e->is(Pos::adjective) || e->is(Pos::adverb);
            i.usual = e->usual();
            i.base = e->noun.empty() ? w.lower : e->noun;
            i.number = e->singular && e->plural ? Number::either
                       : e->plural              ? Number::plural
                                                : Number::singular;
            const Usage& noun = e->usage[static_cast<int>(Pos::noun)];
            const Usage& verb = e->usage[static_cast<int>(Pos::verb)];
            const Usage& adjective = e->usage[static_cast<int>(Pos::adjective)];
            const Usage& adverb = e->usage[static_cast<int>(Pos::adverb)];
            // A term of a subject: few senses, rarely met, never an adjective ("lignin", not
            // "enough").
            i.specialised = i.noun && noun.tagged <= 2 && e->senses() <= 4 &&
                            adjective.senses == 0 && adverb.senses == 0;
            i.met_as_verb = verb.tagged > 0 || (i.usual == Pos::verb);
            i.mostly_adjective = std::max(adjective.tagged, adverb.tagged) > noun.tagged ||
                                 i.usual == Pos::adjective || i.usual == Pos::adverb;
        } else {
            // What the notes alone tell.
            const bool adverb = ends_with(w.lower, "ly");
            const bool participle = ends_with(w.lower, "ed") || ends_with(w.lower, "ing");
            const bool seen_as_noun = used_as_noun_.count(w.lower) || used_as_noun_.count(w.stem);
            i.noun = !adverb && !participle && (noun_ending(w.lower) || seen_as_noun);
            i.adjective = adverb || (adjective_ending(w.lower) && !noun_ending(w.lower));
            if (i.adjective && !seen_as_noun) {
                i.noun = false;
            }
            i.verb =
                used_as_verb_.count(w.lower) || participle || (w.lower != w.stem && !seen_as_noun);
            i.met_as_verb = i.verb;
            i.mostly_adjective = i.adjective;
            i.modifier = used_as_modifier_.count(w.lower) > 0;
            i.usual = i.noun ? Pos::noun : i.verb ? Pos::verb : Pos::adjective;
            i.base = w.stem;
            i.number = w.lower != w.stem ? Number::plural : Number::singular;
            i.unsure_number =
                w.lower == w.stem &&
                (ends_with(w.lower, "a") || ends_with(w.lower, "ae") || ends_with(w.lower, "i"));
            i.specialised = i.noun && ((noun_ending(w.lower) && w.letters >= 7) || w.letters >= 9);
        }
        return infos_.emplace(w.lower, std::move(i)).first->second;
    }

    std::uint32_t topics(const std::string& base) {
        const auto found = topics_.find(base);
        if (found != topics_.end()) {
            return found->second;
        }
        return topics_.emplace(base, lexicon_.noun_kind(base).topics).first->second;
    }

    NameKind name_kind(const std::vector<Word>& w, std::size_t first, std::size_t last) {
        if (in(titles(), w[first].lower)) {
            return NameKind::person;
        }
        std::size_t capitals = 0;
        for (std::size_t i = first; i <= last; ++i) {
            if (in(group_words(), w[i].lower) || in(group_words(), w[i].stem) ||
                (acronym(w[i]) && first == last)) {
                return NameKind::group;
            }
            capitals += capitalised(w[i]) ? 1 : 0;
        }
        for (std::size_t i = first; i <= last; ++i) {
            if (in(place_words(), w[i].lower)) {
                return NameKind::place;
            }
        }
        for (std::size_t i = last + 1; i-- > first;) {
            const NounKind k = lexicon_.noun_kind(w[i].lower);
            if (!k.proper) {
                continue;
            }
            if (k.first_topic == kTopicPerson) {
                return NameKind::person;
            }
            if (k.first_topic == kTopicLocation) {
                return NameKind::place;
            }
            if (k.first_topic == kTopicGroup) {
                return NameKind::group;
            }
        }
        static const WordSet at_a_place = {"in",     "at",         "from", "near",
                                           "across", "throughout", "into"};
        if (first > 0 && in(at_a_place, w[first - 1].lower)) {
            return NameKind::place;
        }
        // A given name and a family name.
        return capitals >= 2 ? NameKind::person : NameKind::other;
    }

    // Whether capitalised words are a name: not when they are only words the lexicon holds
    // as common ones (a student's "the Cell Membrane"), nor a sentence's first word that the
    // notes never write with a capital elsewhere.
    bool is_name(const std::string& s, const std::vector<Word>& w, std::size_t first,
                 std::size_t last) {
        if (first == last) {
            const Word& word = w[first];
            const NounKind kind = lexicon_.noun_kind(word.lower);
            const bool common = lexicon_.entry(word.lower).has_value() && !kind.proper;
            // What opens a sentence or a clause after a colon or a quotation mark has its
            // capital for its place.
            const auto before = s.find_last_not_of(" \t\r\n", word.begin == 0 ? 0 : word.begin - 1);
            const bool opens =
                first == 0 || before == std::string::npos ||
                std::string_view(":\"'(").find(s[before]) != std::string_view::npos ||
                (before >= 2 && (s.compare(before - 2, 3, "\u2018") == 0 ||
                                 s.compare(before - 2, 3, "\u201C") == 0));
            if (opens) {
                return !common && (capitalised_inside_.count(word.lower) || kind.proper ||
                                   (acronym(word) && !lexicon_.available()));
            }
            return !common;
        }
        if (!lexicon_.available()) {
            return true;
        }
        for (std::size_t i = first; i <= last; ++i) {
            if (in(name_joiners(), w[i].lower)) {
                continue;
            }
            if (!lexicon_.entry(w[i].lower) || lexicon_.noun_kind(w[i].lower).proper ||
                in(titles(), w[i].lower) || in(group_words(), w[i].lower) ||
                in(group_words(), w[i].stem) || in(place_words(), w[i].lower)) {
                return true;
            }
        }
        return false;
    }

    // A word as an option shows it: a common word without the capital its place gave it.
    static std::string shown(const Word& w) {
        std::string t = w.text;
        if (!acronym(w) && !t.empty() && std::isupper(static_cast<unsigned char>(t[0]))) {
            t[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[0])));
        }
        return t;
    }

    std::vector<Mention> terms_of(const std::string& s, const std::vector<Word>& w) {
        const std::size_t n = w.size();
        std::vector<Role> role(n, Role::other);
        std::vector<bool> taken(n, false);
        struct Found {
            Mention m;
            std::size_t first, last;
        };
        std::vector<Found> found;

        for (std::size_t i = 0; i < n; ++i) {
            if (!w[i].figure) {
                continue;
            }
            taken[i] = true;
            role[i] = Role::figure;
            // Part of a name or a compound ("chlorine-35", "COVID-19").
            if (joined(s, w, i)) {
                continue;
            }
            if (const auto f = figure_at(s, w, i)) {
                Mention m;
                m.begin = w[i].begin;
                m.end = f->end;
                m.kind = TermKind::figure;
                m.key = f->text;
                m.shown = f->text;
                m.words = {w[i].lower};
                m.figure = f;
                found.push_back({std::move(m), i, i});
            }
        }

        for (std::size_t i = 0; i < n; ++i) {
            if (taken[i] || !capitalised(w[i]) || !w[i].content || w[i].letters < 2 ||
                has_digit(w[i].text)) {
                continue;
            }
            std::size_t last = i;
            while (last + 1 < n && !parted(s, w[last], w[last + 1]) && !possessive(w[last])) {
                const Word& next = w[last + 1];
                if (capitalised(next) && !next.figure && next.letters >= 1) {
                    ++last;
                } else if (in(name_joiners(), next.lower) && last + 2 < n &&
                           !parted(s, next, w[last + 2]) && capitalised(w[last + 2])) {
                    last += 2;
                } else {
                    break;
                }
            }
            if (!is_name(s, w, i, last)) {
                continue;
            }
            for (std::size_t k = i; k <= last; ++k) {
                taken[k] = true;
                role[k] = Role::noun;
            }
            if (!possessive(w[last]) && !joined(s, w, i) && !joined(s, w, last)) {
                Mention m;
                m.begin = w[i].begin;
                m.end = w[last].end;
                m.kind = TermKind::name;
                m.shown = s.substr(m.begin, m.end - m.begin);
                std::replace_if(
                    m.shown.begin(), m.shown.end(), [](char c) { return c == '\n' || c == '\t'; },
                    ' ');
                for (std::size_t k = i; k <= last; ++k) {
                    if (!in(name_joiners(), w[k].lower)) {
                        m.words.push_back(w[k].lower);
                    }
                    m.key += (k > i ? " " : "") + w[k].lower;
                }
                m.name = name_kind(w, i, last);
                found.push_back({std::move(m), i, last});
            }
            i = last;
        }

        // The nouns and noun phrases, read left to right: what a word is depends on the word
        // before it.
        std::vector<std::size_t> nouns;
        for (std::size_t i = 0; i < n; ++i) {
            if (taken[i]) {
                continue;
            }
            const Word& word = w[i];
            if (!word.content || has_digit(word.text) || joined(s, w, i)) {
                role[i] = Role::other;
                continue;
            }
            const Info& me = info(word);
            const bool after = i > 0 && !parted(s, w[i - 1], word);
            const Role before = after ? role[i - 1] : Role::other;
            const std::string& prev = i > 0 ? w[i - 1].lower : std::string();
            // After a noun, a word that can be a verb is one ("the nucleus controls"), unless
            // the noun before can be an adjective and this word is mostly a noun ("green
            // pigment"), or what follows is the verb or "of" ("nitrogen gas is", "the
            // equilibrium price of", "the supply curve shifts").
            const bool after_modifier =
                before == Role::noun && info(w[i - 1]).adjective && me.usual == Pos::noun;
            bool verb_follows = false, object_follows = false;
            if (i + 1 < n && !parted(s, word, w[i + 1])) {
                const Word& next = w[i + 1];
                verb_follows = in(auxiliaries(), next.lower) || next.lower == "of" ||
                               (me.usual == Pos::noun && !ends_with(word.lower, "s") &&
                                next.content && ends_with(next.lower, "s") && info(next).verb);
                static const WordSet objects = {"the", "a",       "an", "its",  "their", "what",
                                                "how", "whether", "it", "them", "his",   "her"};
                object_follows = in(objects, next.lower);
            }
            const bool cue_before = in(determiners(), prev) || in(prepositions(), prev);
            const bool as_verb =
                me.verb &&
                (in(before_verbs(), prev) ||
                 (before == Role::noun && !after_modifier && !verb_follows && me.met_as_verb) ||
                 (object_follows && !cue_before && before != Role::figure));
            if (!as_verb) {
                if (auto last = phrase_from(s, w, i, taken)) {
                    // Nouns that follow are part of it: "root hair cells" (as far as the
                    // lexicon tells them from verbs).
                    while (lexicon_.available() && *last + 1 < n && !taken[*last + 1] &&
                           pairable(s, w, *last + 1) && !parted(s, w[*last], w[*last + 1]) &&
                           info(w[*last + 1]).noun && info(w[*last + 1]).usual == Pos::noun &&
                           !info(w[*last + 1]).verb) {
                        ++*last;
                    }
                    Mention m;
                    m.begin = word.begin;
                    m.end = w[*last].end;
                    m.kind = TermKind::phrase;
                    const Info& head = info(w[*last]);
                    for (std::size_t k = i; k <= *last; ++k) {
                        taken[k] = true;
                        role[k] = Role::noun;
                        m.words.push_back(w[k].lower);
                        m.shown += (k > i ? " " : "") + shown(w[k]);
                        m.key += k < *last ? w[k].lower + " " : head.base;
                    }
                    m.number = head.number;
                    m.topics = topics(head.base);
                    found.push_back({std::move(m), i, *last});
                    i = *last;
                    continue;
                }
            }
            const bool cue = in(determiners(), prev) || in(prepositions(), prev) ||
                             before == Role::figure || before == Role::adjective;
            const bool subject = (i == 0 || (i == 1 && in(determiners(), w[0].lower))) &&
                                 i + 1 < n && in(auxiliaries(), w[i + 1].lower);
            if (me.noun && !as_verb && (cue || subject || me.usual == Pos::noun)) {
                role[i] = Role::noun;
                nouns.push_back(i);
            } else if (as_verb || (me.verb && me.usual == Pos::verb)) {
                role[i] = Role::verb;
            } else if (me.adjective) {
                role[i] = Role::adjective;
            }
        }
        for (const std::size_t i : nouns) {
            // Two nouns together are one term ("nitrogen gas"): asked for whole when the lexicon
            // or the notes make it a phrase (above), never in halves. A word that can be an
            // adjective only describes the noun after it ("federal constitution").
            if ((i + 1 < n && role[i + 1] == Role::noun && !parted(s, w[i], w[i + 1]) &&
                 !taken[i + 1]) ||
                (i > 0 && role[i - 1] == Role::noun && !parted(s, w[i - 1], w[i]) &&
                 (taken[i - 1] || !info(w[i - 1]).adjective))) {
                continue;
            }
            // The unit of a figure ("200 litres") is asked with the figure, not alone.
            if (i > 0 && role[i - 1] == Role::figure && !parted(s, w[i - 1], w[i]) &&
                (!lexicon_.available() ||
                 lexicon_.noun_kind(info(w[i]).base).first_topic == kTopicQuantity)) {
                continue;
            }
            if (i + 1 < n && taken[i + 1] && role[i + 1] == Role::noun &&
                !parted(s, w[i], w[i + 1]) &&
                std::any_of(found.begin(), found.end(), [&](const Found& f) {
                    return f.first == i + 1 && f.m.kind == TermKind::phrase;
                })) {
                continue;
            }
            const Word& word = w[i];
            if (possessive(word) || (word.letters < 3 && !acronym(word))) {
                continue;
            }
            const Info& me = info(word);
            if (in(general_words(), word.lower) || in(general_words(), me.base) ||
                me.unsure_number) {
                continue;
            }
            Mention m;
            m.begin = word.begin;
            m.end = word.end;
            m.kind = TermKind::noun;
            m.key = me.base;
            m.shown = shown(word);
            m.words = {word.lower};
            m.number = me.number;
            found.push_back({std::move(m), i, i});
        }

        std::sort(found.begin(), found.end(),
                  [](const Found& a, const Found& b) { return a.first < b.first; });
        std::vector<Mention> out;
        for (auto& [m, first, last] : found) {
            m.defined = defines(w, first, last);
            if (m.kind == TermKind::noun) {
                const Info& me = info(w[first]);
                const int uses = frequency(w[first].stem);
                // A word met more as an adjective than as a noun ("equal", "firm") is one here
                // unless it heads a subject or an object ("the firm makes", "a firm of"); one
                // mostly met as a verb ("fall") is not a noun of the subject unless the notes
                // come back to it.
                const bool heads = first > 0 && in(determiners(), w[first - 1].lower) &&
                                   (first + 1 == n || in(prepositions(), w[first + 1].lower) ||
                                    in(auxiliaries(), w[first + 1].lower));
                if (!m.defined && me.known &&
                    ((me.mostly_adjective && !heads) || (me.usual == Pos::verb && uses < 3))) {
                    continue;
                }
                if (!m.defined && uses < 2 && !me.specialised) {
                    continue;
                }
                m.topics = topics(me.base);
            }
            out.push_back(std::move(m));
        }
        return out;
    }

    // The last word of a noun phrase that begins at `i`: words that the lexicon holds as one
    // noun ("cell wall", "amino acids"), or a word and a noun that the notes use together more
    // than once ("aerobic respiration").
    std::optional<std::size_t> phrase_from(const std::string& s, const std::vector<Word>& w,
                                           std::size_t i, const std::vector<bool>& taken) {
        for (const std::size_t length : {3, 2}) {
            const std::size_t last = i + length - 1;
            if (last >= w.size()) {
                continue;
            }
            bool fits = true;
            for (std::size_t k = i; k <= last && fits; ++k) {
                fits = !taken[k] && pairable(s, w, k) && (k == i || !parted(s, w[k - 1], w[k]));
            }
            if (!fits) {
                continue;
            }
            const Info& head = info(w[last]);
            if (!head.noun || head.unsure_number) {
                continue;
            }
            std::string key;
            for (std::size_t k = i; k < last; ++k) {
                key += w[k].lower + " ";
            }
            key += head.base;
            if (lexicon_.compound_noun(key)) {
                return last;
            }
            // A noun and a verb are not a phrase ("demand rises", "cells store", however
            // often), nor is a common word and a noun ("main factor"); its first word must be
            // able to stand before a noun ("plan weddings" is no phrase).
            const Info& first = info(w[i]);
            if (!first.noun && !first.adjective && !first.modifier) {
                continue;
            }
            const bool subject_and_verb =
                first.noun && head.verb &&
                (ends_with(w[last].lower, "s") || ends_with(w[last].lower, "ed") ||
                 first.number == Number::plural);
            if (length == 2 && pairs_[key] >= 2 && !subject_and_verb &&
                !in(general_words(), w[i].lower) && !in(general_words(), head.base) &&
                !(first.verb && first.usual == Pos::verb && !first.adjective)) {
                return last;
            }
        }
        return std::nullopt;
    }

    // Whether the sentence defines the term at words first..last: "Osmosis is the ...", "A
    // market is a place where ...", "Demand refers to ...", "... is called chlorophyll",
    // "... known as xylem".
    static bool defines(const std::vector<Word>& w, std::size_t first, std::size_t last) {
        static const WordSet be = {"is", "are", "was", "were"};
        static const WordSet defining = {"refers", "refer", "means", "denotes", "describes"};
        static const WordSet naming = {"called", "termed", "named"};
        static const WordSet describing = {"defined", "called", "known", "termed", "described"};
        const bool opens = first == 0 || (first == 1 && in(determiners(), w[0].lower));
        if (opens && last + 1 < w.size()) {
            const std::string& verb = w[last + 1].lower;
            if (in(defining, verb)) {
                return true;
            }
            if (in(be, verb) && last + 2 < w.size() &&
                (in(determiners(), w[last + 2].lower) || in(describing, w[last + 2].lower))) {
                return true;
            }
        }
        std::size_t at = first;
        if (at > 0 && in(determiners(), w[at - 1].lower)) {
            --at;
        }
        return (at >= 1 && in(naming, w[at - 1].lower)) ||
               (at >= 2 && w[at - 1].lower == "as" &&
                (w[at - 2].lower == "known" || w[at - 2].lower == "referred"));
    }

    const std::vector<std::string>& sentences_;
    const Lexicon& lexicon_;
    std::vector<std::vector<Word>> words_;
    std::unordered_map<std::string, int> frequency_;
    std::set<std::string> capitalised_inside_;
    std::set<std::string> used_as_noun_;
    std::set<std::string> used_as_modifier_;
    std::set<std::string> used_as_verb_;
    std::unordered_map<std::string, int> pairs_;
    std::unordered_map<std::string, Info> infos_;
    std::unordered_map<std::string, std::uint32_t> topics_;
};

}  // namespace

bool related(const std::string& a, const std::string& b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) {
        ++n;
    }
    return n >= 5 || n == std::min(a.size(), b.size());
}

std::vector<std::vector<Mention>> key_terms(const std::vector<std::string>& sentences,
                                            const Lexicon& lexicon) {
    Reader reader(sentences, lexicon);
    std::vector<std::vector<Mention>> out;
    for (std::size_t k = 0; k < sentences.size(); ++k) {
        out.push_back(reader.terms(k));
    }
    return out;
}

}  // namespace bot
