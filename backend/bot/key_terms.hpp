// The key terms of a student's notes, where each sentence uses them: the names, the nouns and
// noun phrases of the subject, and the figures, each with its kind and grammatical number, so
// that a question can blank one and offer others of the same kind. Common words ("way",
// "example", "good") and words used as another part of speech ("prices fall") are not key terms.
// The lexicon tells parts of speech; without it, the notes' own use of a word does ("the ...",
// "of ...").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bot/figures.hpp"
#include "bot/lexicon.hpp"

namespace bot {

enum class TermKind { noun, phrase, name, figure };
enum class Number { singular, plural, either };
enum class NameKind { person, place, group, other };

struct Mention {
    std::size_t begin = 0, end = 0;  // bytes of its sentence
    TermKind kind = TermKind::noun;
    // One term however it is written: a noun's base form ("cell" for "cells"), a phrase's words
    // with its last as a base form ("amino acid"), a name's or a figure's text in lower case.
    std::string key;
    // As an option shows it: as written, a common word's capital (first in a sentence) taken off.
    std::string shown;
    Number number = Number::singular;
    NameKind name = NameKind::other;
    std::uint32_t topics = 0;  // a noun's (a phrase's last word's) kinds in the lexicon
    bool defined = false;      // the sentence defines it ("Osmosis is the...", "called xylem")
    std::vector<std::string> words;  // its words that carry meaning, lower case
    std::optional<Figure> figure;
};

// The key terms of each of the sentences, in order: none for a sentence that is not whole (a
// heading, a page number).
std::vector<std::vector<Mention>> key_terms(const std::vector<std::string>& sentences,
                                            const Lexicon& lexicon);

// Whether two lower-case words are forms of one ("supply", "supplied"; "elastic",
// "elasticity"; "50", "500"): one begins the other or they share their first five letters.
bool related(const std::string& a, const std::string& b);

}  // namespace bot
