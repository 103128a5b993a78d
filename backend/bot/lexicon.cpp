/*
 * Reads a WordNet-format dictionary folder on first use: four sorted index files (noun, verb, adj,
 * adv), their exception lists, and a descriptor on the noun data file. Lexicon::data loads them
 * once; entry, compound_noun and noun_kind then binary-search an index for a lemma and parse its
 * line. entry finds a word's candidate bases from exceptions and regular endings for each part of
 * speech and records their usage counts. noun_kind reads the noun synsets at the offsets the index
 * line gives, to collect lexicographer file numbers and whether the noun is written with a
 * capital. If any index fails to load, the lexicon is unavailable and every query gives its empty
 * result.
 */
#include "bot/lexicon.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bot {

namespace {

// One index file: its text and where each entry's line begins, in the file's (byte) order.
struct Index {
    std::string text;
    // Byte offsets fit in 32 bits because read_index refuses a file longer than UINT32_MAX.
    std::vector<std::uint32_t> lines;
};

// Fails if the file cannot be opened or a read fails hard; reaching the end of the file is not a
// failure.
bool read_file(const std::filesystem::path& path, std::string& into) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    into.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The offsets are appended in file order, so they stay sorted as long as the file is, which find's
// binary search needs. Empty lines are skipped, and a file with no entry lines counts as a
// failure.
bool read_index(const std::filesystem::path& path, Index& index) {
    if (!read_file(path, index.text) || index.text.size() > UINT32_MAX) {
        return false;
    }
    // The licence at the top stands on lines that begin with a space.
    for (std::size_t at = 0; at < index.text.size();) {
        // min turns a missing newline into the text's end, so the last line is kept, and at = end
        // + 1 then passes the size and stops the loop.
        const auto end = std::min(index.text.find('\n', at), index.text.size());
        if (end > at && index.text[at] != ' ') {
            index.lines.push_back(static_cast<std::uint32_t>(at));
        }
        at = end + 1;
    }
    return !index.lines.empty();
}

// The line from byte at up to its newline, or to the text's end for the last line.
std::string_view line_at(const Index& index, std::uint32_t at) {
    const std::string_view text(index.text);
    const auto end = text.find('\n', at);
    return text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
}

// With no space, find gives npos and substr keeps the whole line.
std::string_view first_field(std::string_view line) {
    return line.substr(0, line.find(' '));
}

// The entry of a lemma (lower case, words joined by "_"), by binary search: the files are sorted
// by their bytes.
std::optional<std::string_view> find(const Index& index, std::string_view lemma) {
    // lower_bound gives the first entry whose lemma is not less than the one sought.
    const auto it = std::lower_bound(index.lines.begin(), index.lines.end(), lemma,
                                     [&](std::uint32_t at, std::string_view key) {
                                         return first_field(line_at(index, at)) < key;
                                     });
    if (it == index.lines.end()) {
        return std::nullopt;
    }
    const auto line = line_at(index, *it);
    // That entry may be a longer lemma ("cells" when "cell" is absent), so only an exact first
    // field counts.
    if (first_field(line) != lemma) {
        return std::nullopt;
    }
    return line;
}

// Repeated spaces give empty pieces, which are dropped.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at < line.size();) {
        const auto end = std::min(line.find(' ', at), line.size());
        if (end > at) {
            out.push_back(line.substr(at, end - at));
        }
        at = end + 1;
    }
    return out;
}

// Gives -1 when the text is not wholly a number in that base ("12a", ""), or when it overflows
// int; callers treat a negative result as unreadable.
int number(std::string_view text, int base = 10) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    return ec == std::errc() && end == text.data() + text.size() ? v : -1;
}

// An entry's line: "lemma pos synset_cnt p_cnt [pointer symbols] sense_cnt tagsense_cnt
// offsets...".
struct IndexLine {
    Usage usage;
    std::vector<long> offsets;
};

// Pointer symbols are skipped by count. For example, "cell n 7 3 @ ~ #p 7 2" followed by seven
// offsets gives at = 7 and needs 7 + 2 + 7 = 16 fields.
std::optional<IndexLine> parse(std::string_view line) {
    const auto f = fields(line);
    if (f.size() < 4) {
        return std::nullopt;
    }
    const int synsets = number(f[2]);
    const int pointers = number(f[3]);
    if (synsets < 0 || pointers < 0) {
        return std::nullopt;
    }
    const std::size_t at = 4 + static_cast<std::size_t>(pointers);
    if (f.size() < at + 2 + static_cast<std::size_t>(synsets)) {
        return std::nullopt;
    }
    IndexLine out;
    // An unreadable tagged count becomes 0, but a missing or zero sense count drops the whole
    // line.
    out.usage = {number(f[at]), std::max(0, number(f[at + 1]))};
    if (out.usage.senses <= 0) {
        return std::nullopt;
    }
    for (int i = 0; i < synsets; ++i) {
        // An unreadable offset is stored as -1, which noun_kind skips.
        out.offsets.push_back(number(f[at + 2 + static_cast<std::size_t>(i)]));
    }
    return out;
}

using Exceptions = std::unordered_map<std::string, std::vector<std::string>>;

// An exception list: "inflected base [base...]" a line ("mitochondria mitochondrion").
void read_exceptions(const std::filesystem::path& path, Exceptions& into) {
    std::string text;
    if (!read_file(path, text)) {
        return;
    }
    // Every base after the first field is appended under the inflected form, so a form listed on
    // several lines gathers all of its bases. A missing file leaves the map empty.
    for (std::size_t at = 0; at < text.size();) {
        const auto end = std::min(text.find('\n', at), text.size());
        const auto f = fields(std::string_view(text).substr(at, end - at));
        for (std::size_t i = 1; i < f.size(); ++i) {
            into[std::string(f[0])].emplace_back(f[i]);
        }
        at = end + 1;
    }
}

// The endings WordNet's own morphology takes off each part of speech, and what it puts back.
const std::vector<std::pair<std::string_view, std::string_view>>& endings(Pos p) {
    // The order matters: entry tries bases in this order, and for verbs and adjectives the first
    // base found wins. For example, "boxes" yields "boxe" from "s" and then "box" from "xes".
    static const std::vector<std::pair<std::string_view, std::string_view>> noun = {
        {"s", ""},      {"ses", "s"},   {"xes", "x"},   {"zes", "z"},
        {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}};
    static const std::vector<std::pair<std::string_view, std::string_view>> verb = {
        {"s", ""},   {"ies", "y"}, {"es", "e"},  {"es", ""},
        {"ed", "e"}, {"ed", ""},   {"ing", "e"}, {"ing", ""}};
    static const std::vector<std::pair<std::string_view, std::string_view>> adjective = {
        {"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}};
    static const std::vector<std::pair<std::string_view, std::string_view>> none;
    switch (p) {
        case Pos::noun:
            return noun;
        case Pos::verb:
            return verb;
        case Pos::adjective:
            return adjective;
        case Pos::adverb:
            return none;
    }
    // Reached only for a value outside the four named ones.
    return none;
}

// Closes the descriptor it holds.
struct Descriptor {
    // -1 means nothing is open; copying is deleted so the descriptor is closed once.
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// In the order of Pos's values, which index the arrays and name the files.
constexpr const char* kPosNames[] = {"noun", "verb", "adj", "adv"};

}  // namespace

struct Lexicon::Data {
    // True only when all four index files loaded.
    bool available = false;
    std::array<Index, 4> index;
    std::array<Exceptions, 4> exceptions;
    // The noun synsets, read a line at a time where the index points (its offsets are bytes).
    Descriptor nouns;

    // nullopt if the word has no entry for p or its line is malformed.
    std::optional<IndexLine> lemma(Pos p, std::string_view word) const {
        const auto line = find(index[static_cast<int>(p)], word);
        return line ? parse(*line) : std::nullopt;
    }
};

// Starts from noun and moves to a later part that has senses when it is tagged more, ties on
// tagged but has more senses, or the current best has none. For example, noun {2 senses, 0 tagged}
// and verb {3, 5} give verb. If no part has senses, the result is noun.
Pos LexEntry::usual() const {
    int best = 0;
    for (int p = 1; p < 4; ++p) {
        const Usage& u = usage[static_cast<std::size_t>(p)];
        const Usage& b = usage[static_cast<std::size_t>(best)];
        if (u.senses > 0 && (u.tagged > b.tagged || (u.tagged == b.tagged && u.senses > b.senses) ||
                             b.senses == 0)) {
            best = p;
        }
    }
    return static_cast<Pos>(best);
}

int LexEntry::senses() const {
    int n = 0;
    for (const auto& u : usage) {
        n += u.senses;
    }
    return n;
}

Lexicon::Lexicon() = default;

Lexicon::Lexicon(std::filesystem::path folder) : folder_(std::move(folder)) {}

Lexicon::~Lexicon() = default;

const Lexicon::Data& Lexicon::data() const {
    // call_once loads the data once, even under concurrent calls; data_ is always set afterwards,
    // to an unavailable Data when the folder is empty.
    std::call_once(loaded_, [this] {
        auto d = std::make_unique<Data>();
        if (!folder_.empty()) {
            bool all = true;
            for (int p = 0; p < 4; ++p) {
                // After the first failing index, && skips reading the rest, while the exception
                // lists are still read. The reset below discards them.
                all = all &&
                      read_index(folder_ / (std::string("index.") + kPosNames[p]), d->index[p]);
                read_exceptions(folder_ / (std::string(kPosNames[p]) + ".exc"), d->exceptions[p]);
            }
            d->available = all;
            if (all) {
                // If open fails, fd stays -1, so noun_kind returns empty while entry and
                // compound_noun still work.
                d->nouns.fd = open((folder_ / "data.noun").c_str(), O_RDONLY | O_CLOEXEC);
            } else {
                d = std::make_unique<Data>();
            }
        }
        data_ = std::move(d);
    });
    return *data_;
}

bool Lexicon::available() const {
    return data().available;
}

std::optional<LexEntry> Lexicon::entry(std::string_view word) const {
    const Data& d = data();
    // A word with a space or "_" would match multi-word lemmas; compound_noun handles those.
    if (!d.available || word.empty() || word.find_first_of(" _") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string w(word);
    LexEntry out;
    bool known = false;
    for (int p = 0; p < 4; ++p) {
        const Pos pos = static_cast<Pos>(p);
        // The form itself, then the bases its exceptions name, then the regular endings taken off.
        std::vector<std::string> bases = {w};
        if (const auto it = d.exceptions[p].find(w); it != d.exceptions[p].end()) {
            bases.insert(bases.end(), it->second.begin(), it->second.end());
        }
        for (const auto& [end, put] : endings(pos)) {
            // The ending must leave at least two letters, so "as" is not cut to "a", while "bus"
            // gives "bu".
            if (w.size() > end.size() + 1 &&
                w.compare(w.size() - end.size(), end.size(), end) == 0) {
                bases.push_back(w.substr(0, w.size() - end.size()) + std::string(put));
            }
        }
        // A noun form may be a base form of its own ("glasses"), another's plural, or both.
        std::optional<Usage> itself, other;
        std::string other_base;
        for (const auto& base : bases) {
            const auto line = d.lemma(pos, base);
            if (!line) {
                continue;
            }
            // For parts other than nouns, the first base with an entry is the only one kept.
            if (pos != Pos::noun) {
                out.usage[static_cast<std::size_t>(p)] = line->usage;
                known = true;
                break;
            }
            if (base == w) {
                itself = line->usage;
            } else if (!other) {
                other = line->usage;
                other_base = base;
            }
        }
        if (pos != Pos::noun || (!itself && !other)) {
            continue;
        }
        known = true;
        // Read as the one met more: "laws" is the plural of "law"; "species" and "data" are
        // either.
        const bool plural_only =
            other && (!itself || other->tagged > itself->tagged ||
                      (other->tagged == itself->tagged && other->senses > itself->senses));
        out.singular = !plural_only;
        // Set whenever another base exists, so a form that is both a base and another noun's
        // plural is singular and plural at once.
        out.plural = other.has_value();
        out.noun = plural_only ? other_base : w;
        out.usage[0] = plural_only ? *other : *itself;
    }
    // nullopt when no part of speech has an entry for any base.
    return known ? std::optional<LexEntry>(out) : std::nullopt;
}

bool Lexicon::compound_noun(std::string_view words) const {
    const Data& d = data();
    // Single words are refused; the spaces become "_" as in the index's lemmas.
    if (!d.available || words.find(' ') == std::string_view::npos) {
        return false;
    }
    std::string lemma(words);
    std::replace(lemma.begin(), lemma.end(), ' ', '_');
    return d.lemma(Pos::noun, lemma).has_value();
}

NounKind Lexicon::noun_kind(std::string_view base) const {
    const Data& d = data();
    NounKind out;
    if (!d.available || d.nouns.fd < 0) {
        return out;
    }
    std::string lemma(base);
    std::replace(lemma.begin(), lemma.end(), ' ', '_');
    const auto line = d.lemma(Pos::noun, lemma);
    if (!line) {
        return out;
    }
    for (std::size_t i = 0; i < line->offsets.size(); ++i) {
        // "offset lex_filenum ss_type w_cnt word lex_id [word lex_id...] ...", the words as
        // written: "Nigeria", "cell".
        char buffer[512];
        const long at = line->offsets[i];
        // Reads at most 512 bytes, so a longer synset line is cut; only the fields before the cut
        // are used.
        const ssize_t n = at < 0 ? -1 : pread(d.nouns.fd, buffer, sizeof buffer, at);
        if (n <= 0) {
            continue;
        }
        const std::string_view synset(buffer, static_cast<std::size_t>(n));
        const auto f = fields(synset.substr(0, synset.find('\n')));
        if (f.size() < 5) {
            continue;
        }
        const int topic = number(f[1]);
        // The topic must fit as a bit of the 32-bit mask.
        if (topic < 0 || topic > 31) {
            continue;
        }
        out.topics |= 1u << topic;
        // Topics come from every sense, while first_topic and proper come from the first listed
        // synset only.
        if (i > 0) {
            continue;
        }
        out.first_topic = topic;
        // w_cnt is hexadecimal in WordNet's data files, and each word is followed by its lex_id,
        // hence the step of two.
        const int words = number(f[3], 16);
        for (int w = 0; w < words && 4 + 2 * static_cast<std::size_t>(w) < f.size(); ++w) {
            const std::string_view written = f[4 + 2 * static_cast<std::size_t>(w)];
            std::string lower(written);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // Both are lower case with "_" joining words, so "Nigeria" matches "nigeria", and
            // proper is set from its capital.
            if (lower == lemma) {
                out.proper = std::isupper(static_cast<unsigned char>(written[0])) != 0;
                break;
            }
        }
    }
    return out;
}

}  // namespace bot
