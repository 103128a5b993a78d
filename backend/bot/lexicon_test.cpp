// WordNet's database as the question builder reads it: parts of speech and how often each is
// met, plurals, nouns of more than one word, names and their kinds; and no word at all when the
// files are missing.
#include "bot/lexicon.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "settings.hpp"

namespace {

const bot::Lexicon& wordnet() {
    static const bot::Lexicon lexicon(NoteReading{}.wordnet);
    return lexicon;
}

}  // namespace

TEST(Lexicon, TellsAWordsPartsOfSpeechAndANounsNumber) {
    if (!wordnet().available()) {
        GTEST_FAIL() << "WordNet is not in " << NoteReading{}.wordnet
                     << ": install wordnet-base (scripts/lib.sh does)";
    }
    struct Case {
        const char* word;
        bot::Pos usual;
        const char* noun;  // "" for none
        bool singular, plural;
    };
    for (const Case& c : {
             Case{"osmosis", bot::Pos::noun, "osmosis", true, false},
             Case{"cells", bot::Pos::noun, "cell", false, true},
             // Irregular plurals, from the exception lists.
             Case{"mitochondria", bot::Pos::noun, "mitochondrion", false, true},
             Case{"stomata", bot::Pos::noun, "stoma", false, true},
             // A plural that is also a rare noun of its own is a plural; "species" is either.
             Case{"laws", bot::Pos::noun, "law", false, true},
             Case{"species", bot::Pos::noun, "species", true, true},
             // Nouns too, but met far more as an adjective or a verb.
             Case{"good", bot::Pos::adjective, "good", true, false},
             Case{"find", bot::Pos::verb, "find", true, false},
             Case{"fall", bot::Pos::verb, "fall", true, false},
             Case{"contain", bot::Pos::verb, "", false, false},
             Case{"demand", bot::Pos::noun, "demand", true, false},
         }) {
        SCOPED_TRACE(c.word);
        const auto e = wordnet().entry(c.word);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->usual(), c.usual);
        EXPECT_EQ(e->noun, c.noun);
        EXPECT_EQ(e->is(bot::Pos::noun), *c.noun != '\0');
        EXPECT_EQ(e->singular, c.singular);
        EXPECT_EQ(e->plural, c.plural);
    }
    EXPECT_FALSE(wordnet().entry("mentorvale"));
    EXPECT_FALSE(wordnet().entry(""));

    EXPECT_TRUE(wordnet().compound_noun("cell wall"));
    EXPECT_TRUE(wordnet().compound_noun("amino acid"));
    EXPECT_FALSE(wordnet().compound_noun("cell sap"));
    EXPECT_FALSE(wordnet().compound_noun("cell"));
}

TEST(Lexicon, TellsANounsKindsAndWhetherItIsAName) {
    if (!wordnet().available()) {
        GTEST_FAIL() << "WordNet is not in " << NoteReading{}.wordnet;
    }
    struct Case {
        const char* noun;
        bool proper;
        int first_topic;
    };
    for (const Case& c :
         {Case{"hooke", true, bot::kTopicPerson}, Case{"lagos", true, bot::kTopicLocation},
          Case{"litre", false, bot::kTopicQuantity},
          Case{"glucose", false, 27}}) {  // noun.substance
        SCOPED_TRACE(c.noun);
        const bot::NounKind k = wordnet().noun_kind(c.noun);
        EXPECT_EQ(k.proper, c.proper);
        EXPECT_EQ(k.first_topic, c.first_topic);
        EXPECT_NE(k.topics & (1u << c.first_topic), 0u);
    }
    // Every sense counts: "cell" is a unit of life and a room, among others.
    EXPECT_GE(__builtin_popcount(wordnet().noun_kind("cell").topics), 3);
    EXPECT_EQ(wordnet().noun_kind("mentorvale").first_topic, -1);
}

TEST(Lexicon, WithoutItsFilesKnowsNoWord) {
    // An empty folder, a folder without the verbs' index, and no folder at all.
    const auto dir =
        std::filesystem::temp_directory_path() / ("mv-lexicon-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "index.noun") << "cell n 1 1 @ 1 0 00000000  \n";
    const bot::Lexicon none;
    const bot::Lexicon part(dir);
    const bot::Lexicon missing(dir / "missing");
    for (const bot::Lexicon* l : {&none, &part, &missing}) {
        EXPECT_FALSE(l->available());
        EXPECT_FALSE(l->entry("cell"));
        EXPECT_FALSE(l->compound_noun("cell wall"));
        EXPECT_EQ(l->noun_kind("cell").first_topic, -1);
    }
    std::filesystem::remove_all(dir);
}
