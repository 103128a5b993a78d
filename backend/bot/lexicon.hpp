// What WordNet's database (Debian's wordnet-base, /usr/share/wordnet) says of English words: the
// parts of speech a word form can be and how often each is met, a noun's base form and whether the
// form is its plural, two or three words that WordNet holds as one noun ("cell wall"), and a
// noun's kinds (WordNet's lexicographer files: person, location, substance...) and whether it is
// a name. The files are read directly, once, on first use, and kept; without them the lexicon
// knows no word and says so, and its callers work from the text alone.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace bot {

enum class Pos { noun = 0, verb = 1, adjective = 2, adverb = 3 };

// A word's use as one part of speech.
struct Usage {
    int senses = 0;  // 0: the word is not this part of speech
    int tagged = 0;  // how often its senses were met in WordNet's hand-tagged texts
};

struct LexEntry {
    std::array<Usage, 4> usage{};  // by Pos
    std::string noun;              // the noun's base form ("mitochondrion" for "mitochondria")
    bool singular = false;         // the form is a noun's base form itself
    bool plural = false;           // the form is the plural of `noun` ("data" is both)

    bool is(Pos p) const { return usage[static_cast<int>(p)].senses > 0; }
    // The part of speech the word is most met as: most tagged uses, then most senses; a tie goes
    // to the noun, then the verb, then the adjective.
    Pos usual() const;
    int senses() const;
};

// WordNet's lexicographer files of nouns, by number.
inline constexpr int kTopicGroup = 14;
inline constexpr int kTopicLocation = 15;
inline constexpr int kTopicPerson = 18;
inline constexpr int kTopicQuantity = 23;

struct NounKind {
    std::uint32_t topics = 0;  // one bit for the file of each of its senses
    int first_topic = -1;      // the file of its most common sense; -1 when unknown
    bool proper = false;       // its most common sense is written with a capital: a name
};

class Lexicon {
  public:
    // A lexicon that knows no word.
    Lexicon();
    // WordNet's database in `folder`, read on first use.
    explicit Lexicon(std::filesystem::path folder);
    ~Lexicon();
    Lexicon(const Lexicon&) = delete;
    Lexicon& operator=(const Lexicon&) = delete;

    // Whether the index files were there and read.
    bool available() const;
    // A lower-case word form; none when WordNet does not hold it.
    std::optional<LexEntry> entry(std::string_view word) const;
    // Whether lower-case words joined by single spaces ("cell wall", "amino acid") are one noun.
    bool compound_noun(std::string_view words) const;
    // A noun's kinds, from its base form; empty when unknown.
    NounKind noun_kind(std::string_view base) const;

  private:
    struct Data;
    const Data& data() const;

    std::filesystem::path folder_;
    mutable std::once_flag loaded_;
    mutable std::unique_ptr<Data> data_;
};

}  // namespace bot
