// The seeded question bank: original questions written for Mentorvale. Calculated questions
// come from templates whose answers and distractors are computed, never typed.
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank.hpp"

namespace {

// `Builder::build` cycles through these years by draft index, as 2021, 2022, 2023, 2021 and so on.
const int kYears[] = {2021, 2022, 2023};

// One question before placement. Its answer is not yet given a position among the options.
struct Draft {
    std::string topic;
    std::string text;
    std::string answer;
    // Wrong-answer candidates in order of preference. There may be more than three; `build` keeps
    // the first three that differ from the answer and from each other, so the later ones serve as
    // backups.
    std::vector<std::string> wrong;
    std::string explanation;
    // A media path for questions that show a drawing, otherwise nullopt.
    std::optional<std::string> image;
};

std::string num(double v) {
    // Values within 1e-9 of a whole number print as integers. This also absorbs floating error
    // such as 200 / 0.04 coming out a hair away from 5000.
    if (std::fabs(v - std::round(v)) < 1e-9) {
        return std::to_string(static_cast<long long>(std::llround(v)));
    }
    char out[32];
    // Non-whole values get two decimals, and then trailing zeros and a bare point are stripped:
    // 2.5 gives "2.50" and then "2.5", and 1/3 gives "0.33". The text always has a point here, so
    // stripping stops before any integer digit. A value below 0.005 becomes "0", which is why
    // `nonzero` exists.
    std::snprintf(out, sizeof out, "%.2f", v);
    std::string s = out;
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s;
}

// "a 3" or "an 8": the article that goes with a number as it is read aloud.
std::string counted(long long n, bool capital = false) {
    const std::string digits = std::to_string(n);
    // "an" is chosen when the number is read starting with a vowel sound: a leading 8 (eight,
    // eighty, eight hundred), or 11 or 18 leading a two-digit group. So 11 and 18000 get "an",
    // while 110 and 1100 get "a".
    const bool vowel =
        digits[0] == '8' ||
        (digits.size() % 3 == 2 && (digits.rfind("11", 0) == 0 || digits.rfind("18", 0) == 0));
    return std::string(capital ? "A" : "a") + (vowel ? "n " : " ") + digits;
}

// "1 electron", "3 electrons".
std::string plural(long long n, const std::string& noun) {
    // Only exactly 1 is singular, so 0 gives "0 electrons".
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// A term c·x^n in TeX without a coefficient or power of 1: "x", "4x", "3x^{2}", "5".
std::string monomial(int c, int n) {
    // With power 0 only the coefficient is returned, and it is returned before the 1 is elided, so
    // `monomial(1, 0)` is "1". For higher powers `monomial(6, 1)` is "6x" and `monomial(-1, 2)` is
    // "-x^{2}".
    if (n == 0) {
        return std::to_string(c);
    }
    const std::string coefficient = c == 1 ? "" : c == -1 ? "-" : std::to_string(c);
    return coefficient + "x" + (n == 1 ? "" : "^{" + std::to_string(n) + "}");
}

// A distractor that rounds to 0 fools nobody; the fallback stands in for it.
std::string nonzero(double v, double fallback) {
    // The test is made on the rounded text, not on the number, so 3/800 prints as "0" and the
    // fallback value is shown instead.
    const std::string text = num(v);
    return text == "0" ? num(fallback) : text;
}

std::string frac(long long n, long long d) {
    // The fraction is reduced by the gcd first. `std::gcd` is non-negative, so a negative
    // denominator survives the division and is moved to the numerator below. For example `frac(6,
    // 8)` gives 3/4, `frac(10, 5)` gives "$2$", and `frac(0, 12)` gives "$0$".
    const long long g = std::gcd(n, d);
    n /= g;
    d /= g;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    if (d == 1) {
        return "$" + std::to_string(n) + "$";
    }
    return "$\\frac{" + std::to_string(n) + "}{" + std::to_string(d) + "}$";
}

// Collects drafts of one subject and spreads them over years, papers and answer positions.
class Builder {
  public:
    // Drafts keep their order. That order alone decides each question's year, paper and answer
    // position in `build`.
    void add(Draft d) { drafts_.push_back(std::move(d)); }

    // Turns the drafts into questions. Each draft's index n, counted from 0 within this builder,
    // sets its year, paper and correct option. Each subject function makes its own Builder, so the
    // placement pattern restarts for every subject.
    std::vector<Question> build() const {
        std::vector<Question> out;
        unsigned n = 0;
        for (const auto& d : drafts_) {
            std::vector<std::string> wrong;
            for (const auto& w : d.wrong) {
                // A candidate is dropped if it equals the answer or a candidate already kept. Only
                // the first three survivors are kept.
                bool dup = w == d.answer;
                for (const auto& x : wrong) {
                    dup = dup || x == w;
                }
                if (!dup && wrong.size() < 3) {
                    wrong.push_back(w);
                }
            }
            // Fewer than three distinct wrong answers stops seeding with the question text. A
            // question with repeated options is never produced.
            if (wrong.size() != 3) {
                throw std::logic_error("seed question without three distinct distractors: " +
                                       d.text);
            }
            Question q;
            q.topic = d.topic;
            q.text = d.text;
            q.explanation = d.explanation;
            q.image = d.image;
            q.year = kYears[n % 3];
            // Paper 1 goes to drafts 0–2, paper 2 to 3–5, paper 1 again to 6–8. Together with the
            // year cycle, every year/paper pair appears once in each run of six drafts.
            q.paper = static_cast<int>((n / 3) % 2) + 1;
            // 7n is congruent to −n mod 4, so within each block of four drafts the positions are
            // all different: n = 0..3 gives 0, 3, 2, 1. The n/4 term shifts the next block, so n =
            // 4..7 gives 1, 0, 3, 2.
            q.correct = static_cast<int>((n * 7 + n / 4) % 4);
            std::size_t next = 0;
            // Non-correct slots take the kept wrong answers in order. `next` advances only on
            // those slots, so exactly three are used.
            for (int i = 0; i < 4; ++i) {
                q.options.push_back(
                    Option{i == q.correct ? d.answer : wrong[next++], std::nullopt});
            }
            out.push_back(std::move(q));
            ++n;
        }
        return out;
    }

  private:
    std::vector<Draft> drafts_;
};

// A question whose every part is written out: text, right answer, three wrong ones, why.
struct Fact {
    const char* topic;
    const char* text;
    const char* answer;
    const char* w1;
    const char* w2;
    const char* w3;
    const char* why;
};

// Each fact gives exactly three wrong answers and no spare, so a wrong answer that repeats the
// answer or another wrong answer makes `build` throw. Images are always nullopt here and are
// attached later, after `build`, where a subject needs one.
void add_facts(Builder& b, const std::vector<Fact>& facts) {
    for (const auto& f : facts) {
        b.add({f.topic, f.text, f.answer, {f.w1, f.w2, f.w3}, f.why, std::nullopt});
    }
}

// Use of English questions come from three sources: synonym sentences, antonym sentences and
// written-out facts. All go through one Builder, so their year, paper and answer position follow
// their order here.
std::vector<Question> english() {
    Builder b;
    // The instruction is prefixed to each sentence, so the question text carries its own
    // instruction and the capitalised word names the target.
    const char* near = "Choose the option nearest in meaning to the word in capitals: ";
    const char* opposite = "Choose the option opposite in meaning to the word in capitals: ";
    struct Word {
        const char* sentence;
        const char* answer;
        const char* w1;
        const char* w2;
        const char* w3;
    };
    // Each row holds the sentence, with the tested word in capitals, then the right answer and
    // three wrong ones.
    const std::vector<Word> synonyms = {
        {"The farmer was FRUGAL with the harvest money.", "thrifty", "careless", "generous",
         "angry"},
        {"Tobi gave a CANDID account of the match.", "frank", "hidden", "boring", "short"},
        {"The hall was filled with a JUBILANT crowd.", "joyful", "silent", "hostile", "tired"},
        {"Her answer was too VAGUE to be marked right.", "unclear", "precise", "rude", "long"},
        {"The principal made an ARBITRARY decision.", "random", "fair", "careful", "popular"},
        {"The old bridge looked PRECARIOUS after the flood.", "unsafe", "sturdy", "new",
         "beautiful"},
        {"The market women were VOCIFEROUS in their complaint.", "loud", "calm", "polite", "late"},
        {"Ada is a DILIGENT student.", "hardworking", "lazy", "clever", "quiet"},
        {"The lecturer gave a LUCID explanation.", "clear", "confusing", "brief", "funny"},
        {"His ABRUPT exit surprised everyone.", "sudden", "slow", "noisy", "planned"},
        {"The town council will AUGMENT the water supply.", "increase", "reduce", "test", "sell"},
        {"The doctor's tone was AMIABLE.", "friendly", "harsh", "nervous", "formal"},
        {"The evidence was CONCLUSIVE.", "decisive", "weak", "false", "missing"},
        {"The thief tried to EVADE the police.", "escape", "attack", "help", "call"},
        {"Chika was RELUCTANT to speak first.", "unwilling", "eager", "proud", "able"},
    };
    for (const auto& w : synonyms) {
        // The explanation quotes the answer back, so each synonym gets its own explanation without
        // one being written per row.
        b.add({"Synonyms",
               std::string(near) + w.sentence,
               w.answer,
               {w.w1, w.w2, w.w3},
               std::string("In this sentence the word in capitals means \"") + w.answer +
                   "\". The other options either mean something else or the opposite.",
               std::nullopt});
    }
    // The wrong answers here are mostly synonyms of the capitalised word, and the explanation text
    // below says so.
    const std::vector<Word> antonyms = {
        {"The soup was rather BLAND.", "spicy", "cold", "thin", "plain"},
        {"The guard was HOSTILE to the visitors.", "friendly", "unkind", "strict", "silent"},
        {"Prices have become EXORBITANT.", "cheap", "costly", "steady", "unfair"},
        {"The witness was TIMID in court.", "bold", "shy", "honest", "late"},
        {"The rules of the club are RIGID.", "flexible", "strict", "written", "new"},
        {"The road to the village is NARROW.", "wide", "long", "rough", "tarred"},
        {"He gave a SUPERFICIAL answer.", "thorough", "shallow", "quick", "wrong"},
        {"The child was OBEDIENT at home.", "defiant", "polite", "helpful", "quiet"},
        {"The speaker's voice was AUDIBLE at the back.", "inaudible", "loud", "clear", "pleasant"},
        {"Their victory was TEMPORARY.", "permanent", "brief", "easy", "famous"},
        {"She showed great HUMILITY after winning.", "arrogance", "modesty", "joy", "fear"},
        {"The crowd grew more ORDERLY.", "chaotic", "calm", "large", "patient"},
        {"The new policy will BENEFIT farmers.", "harm", "help", "pay", "train"},
        {"The instructions were EXPLICIT.", "implied", "clear", "printed", "useful"},
        {"The harvest this year was ABUNDANT.", "scanty", "plentiful", "early", "ripe"},
    };
    for (const auto& w : antonyms) {
        b.add({"Antonyms",
               std::string(opposite) + w.sentence,
               w.answer,
               {w.w1, w.w2, w.w3},
               std::string("\"") + w.answer +
                   "\" is the opposite of the word in capitals; the other options are close in "
                   "meaning to it or unrelated.",
               std::nullopt});
    }
    // Fully written questions. Each has exactly three wrong answers, so they must all differ from
    // each other and from the answer, or `build` throws.
    add_facts(
        b,
        {
            {"Concord",
             "Choose the option that best completes the sentence: Neither the teacher nor the "
             "students ___ in the hall.",
             "are", "is", "was", "has",
             "With neither ... nor, the verb agrees with the nearer subject, \"the students\", "
             "which is plural."},
            {"Concord",
             "Choose the option that best completes the sentence: Each of the boys ___ a bicycle.",
             "has", "have", "are having", "were having",
             "\"Each\" is singular, so it takes the singular verb \"has\"."},
            {"Concord",
             "Choose the option that best completes the sentence: The news from the front ___ "
             "encouraging.",
             "is", "are", "were", "have been",
             "\"News\" is an uncountable noun and takes a singular verb."},
            {"Concord",
             "Choose the option that best completes the sentence: Bread and butter ___ my "
             "favourite breakfast.",
             "is", "are", "were", "have",
             "\"Bread and butter\" names one dish, so it takes a singular verb."},
            {"Concord",
             "Choose the option that best completes the sentence: A number of candidates ___ "
             "absent from the examination.",
             "were", "was", "is", "has been",
             "\"A number of\" means several and takes a plural verb; \"the number of\" would take "
             "a singular one."},
            {"Concord",
             "Choose the option that best completes the sentence: The committee ___ divided in "
             "their opinions.",
             "were", "was", "is", "has",
             "When the members of a group act as individuals (\"their opinions\"), the collective "
             "noun takes a plural verb."},
            {"Tenses",
             "Choose the option that best completes the sentence: By the time we arrived, the film "
             "___.",
             "had started", "has started", "starts", "was start",
             "An action completed before another past action takes the past perfect, \"had "
             "started\"."},
            {"Tenses",
             "Choose the option that best completes the sentence: If I ___ you, I would apologise.",
             "were", "was being", "am", "will be",
             "Unreal conditions use the subjunctive \"were\" for every person."},
            {"Tenses",
             "Choose the option that best completes the sentence: She ___ in Ibadan since 2019.",
             "has lived", "lives", "lived", "is living",
             "\"Since\" with a starting point takes the present perfect, \"has lived\"."},
            {"Tenses",
             "Choose the option that best completes the sentence: I will call you as soon as I ___ "
             "home.",
             "get", "will get", "got", "would get",
             "After \"as soon as\" the simple present refers to the future."},
            {"Prepositions",
             "Choose the option that best completes the sentence: The girl is good ___ "
             "mathematics.",
             "at", "in", "on", "with", "We say \"good at\" a subject or skill."},
            {"Prepositions",
             "Choose the option that best completes the sentence: He was accused ___ stealing the "
             "goat.",
             "of", "for", "with", "on", "The verb \"accuse\" takes \"of\" before the wrong done."},
            {"Prepositions",
             "Choose the option that best completes the sentence: The students were asked to "
             "comply ___ the rules.",
             "with", "to", "by", "on", "\"Comply\" is followed by \"with\"."},
            {"Prepositions",
             "Choose the option that best completes the sentence: My answer is different ___ "
             "yours.",
             "from", "than", "with", "to",
             "In formal English, \"different\" is followed by \"from\"."},
            {"Prepositions",
             "Choose the option that best completes the sentence: She has been ill ___ Monday.",
             "since", "for", "from", "by",
             "\"Since\" marks the point in time when something began."},
            {"Prepositions",
             "Choose the option that best completes the sentence: The thief broke ___ the house at "
             "night.",
             "into", "in", "onto", "through", "To enter by force is to \"break into\" a place."},
            {"Spelling",
             "Choose the correctly spelt word to fill the gap: The school offers ___ to students "
             "who live far away.",
             "accommodation", "accomodation", "acommodation", "accommodasion",
             "\"Accommodation\" has a double c and a double m."},
            {"Spelling",
             "Choose the correctly spelt word to fill the gap: It is ___ to bring your examination "
             "slip.",
             "necessary", "neccessary", "necesary", "neccesary",
             "\"Necessary\" has one c and a double s."},
            {"Spelling",
             "Choose the correctly spelt word to fill the gap: Do not ___ your friends in public.",
             "embarrass", "embarass", "embarras", "emmbarrass",
             "\"Embarrass\" has a double r and a double s."},
            {"Spelling",
             "Choose the correctly spelt word to fill the gap: Flooding is a common ___ in the "
             "rainy season.",
             "occurrence", "occurence", "ocurrence", "occurrance",
             "\"Occurrence\" has a double c, a double r and ends in -ence."},
            {"Spelling",
             "Choose the correctly spelt word to fill the gap: Meeting the governor was a great "
             "___.",
             "privilege", "priviledge", "privelege", "privilage",
             "\"Privilege\" has no d and ends in -lege."},
            {"Spelling",
             "Choose the correctly spelt word to fill the gap: Keep the white clothes ___ from the "
             "coloured ones.",
             "separate", "seperate", "separete", "seperete", "Remember \"a rat\" in sep-a-rate."},
            {"Idioms",
             "Choose the option that best explains the underlined expression: The exam was <u>a "
             "piece of cake</u> for Kemi.",
             "very easy", "very sweet", "a reward", "a surprise",
             "\"A piece of cake\" describes something that is easy to do."},
            {"Idioms",
             "Choose the option that best explains the underlined expression: Musa <u>let the cat "
             "out of the bag</u> about the party.",
             "revealed the secret", "freed an animal", "spoilt the food", "left early",
             "To \"let the cat out of the bag\" is to reveal a secret by mistake."},
            {"Idioms",
             "Choose the option that best explains the underlined expression: We must not <u>bury "
             "our heads in the sand</u>.",
             "ignore the problem", "work on a farm", "hide from enemies", "give up hope",
             "Burying one's head in the sand means refusing to face a problem."},
            {"Idioms",
             "Choose the option that best explains the underlined expression: The new manager has "
             "<u>turned over a new leaf</u>.",
             "changed for the better", "started a book", "planted a tree", "become confused",
             "To \"turn over a new leaf\" is to begin behaving better."},
            {"Idioms",
             "Choose the option that best explains the underlined expression: After the quarrel, "
             "they decided to <u>bury the hatchet</u>.",
             "make peace", "hide a weapon", "fight again", "go to court",
             "To \"bury the hatchet\" is to end a quarrel."},
            {"Idioms",
             "Choose the option that best explains the underlined expression: Uche <u>burnt the "
             "midnight oil</u> before the test.",
             "studied late into the night", "wasted fuel", "started a fire", "slept early",
             "To \"burn the midnight oil\" is to work or study late at night."},
            {"Idioms",
             "Choose the option that best explains the underlined expression: The plan <u>fell "
             "through</u> at the last minute.",
             "failed", "succeeded", "was copied", "was delayed a little",
             "A plan that \"falls through\" does not happen."},
            {"Idioms",
             "Choose the option that best explains the underlined expression: <u>Don't count your "
             "chickens before they hatch</u>.",
             "don't rely on gains you do not yet have", "don't keep poultry",
             "don't count too slowly", "don't sell eggs",
             "The proverb warns against planning on a result that is not yet certain."},
            {"Idioms",
             "Choose the option that best explains the underlined expression: Her speech was "
             "<u>music to his ears</u>.",
             "pleasant news to him", "a song he knew", "too loud for him", "boring to him",
             "Something that is \"music to your ears\" is news you are glad to hear."},
            {"Question tags",
             "Choose the option that best completes the sentence: You are coming with us, ___?",
             "aren't you", "isn't it", "are you", "don't you",
             "A positive statement with \"are\" takes the negative tag \"aren't you\"."},
            {"Question tags",
             "Choose the option that best completes the sentence: Let's go to the library, ___?",
             "shall we", "will you", "don't we", "isn't it",
             "Suggestions that begin with \"Let's\" take the tag \"shall we\"."},
            {"Question tags",
             "Choose the option that best completes the sentence: She hardly ever comes late, ___?",
             "does she", "doesn't she", "is she", "isn't it",
             "\"Hardly\" makes the statement negative, so the tag is positive: \"does she\"."},
            {"Vocabulary",
             "Choose the option that best completes the sentence: The tailor took my ___ before "
             "cutting the cloth.",
             "measurements", "measures", "meters", "sizes of",
             "A tailor takes a person's \"measurements\"."},
            {"Vocabulary",
             "Choose the option that best completes the sentence: The ___ of the novel is set in a "
             "small village near Jos.",
             "plot", "plight", "plan", "plate",
             "The \"plot\" is the sequence of events in a story."},
            {"Vocabulary",
             "Choose the option that best completes the sentence: A person who cannot read or "
             "write is ___.",
             "illiterate", "illegible", "illegal", "illogical",
             "\"Illiterate\" describes someone who cannot read or write; \"illegible\" describes "
             "handwriting."},
            {"Vocabulary",
             "Choose the option that best completes the sentence: The judge will ___ the case next "
             "week.",
             "hear", "here", "hair", "heir",
             "A judge \"hears\" a case; the others sound alike but mean different things."},
            {"Vocabulary",
             "Choose the option that best completes the sentence: The ___ of the new school was "
             "laid by the governor.",
             "foundation stone", "foundation rock", "found stone", "founding brick",
             "A ceremony marks the laying of the \"foundation stone\"."},
            {"Vocabulary",
             "Choose the option that best completes the sentence: The drought caused a ___ of food "
             "in the north.",
             "scarcity", "scarceness of", "scare", "scarcely",
             "\"Scarcity\" is the noun for a shortage."},
            {"Vocabulary",
             "Choose the option that best completes the sentence: Please ___ the lights before you "
             "leave.",
             "switch off", "switch out", "close off", "put down",
             "Lights are switched off (or put out)."},
            {"Vocabulary",
             "Choose the option that best completes the sentence: The students ___ the teacher's "
             "kindness.",
             "appreciated", "depreciated", "appraised", "approximated",
             "To \"appreciate\" is to value and be grateful for something."},
        });
    return b.build();
}

// Calculated mathematics questions. Each template loop picks its numbers from k, computes the
// answer and builds its distractors from typical slips, such as adding instead of subtracting or a
// wrong rule. The one drawn triangle question per pair of legs carries its own image path.
std::vector<Question> mathematics() {
    Builder b;
    // Linear equations.
    for (int k = 0; k < 9; ++k) {
        // The equation is built from a chosen x, so the root is always whole. For k = 0, a = 2, x
        // = 3, c = 5 and rhs = 11, giving "2x + 5 = 11". The third distractor, (rhs + c)/a = 8, is
        // the result of adding c instead of subtracting it. It equals x + 2c/a, and 2c/a = 2 +
        // 6/(2 + k) > 2, so it never collides with x ± 1.
        const int a = 2 + k, x = 3 + 2 * k, c = 5 + k;
        const int rhs = a * x + c;
        b.add({"Algebra",
               "Solve for $x$: $" + std::to_string(a) + "x + " + std::to_string(c) + " = " +
                   std::to_string(rhs) + "$",
               "$x = " + std::to_string(x) + "$",
               {"$x = " + std::to_string(x + 1) + "$", "$x = " + std::to_string(x - 1) + "$",
                "$x = " + num(static_cast<double>(rhs + c) / a) + "$"},
               "Subtract " + std::to_string(c) + " from both sides: $" + std::to_string(a) +
                   "x = " + std::to_string(rhs - c) + "$, then divide by " + std::to_string(a) +
                   " to get $x = " + std::to_string(x) + "$.",
               std::nullopt});
    }
    // Quadratic equations with whole roots. Roots are written smaller first, so a distractor
    // naming the same pair in the other order is caught as a duplicate and skipped.
    const auto roots = [](int r1, int r2) {
        // Sorting the pair gives one text per root set, so the duplicate check in `build` sees (3,
        // 2) and (2, 3) as the same option.
        return "$x = " + std::to_string(std::min(r1, r2)) +
               "$ or $x = " + std::to_string(std::max(r1, r2)) + "$";
    };
    for (int k = 0; k < 9; ++k) {
        // The roots p and q are chosen first, and the coefficients follow as their sum and
        // product. For k = 0 that gives x² − 3x + 2 with answer "x = 1 or x = 2".
        const int p = 1 + k, q = 2 + 2 * k;
        const int s = p + q, m = p * q;
        // Six candidates are given because several can coincide. For k = 0, roots(1, m) equals the
        // answer and roots(2, 3) repeats roots(3, 2), so the kept ones are −2/−1, 2/3 and −1/2.
        b.add(
            {"Quadratic equations",
             "Find the roots of $x^2 - " + std::to_string(s) + "x + " + std::to_string(m) + " = 0$",
             roots(p, q),
             {roots(-p, -q), roots(s, m), roots(1, m), roots(p + 1, q + 1), roots(-p, q),
              roots(p, -q)},
             "Factorise: $(x - " + std::to_string(p) + ")(x - " + std::to_string(q) +
                 ") = 0$, because $" + std::to_string(p) + " + " + std::to_string(q) + " = " +
                 std::to_string(s) + "$ and $" + std::to_string(p) + " \\times " +
                 std::to_string(q) + " = " + std::to_string(m) + "$.",
             std::nullopt});
    }
    // Adding fractions.
    for (int k = 0; k < 9; ++k) {
        // The name is bb because b is the Builder here. For k = 0, 1/3 + 1/4 gives n = 7 and den =
        // 12, so the answer is 7/12. The distractors are 2/7 (adding across), 1/12 (multiplying),
        // and 8/12 and 9/12, which reduce to 2/3 and 3/4.
        const int a = 1 + k % 3, bb = 3 + k, c = 1 + k % 2, d = 4 + 2 * k;
        const long long n = a * d + c * bb, den = static_cast<long long>(bb) * d;
        b.add({"Fractions",
               "Simplify $\\frac{" + std::to_string(a) + "}{" + std::to_string(bb) + "} + \\frac{" +
                   std::to_string(c) + "}{" + std::to_string(d) + "}$",
               frac(n, den),
               {frac(a + c, bb + d), frac(a * c, bb * d), frac(n + 1, den), frac(n + 2, den)},
               "Use the common denominator " + std::to_string(den) + ": $\\frac{" +
                   std::to_string(a * d) + " + " + std::to_string(c * bb) + "}{" +
                   std::to_string(den) + "}$, which simplifies to " + frac(n, den) + ".",
               std::nullopt});
    }
    // Surds.
    const int squares[] = {4, 9, 16, 25, 36, 49, 4, 9, 9};
    // The perfect squares repeat, but each is paired with a different square-free rest, so every
    // radicand differs. For k = 0, √12 = 2√3, with distractors 3√2 (swapped), 4√3 (square not
    // rooted) and 3√3.
    const int rests[] = {3, 2, 5, 3, 2, 5, 7, 6, 7};
    for (int k = 0; k < 9; ++k) {
        const int sq = squares[k], r = rests[k];
        const int root = static_cast<int>(std::lround(std::sqrt(sq)));
        b.add({"Surds",
               "Simplify $\\sqrt{" + std::to_string(sq * r) + "}$",
               "$" + std::to_string(root) + "\\sqrt{" + std::to_string(r) + "}$",
               {"$" + std::to_string(r) + "\\sqrt{" + std::to_string(root) + "}$",
                "$" + std::to_string(sq) + "\\sqrt{" + std::to_string(r) + "}$",
                "$" + std::to_string(root + 1) + "\\sqrt{" + std::to_string(r) + "}$"},
               "$" + std::to_string(sq * r) + " = " + std::to_string(sq) + " \\times " +
                   std::to_string(r) + "$ and $\\sqrt{" + std::to_string(sq) +
                   "} = " + std::to_string(root) + "$, so $\\sqrt{" + std::to_string(sq * r) +
                   "} = " + std::to_string(root) + "\\sqrt{" + std::to_string(r) + "}$.",
               std::nullopt});
    }
    // Indices.
    for (int k = 0; k < 9; ++k) {
        // For k = 0 the question is 2³ × 2² ÷ 2² and the answer is 2³. The distractors multiply
        // the powers (2⁴), add all three (2⁷), or square the base (4³).
        const int base = 2 + k % 3, m = 3 + k, n = 2 + k % 4, p = 2 + k % 2;
        const int e = m + n - p;
        b.add({"Indices",
               "Simplify $" + std::to_string(base) + "^{" + std::to_string(m) + "} \\times " +
                   std::to_string(base) + "^{" + std::to_string(n) + "} \\div " +
                   std::to_string(base) + "^{" + std::to_string(p) + "}$",
               "$" + std::to_string(base) + "^{" + std::to_string(e) + "}$",
               {"$" + std::to_string(base) + "^{" + std::to_string(m * n - p) + "}$",
                "$" + std::to_string(base) + "^{" + std::to_string(m + n + p) + "}$",
                "$" + std::to_string(base * base) + "^{" + std::to_string(e) + "}$"},
               "Add the powers when multiplying and subtract when dividing: $" + std::to_string(m) +
                   " + " + std::to_string(n) + " - " + std::to_string(p) + " = " +
                   std::to_string(e) + "$.",
               std::nullopt});
    }
    // Simple interest.
    for (int k = 0; k < 9; ++k) {
        // The principal is a multiple of 100, so the integer division is exact. For k = 0, 20000 ×
        // 5 × 2 / 100 = 2000, with distractors 1000 (one year), 22000 (the amount) and 4000.
        const int principal = 20000 + 5000 * k, rate = 5 + k, years = 2 + k % 3;
        const int interest = principal * rate * years / 100;
        b.add({"Commercial arithmetic",
               "Find the simple interest on N" + std::to_string(principal) + " at " +
                   std::to_string(rate) + "% per annum for " + std::to_string(years) + " years.",
               "N" + std::to_string(interest),
               {"N" + std::to_string(principal * rate / 100),
                "N" + std::to_string(principal + interest), "N" + std::to_string(interest * 2)},
               "$I = \\frac{PRT}{100} = \\frac{" + std::to_string(principal) + " \\times " +
                   std::to_string(rate) + " \\times " + std::to_string(years) +
                   "}{100} = " + std::to_string(interest) + "$ naira.",
               std::nullopt});
    }
    // Mean of a data set.
    for (int k = 0; k < 9; ++k) {
        // For k = 0 the data are 4, 7, 9, 12, 3, with sum 35 and mean 7. The distractors are 35 ÷
        // 4 = 8.75, the mean plus one, and the bare sum.
        const std::vector<int> data = {4 + k, 7 + k, 9 + 2 * k, 12 + k, 3 + 3 * k};
        const int sum = std::accumulate(data.begin(), data.end(), 0);
        std::string list;
        for (std::size_t i = 0; i < data.size(); ++i) {
            list += (i ? ", " : "") + std::to_string(data[i]);
        }
        b.add({"Statistics",
               "Find the mean of " + list + ".",
               num(sum / 5.0),
               {num(sum / 4.0), num(sum / 5.0 + 1), std::to_string(sum)},
               "Mean = sum ÷ number of values = $\\frac{" + std::to_string(sum) +
                   "}{5} = " + num(sum / 5.0) + "$.",
               std::nullopt});
    }
    // Probability.
    for (int k = 0; k < 9; ++k) {
        // For k = 0 there are 3 red, 5 blue and 2 green balls, giving 3/10, with distractors 3/7,
        // 1/2 and 1/3. At k = 6 there are 9 red against 7 others, so the odds ratio 9/7 would
        // exceed one and 2/16, printed as 1/8, is used instead.
        const int red = 3 + k, blue = 5 + k % 3, green = 2 + k % 2;
        const int total = red + blue + green;
        b.add({"Probability",
               "A bag holds " + std::to_string(red) + " red, " + std::to_string(blue) +
                   " blue and " + std::to_string(green) +
                   " green balls. One ball is picked at random. What is the probability that "
                   "it is red?",
               frac(red, total),
               // The odds ratio tempts only while it is below one.
               {red < blue + green ? frac(red, blue + green) : frac(green, total),
                frac(blue, total), frac(1, 3)},
               "Probability = favourable outcomes ÷ all outcomes = " + frac(red, total) +
                   ", since there are " + std::to_string(total) + " balls in all.",
               std::nullopt});
    }
    // Pythagoras, with a drawn triangle.
    const std::pair<int, int> legs[] = {{3, 4}, {5, 12}, {6, 8}, {8, 15}, {7, 24}};
    // Every pair is a Pythagorean triple, so rounding the square root gives the exact whole
    // hypotenuse. The image path is built from the legs, for example "/media/triangle-3-4.svg".
    for (const auto& [a, c] : legs) {
        const int h = static_cast<int>(std::lround(std::sqrt(a * a + c * c)));
        b.add({"Geometry",
               "In the right-angled triangle shown, the two shorter sides are " +
                   std::to_string(a) + " cm and " + std::to_string(c) +
                   " cm. Find the length $x$ of the hypotenuse.",
               num(h) + " cm",
               {num(a + c) + " cm", num(h + 1) + " cm", num(std::abs(c - a)) + " cm"},
               "By Pythagoras, $x^2 = " + std::to_string(a) + "^2 + " + std::to_string(c) +
                   "^2 = " + std::to_string(h * h) + "$, so $x = " + std::to_string(h) + "$ cm.",
               "/media/triangle-" + std::to_string(a) + "-" + std::to_string(c) + ".svg"});
    }
    // Differentiation.
    for (int k = 0; k < 9; ++k) {
        // n runs from 2 to 5, so the derivative's power is at least 1 and `monomial` never takes
        // its constant branch. For k = 0 the question is y = 2x^{2}, the answer is 4x, and the
        // distractors are 2x, 4x^{2} and 6x^{3}.
        const int a = 2 + k, n = 2 + k % 4;
        b.add({"Calculus",
               "Differentiate $y = " + monomial(a, n) + "$ with respect to $x$.",
               "$" + monomial(a * n, n - 1) + "$",
               {"$" + monomial(a, n - 1) + "$", "$" + monomial(a * n, n) + "$",
                "$" + monomial(a * (n + 1), n + 1) + "$"},
               "$\\frac{d}{dx}(ax^n) = nax^{n-1}$: bring the power " + std::to_string(n) +
                   " down and reduce it by one.",
               std::nullopt});
    }
    // Number bases.
    for (int k = 0; k < 9; ++k) {
        const int value = 19 + 7 * k;
        std::string binary;
        // The binary digits are built by prepending each remainder, so the most significant bit
        // comes first. 19 gives 1, 1, 0, 0, 1 read back as "10011".
        for (int v = value; v > 0; v /= 2) {
            binary.insert(binary.begin(), static_cast<char>('0' + v % 2));
        }
        b.add({"Number bases",
               "Convert $" + binary + "_{2}$ to a number in base ten.",
               std::to_string(value),
               {std::to_string(value + 1), std::to_string(value - 2), std::to_string(value * 2)},
               "Add the place values of the 1s: the digits of $" + binary +
                   "_{2}$ stand for powers of 2, which sum to " + std::to_string(value) + ".",
               std::nullopt});
    }
    // Arithmetic progressions.
    for (int k = 0; k < 9; ++k) {
        // n runs from 10 to 18, and every ordinal in that range takes the "th" suffix written
        // below. For k = 0, 3 + 9 × 2 = 21, and the first three distractors are 23 (using n
        // instead of n − 1), 19 and 20.
        const int first = 3 + k, d = 2 + k % 3, n = 10 + k;
        const int term = first + (n - 1) * d;
        b.add({"Sequences",
               "Find the " + std::to_string(n) + "th term of the arithmetic progression " +
                   std::to_string(first) + ", " + std::to_string(first + d) + ", " +
                   std::to_string(first + 2 * d) + ", ...",
               std::to_string(term),
               {std::to_string(first + n * d), std::to_string(term - d), std::to_string(n * d),
                std::to_string(term + 2 * d)},
               "$T_n = a + (n - 1)d = " + std::to_string(first) + " + " + std::to_string(n - 1) +
                   " \\times " + std::to_string(d) + " = " + std::to_string(term) + "$.",
               std::nullopt});
    }
    // Logarithms.
    for (int k = 0; k < 5; ++k) {
        const int base = 2 + k % 3, power = 3 + k;
        // `std::pow` works in doubles, and `llround` turns its result back into an exact integer.
        // For k = 0, log₂ 8 = 3. There value/base = 4 repeats power + 1 and is dropped, so power +
        // 2 = 5 fills the third slot.
        const long long value = static_cast<long long>(std::llround(std::pow(base, power)));
        b.add({"Logarithms",
               "Evaluate $\\log_{" + std::to_string(base) + "} " + std::to_string(value) + "$",
               std::to_string(power),
               {std::to_string(power + 1), std::to_string(power - 1), std::to_string(value / base),
                std::to_string(power + 2)},
               "$" + std::to_string(base) + "^{" + std::to_string(power) + "} = " +
                   std::to_string(value) + "$, so the logarithm is " + std::to_string(power) + ".",
               std::nullopt});
    }
    // Simultaneous linear equations.
    const auto solution = [](int x, int y) {
        return "$x = " + std::to_string(x) + ", y = " + std::to_string(y) + "$";
    };
    for (int k = 0; k < 6; ++k) {
        // The solution is chosen first, and both right-hand sides come from it. For k = 0, 2x + y
        // = 7 and x − y = 2. Adding them gives 3x = 9, so x = 3 and y = 1.
        const int x = 3 + k, y = 1 + k % 3, a = 2 + k % 2;
        const int r1 = a * x + y, r2 = x - y;
        b.add({"Simultaneous equations",
               "Solve the simultaneous equations $" + std::to_string(a) +
                   "x + y = " + std::to_string(r1) + "$ and $x - y = " + std::to_string(r2) + "$.",
               solution(x, y),
               {solution(y, x), solution(x, -y), solution(x + 1, y + 1), solution(r2, 0)},
               "Add the equations to remove $y$: $" + std::to_string(a + 1) +
                   "x = " + std::to_string(r1 + r2) + "$, so $x = " + std::to_string(x) +
                   "$; then $y = x - " + std::to_string(r2) + " = " + std::to_string(y) + "$.",
               std::nullopt});
    }
    // Interior angles of regular polygons.
    const auto degrees = [](double v) { return "$" + num(v) + "^\\circ$"; };
    // Each n is a side count whose interior angle prints cleanly through `num`: n = 9 gives 1260/9
    // = 140°. For n = 5 the answer is 108°, with distractors 72° (exterior), 540° (the sum) and
    // 144°.
    for (const int n : {5, 6, 8, 9, 10, 12}) {
        const int sum = (n - 2) * 180;
        const double each = static_cast<double>(sum) / n;
        b.add(
            {"Geometry",
             "Find the size of each interior angle of a regular polygon with " + std::to_string(n) +
                 " sides.",
             degrees(each),
             {degrees(360.0 / n), degrees(sum), degrees((n - 1) * 180.0 / n)},
             "The interior angles add up to $(n - 2) \\times 180^\\circ = " + std::to_string(sum) +
                 "^\\circ$, shared equally by the " + std::to_string(n) + " angles: $\\frac{" +
                 std::to_string(sum) + "}{" + std::to_string(n) + "} = " + num(each) + "^\\circ$.",
             std::nullopt});
    }
    // Determinants of 2 by 2 matrices.
    for (int k = 0; k < 6; ++k) {
        // For k = 0 the matrix is (3, 1; 2, 4) and the determinant is 3·4 − 1·2 = 10. Four
        // candidates are given: 14, −10, 2 and 7.
        const int a = 3 + k, bb = 1 + k % 3, c = 2 + k % 2, d = 4 + k / 2;
        const int det = a * d - bb * c;
        b.add({"Matrices",
               "Find the determinant of the matrix $\\begin{pmatrix} " + std::to_string(a) + " & " +
                   std::to_string(bb) + " \\\\ " + std::to_string(c) + " & " + std::to_string(d) +
                   " \\end{pmatrix}$",
               std::to_string(det),
               {std::to_string(a * d + bb * c), std::to_string(bb * c - a * d),
                std::to_string(a * c - bb * d), std::to_string(a + d)},
               "For $\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}$ the determinant is $ad - bc "
               "= " +
                   std::to_string(a) + " \\times " + std::to_string(d) + " - " +
                   std::to_string(bb) + " \\times " + std::to_string(c) + " = " +
                   std::to_string(det) + "$.",
               std::nullopt});
    }
    // Sharing in a ratio.
    for (int k = 0; k < 6; ++k) {
        // The total is built from a unit share, so each person's part is a whole number of naira.
        // For k = 0 the ratio is 2 : 5 with unit 400, the total is 2800, and Emeka gets 2000. The
        // distractors are 800, 1400 and 1200.
        const int first = 2 + k % 3, second = 5 + 2 * (k % 2), unit = 400 + 100 * k;
        const int total = (first + second) * unit;
        b.add({"Ratio",
               "Ngozi and Emeka share N" + std::to_string(total) + " in the ratio " +
                   std::to_string(first) + " : " + std::to_string(second) +
                   ". How much does Emeka receive?",
               "N" + std::to_string(second * unit),
               {"N" + std::to_string(first * unit), "N" + std::to_string(total / 2),
                "N" + std::to_string((second - first) * unit)},
               "Emeka gets $\\frac{" + std::to_string(second) + "}{" +
                   std::to_string(first + second) + "}$ of the total: $\\frac{" +
                   std::to_string(second) + "}{" + std::to_string(first + second) + "} \\times " +
                   std::to_string(total) + " = " + std::to_string(second * unit) + "$ naira.",
               std::nullopt});
    }
    return b.build();
}

// Calculated physics questions follow the same pattern as mathematics. `u` joins a number to its
// unit with a space, so every option of one question carries the same unit. The circuit questions
// reuse two shared drawings.
std::vector<Question> physics() {
    Builder b;
    auto u = [](const std::string& v, const std::string& unit) { return v + " " + unit; };
    for (int k = 0; k < 8; ++k) {
        const int d = 120 + 60 * k, t = 4 + k;
        // The speed is not always whole. k = 3 gives 300/7, which `num` prints as "42.86". For k =
        // 0 the answer is 30, with distractors 480, 60 and 3.33.
        const double v = static_cast<double>(d) / t;
        b.add({"Motion",
               "A train covers " + std::to_string(d) + " m in " + std::to_string(t) +
                   " s at a steady speed. Find the speed.",
               u(num(v), "m s$^{-1}$"),
               {u(num(d * t), "m s$^{-1}$"), u(num(v * 2), "m s$^{-1}$"),
                u(num(static_cast<double>(t) / d * 100), "m s$^{-1}$")},
               "Speed $v = \\frac{d}{t} = \\frac{" + std::to_string(d) + "}{" + std::to_string(t) +
                   "} = " + num(v) + "$ m s$^{-1}$.",
               std::nullopt});
    }
    for (int k = 0; k < 8; ++k) {
        // For k = 0 the acceleration is (20 − 2)/3 = 6, with distractors 22/3 = 7.33 (adding
        // speeds), 54 (multiplying by t) and 20/3 = 6.67 (ignoring u).
        const int u0 = 2 + k, v1 = 20 + 4 * k, t = 3 + k % 3 + k / 3;
        const double a = static_cast<double>(v1 - u0) / t;
        b.add({"Motion",
               "A car speeds up from " + std::to_string(u0) + " m s$^{-1}$ to " +
                   std::to_string(v1) + " m s$^{-1}$ in " + std::to_string(t) +
                   " s. Find its acceleration.",
               u(num(a), "m s$^{-2}$"),
               {u(num(static_cast<double>(v1 + u0) / t), "m s$^{-2}$"),
                u(num(static_cast<double>(v1 - u0) * t), "m s$^{-2}$"),
                u(num(static_cast<double>(v1) / t), "m s$^{-2}$")},
               "$a = \\frac{v - u}{t} = \\frac{" + std::to_string(v1) + " - " + std::to_string(u0) +
                   "}{" + std::to_string(t) + "} = " + num(a) + "$ m s$^{-2}$.",
               std::nullopt});
    }
    for (int k = 0; k < 8; ++k) {
        // `counted` picks the article for the mass. Every mass here, 4, 7, 10 and on up to 25,
        // takes "a". For k = 0 the answer is 8 N, with distractors 6, 2 and 80.
        const int m = 4 + 3 * k, a = 2 + k;
        b.add(
            {"Newton's laws",
             "A resultant force gives " + counted(m) + " kg mass an acceleration of " +
                 std::to_string(a) + " m s$^{-2}$. Find the force.",
             u(num(m * a), "N"),
             {u(num(m + a), "N"), u(num(static_cast<double>(m) / a), "N"), u(num(m * a * 10), "N")},
             "$F = ma = " + std::to_string(m) + " \\times " + std::to_string(a) + " = " +
                 std::to_string(m * a) + "$ N.",
             std::nullopt});
    }
    for (int k = 0; k < 8; ++k) {
        const int m = 2 + k, v = 4 + 2 * k;
        // At k = 6 the mass is 8, so `counted` writes "an 8 kg body". For k = 0, ½ × 2 × 4² = 16
        // J, with distractors 32 (no half), 4 (v not squared), 8 and 33.
        const double ke = 0.5 * m * v * v;
        b.add({"Energy",
               "Find the kinetic energy of " + counted(m) + " kg body moving at " +
                   std::to_string(v) + " m s$^{-1}$.",
               u(num(ke), "J"),
               {u(num(m * v * v), "J"), u(num(0.5 * m * v), "J"), u(num(m * v), "J"),
                u(num(ke * 2 + 1), "J")},
               "$E_k = \\frac{1}{2}mv^2 = \\frac{1}{2} \\times " + std::to_string(m) + " \\times " +
                   std::to_string(v) + "^2 = " + num(ke) + "$ J.",
               std::nullopt});
    }
    for (int k = 0; k < 8; ++k) {
        const int m = 3 + k, h = 5 + 5 * k;
        // The capital form is used because the number begins the sentence: k = 5 gives "An 8 kg
        // load". pe is always a multiple of 10, so the integer pe / 2 is exact. For k = 0 the
        // answer is 150 J.
        const int pe = m * 10 * h;
        b.add({"Energy",
               counted(m, true) + " kg load is raised through " + std::to_string(h) +
                   " m. Find the gain in potential energy. ($g = 10$ m s$^{-2}$)",
               u(num(pe), "J"),
               {u(num(m * h), "J"), u(num(pe / 2), "J"), u(num(m * 10 + h), "J"),
                u(num(pe * 2), "J")},
               "$E_p = mgh = " + std::to_string(m) + " \\times 10 \\times " + std::to_string(h) +
                   " = " + std::to_string(pe) + "$ J.",
               std::nullopt});
    }
    for (int k = 0; k < 8; ++k) {
        // At k = 4 the resistance is 11 Ω and `counted` writes "an 11". For k = 0, V = 2 × 3 = 6,
        // with distractors 1.5, 5 and 12.
        const int i = 2 + k, r = 3 + 2 * k;
        b.add(
            {"Electricity",
             "A current of " + std::to_string(i) + " A flows through " + counted(r) +
                 " $\\Omega$ resistor. Find the potential difference across it.",
             u(num(i * r), "V"),
             {u(num(static_cast<double>(r) / i), "V"), u(num(i + r), "V"), u(num(i * i * r), "V")},
             "Ohm's law: $V = IR = " + std::to_string(i) + " \\times " + std::to_string(r) + " = " +
                 std::to_string(i * r) + "$ V.",
             std::nullopt});
    }
    for (int k = 0; k < 6; ++k) {
        // Every question in this loop uses the same series drawing, and the values are given in
        // the text. For k = 0 the answer is 6 Ω, with distractors 1.33 (parallel), 8 and 2.
        const int r1 = 2 + k, r2 = 4 + 2 * k;
        b.add({"Electricity",
               "In the circuit shown, $R_1 = " + std::to_string(r1) + "\\,\\Omega$ and $R_2 = " +
                   std::to_string(r2) + "\\,\\Omega$. Find the total resistance.",
               u(num(r1 + r2), "$\\Omega$"),
               {u(num(static_cast<double>(r1 * r2) / (r1 + r2)), "$\\Omega$"),
                u(num(r1 * r2), "$\\Omega$"), u(num(std::abs(r2 - r1)), "$\\Omega$")},
               "Resistors in series add: $R = R_1 + R_2 = " + std::to_string(r1 + r2) +
                   "\\,\\Omega$.",
               "/media/circuit-series.svg"});
    }
    for (int k = 0; k < 6; ++k) {
        // R₂ = 2R₁, so the parallel value is 2(k + 1) and always whole: 3 Ω and 6 Ω give 18/9 = 2
        // Ω. The distractors are 9 (series), 18 and 4.5.
        const int r1 = 3 * (k + 1), r2 = 6 * (k + 1);
        const double r = static_cast<double>(r1 * r2) / (r1 + r2);
        b.add({"Electricity",
               "In the circuit shown, $R_1 = " + std::to_string(r1) + "\\,\\Omega$ and $R_2 = " +
                   std::to_string(r2) + "\\,\\Omega$. Find the combined resistance.",
               u(num(r), "$\\Omega$"),
               {u(num(r1 + r2), "$\\Omega$"), u(num(r1 * r2), "$\\Omega$"),
                u(num((r1 + r2) / 2.0), "$\\Omega$")},
               "For two resistors in parallel, $R = \\frac{R_1 R_2}{R_1 + R_2} = \\frac{" +
                   std::to_string(r1 * r2) + "}{" + std::to_string(r1 + r2) + "} = " + num(r) +
                   "\\,\\Omega$.",
               "/media/circuit-parallel.svg"});
    }
    for (int k = 0; k < 8; ++k) {
        // For k = 0 the density is 60/20 = 3, with distractors 0.33 (inverted), 1200 and 4.
        const int m = 60 + 30 * k, v = 20 + 10 * (k % 3) + 10 * (k / 3);
        const double rho = static_cast<double>(m) / v;
        b.add({"Density",
               "A solid of mass " + std::to_string(m) + " g has a volume of " + std::to_string(v) +
                   " cm$^3$. Find its density.",
               u(num(rho), "g cm$^{-3}$"),
               {u(num(static_cast<double>(v) / m), "g cm$^{-3}$"), u(num(m * v), "g cm$^{-3}$"),
                u(num(rho + 1), "g cm$^{-3}$")},
               "Density $\\rho = \\frac{m}{V} = \\frac{" + std::to_string(m) + "}{" +
                   std::to_string(v) + "} = " + num(rho) + "$ g cm$^{-3}$.",
               std::nullopt});
    }
    for (int k = 0; k < 8; ++k) {
        // l/f is tiny and can round to 0. At k = 3, 2/500 = 0.004 prints "0", so `nonzero` shows 2
        // × 500 × 2 = 2000 instead. The answer there is 1000, with 250 and 502.
        const int f = 200 + 100 * k, l = 2 + k % 3;
        b.add({"Waves",
               "A wave of frequency " + std::to_string(f) + " Hz has a wavelength of " +
                   std::to_string(l) + " m. Find its speed.",
               u(num(f * l), "m s$^{-1}$"),
               {u(num(static_cast<double>(f) / l), "m s$^{-1}$"), u(num(f + l), "m s$^{-1}$"),
                u(nonzero(static_cast<double>(l) / f, 2.0 * f * l), "m s$^{-1}$")},
               "$v = f\\lambda = " + std::to_string(f) + " \\times " + std::to_string(l) + " = " +
                   std::to_string(f * l) + "$ m s$^{-1}$.",
               std::nullopt});
    }
    for (int k = 0; k < 8; ++k) {
        // m runs 0.5, 1, 1.5 and so on; `num` prints it without trailing zeros. Five candidates
        // cover m = 1. At k = 1, c·Δθ = 63000 equals the answer and is dropped, so q/2 and 2q fill
        // the slots.
        const double m = 0.5 + 0.5 * k;
        const int c = 4200, dt = 10 + 5 * k;
        const double q = m * c * dt;
        b.add({"Heat",
               "How much heat raises the temperature of " + num(m) + " kg of water by " +
                   std::to_string(dt) + " K? (specific heat capacity $4200$ J kg$^{-1}$ K$^{-1}$)",
               u(num(q), "J"),
               {u(num(m * c), "J"), u(num(c * dt), "J"), u(num(q / 2), "J"), u(num(q * 2), "J")},
               "$Q = mc\\Delta\\theta = " + num(m) + " \\times 4200 \\times " + std::to_string(dt) +
                   " = " + num(q) + "$ J.",
               std::nullopt});
    }
    for (int k = 0; k < 8; ++k) {
        // The area is held in hundredths of a square metre and shown as `a / 100.0`. For k = 0,
        // 200 / 0.04 = 5000. The distractors are 8 (multiplying), 50 (area left in hundredths) and
        // 10000.
        const int f = 200 + 50 * k, a = 4 + 2 * (k % 3);
        const double p = static_cast<double>(f) / (a / 100.0);
        b.add({"Pressure",
               "A force of " + std::to_string(f) + " N acts on an area of " + num(a / 100.0) +
                   " m$^2$. Find the pressure.",
               u(num(p), "N m$^{-2}$"),
               {u(num(f * a / 100.0), "N m$^{-2}$"),
                u(num(static_cast<double>(f) / a), "N m$^{-2}$"), u(num(p * 2), "N m$^{-2}$")},
               "$P = \\frac{F}{A} = \\frac{" + std::to_string(f) + "}{" + num(a / 100.0) +
                   "} = " + num(p) + "$ N m$^{-2}$.",
               std::nullopt});
    }
    for (int k = 0; k < 8; ++k) {
        // t/w may round to nothing. At k = 6, 10/2400 prints "0", so `nonzero` shows p/2 = 120.
        // The answer there is 240 W, with distractors 24000 and 480.
        const int w = 600 + 300 * k, t = 10 + 5 * (k % 3);
        const double p = static_cast<double>(w) / t;
        b.add({"Power",
               "A pump does " + std::to_string(w) + " J of work in " + std::to_string(t) +
                   " s. Find its power.",
               u(num(p), "W"),
               {u(num(w * t), "W"), u(nonzero(static_cast<double>(t) / w, p / 2), "W"),
                u(num(p * 2), "W")},
               "$P = \\frac{W}{t} = \\frac{" + std::to_string(w) + "}{" + std::to_string(t) +
                   "} = " + num(p) + "$ W.",
               std::nullopt});
    }
    for (int k = 0; k < 7; ++k) {
        // At k = 6 the trolley is 8 kg and the text reads "an 8 kg". For k = 0, p = 2 × 3 = 6,
        // with distractors 9 (kinetic energy), 5 and 0.67.
        const int m = 2 + k, v = 3 + 2 * k;
        b.add({"Momentum",
               "Find the momentum of " + counted(m) + " kg trolley moving at " + std::to_string(v) +
                   " m s$^{-1}$.",
               u(num(m * v), "kg m s$^{-1}$"),
               {u(num(0.5 * m * v * v), "kg m s$^{-1}$"), u(num(m + v), "kg m s$^{-1}$"),
                u(num(static_cast<double>(m) / v), "kg m s$^{-1}$")},
               "$p = mv = " + std::to_string(m) + " \\times " + std::to_string(v) + " = " +
                   std::to_string(m * v) + "$ kg m s$^{-1}$.",
               std::nullopt});
    }
    struct Balance {
        int w1;
        int d1;
        int w2;
    };
    // Each row is w₁, d₁ and w₂, chosen so that w₁d₁/w₂ prints cleanly. The first gives 4 × 30 / 6
    // = 20 cm, with distractors 45 (weights swapped), 30, 12 and 25.
    const Balance balances[] = {{4, 30, 6}, {3, 40, 5}, {6, 20, 8},
                                {5, 36, 9}, {2, 45, 3}, {8, 15, 10}};
    for (const auto& [w1, d1, w2] : balances) {
        const double d2 = static_cast<double>(w1 * d1) / w2;
        b.add({"Moments",
               "A uniform metre rule balances at its midpoint. " + counted(w1, true) +
                   " N weight hangs " + std::to_string(d1) +
                   " cm to the left of the midpoint. How far to the right of the midpoint must " +
                   counted(w2) + " N weight hang to keep the rule balanced?",
               u(num(d2), "cm"),
               {u(num(static_cast<double>(w2 * d1) / w1), "cm"), u(num(d1), "cm"),
                u(num(static_cast<double>(w1 * d1) / (w1 + w2)), "cm"), u(num(d2 + 5), "cm")},
               "Principle of moments: the anticlockwise moment equals the clockwise moment, so $" +
                   std::to_string(w1) + " \\times " + std::to_string(d1) + " = " +
                   std::to_string(w2) + " \\times d$ and $d = \\frac{" + std::to_string(w1 * d1) +
                   "}{" + std::to_string(w2) + "} = " + num(d2) + "$ cm.",
               std::nullopt});
    }
    for (int k = 0; k < 6; ++k) {
        // The power is multiplied by seconds; the distractors use minutes, one minute, or hours.
        // For k = 0, 800 W for 2 minutes gives 800 × 120 = 96000 J, against 1600, 48000 and
        // 5760000.
        const int p = 800 + 400 * k, minutes = 2 + k % 4;
        const int seconds = 60 * minutes;
        b.add({"Electricity",
               "An electric kettle rated " + std::to_string(p) + " W is switched on for " +
                   std::to_string(minutes) + " minutes. Find the electrical energy it uses.",
               u(num(static_cast<double>(p) * seconds), "J"),
               {u(num(p * minutes), "J"), u(num(p * 60), "J"),
                u(num(static_cast<double>(p) * minutes * 3600), "J")},
               "Convert the time to seconds ($t = " + std::to_string(seconds) +
                   "$ s), then $E = Pt = " + std::to_string(p) + " \\times " +
                   std::to_string(seconds) + " = " + num(static_cast<double>(p) * seconds) + "$ J.",
               std::nullopt});
    }
    // Each pair is a load in N and an extension in cm. The first, 6 N and 3 cm, gives 6 / 0.03 =
    // 200 N/m. The distractors are 2 (cm not converted), 0.18 and 18.
    const std::pair<int, int> springs[] = {{6, 3}, {10, 4}, {12, 8}, {15, 5}, {8, 5}, {18, 4}};
    for (const auto& [f, e] : springs) {
        const double metres = e / 100.0;
        const double stiffness = f / metres;
        b.add({"Elasticity",
               "A load of " + std::to_string(f) + " N stretches a spring by " + std::to_string(e) +
                   " cm, within its elastic limit. Find the force constant of the spring.",
               u(num(stiffness), "N m$^{-1}$"),
               {u(num(static_cast<double>(f) / e), "N m$^{-1}$"), u(num(f * metres), "N m$^{-1}$"),
                u(num(f * e), "N m$^{-1}$")},
               "Hooke's law: $F = ke$ with the extension in metres ($e = " + num(metres) +
                   "$ m), so $k = \\frac{F}{e} = \\frac{" + std::to_string(f) + "}{" + num(metres) +
                   "} = " + num(stiffness) + "$ N m$^{-1}$.",
               std::nullopt});
    }
    for (int k = 0; k < 6; ++k) {
        const int out = 300 + 60 * k, in = 400 + 100 * k;
        // For k = 0, 300 J out of 400 J in gives 75%. The distractors are 133.33% (inverted), 25%
        // and 0.75% (ratio without the ×100).
        const double efficiency = 100.0 * out / in;
        b.add({"Machines",
               "A machine does " + std::to_string(out) + " J of useful work when " +
                   std::to_string(in) + " J of work is put into it. Find its efficiency.",
               num(efficiency) + "%",
               {num(100.0 * in / out) + "%", num(100 - efficiency) + "%",
                num(static_cast<double>(out) / in) + "%"},
               "Efficiency $= \\frac{\\text{work output}}{\\text{work input}} \\times 100\\% = "
               "\\frac{" +
                   std::to_string(out) + "}{" + std::to_string(in) +
                   "} \\times 100\\% = " + num(efficiency) + "\\%$.",
               std::nullopt});
    }
    return b.build();
}

struct Compound {
    const char* formula;  // TeX
    const char* name;
    // The relative molecular mass is a double because the chloride values end in .5, such as 58.5
    // and 74.5. `num` prints these as 58.5 and whole masses without decimals.
    double mass;
};

// Calculated chemistry questions, plus electron arrangement and group questions derived from the
// atomic number. The compound and element tables each feed two question loops, so each entry
// yields two questions.
std::vector<Question> chemistry() {
    Builder b;
    const std::vector<Compound> compounds = {
        {"H_2O", "water", 18},
        {"CO_2", "carbon(IV) oxide", 44},
        {"NaCl", "sodium chloride", 58.5},
        {"CaCO_3", "calcium carbonate", 100},
        {"H_2SO_4", "tetraoxosulphate(VI) acid", 98},
        {"NH_3", "ammonia", 17},
        {"MgO", "magnesium oxide", 40},
        {"NaOH", "sodium hydroxide", 40},
        {"KCl", "potassium chloride", 74.5},
        {"C_2H_5OH", "ethanol", 46},
        {"HCl", "hydrogen chloride", 36.5},
        {"HNO_3", "trioxonitrate(V) acid", 63},
        {"Na_2CO_3", "sodium trioxocarbonate(IV)", 106},
        {"MgCl_2", "magnesium chloride", 95},
        {"CaO", "calcium oxide", 56},
        {"CH_4", "methane", 16},
        {"SO_2", "sulphur(IV) oxide", 64},
        {"Ca(OH)_2", "calcium hydroxide", 74},
    };
    for (const auto& c : compounds) {
        // For NaCl the answer is 58.5, with distractors 60.5, 57.5 and 117.
        b.add({"Mole concept",
               std::string("What is the relative molecular mass of $") + c.formula + "$ (" +
                   c.name +
                   ")? (H = 1, C = 12, N = 14, O = 16, Na = 23, Mg = 24, S = 32, "
                   "Cl = 35.5, K = 39, Ca = 40)",
               num(c.mass),
               {num(c.mass + 2), num(c.mass - 1), num(c.mass * 2)},
               std::string("Add the relative atomic masses of every atom in $") + c.formula +
                   "$: the total is " + num(c.mass) + ".",
               std::nullopt});
    }
    for (std::size_t k = 0; k < compounds.size(); ++k) {
        const auto& c = compounds[k];
        // The mole amount cycles through 0.5, 1, 1.5, 2 by position, and the mass is derived from
        // it. For water at k = 0, 0.5 mol is 9 g. At k = 1 (CO₂, 1 mol), 2 × moles and moles + 1
        // both give 2, so 3 mol takes the third slot.
        const double moles = 0.5 + static_cast<double>(k % 4) * 0.5;
        const double mass = moles * c.mass;
        b.add({"Mole concept",
               "How many moles are in " + num(mass) + " g of $" + c.formula + "$? (molar mass " +
                   num(c.mass) + " g mol$^{-1}$)",
               num(moles) + " mol",
               {num(mass * c.mass) + " mol", num(moles * 2) + " mol", num(moles + 1) + " mol",
                num(moles * 3) + " mol"},
               "$n = \\frac{m}{M} = \\frac{" + num(mass) + "}{" + num(c.mass) +
                   "} = " + num(moles) + "$ mol.",
               std::nullopt});
    }
    struct Element {
        int z;
        const char* symbol;
        const char* name;
    };
    const std::vector<Element> elements = {
        {3, "Li", "lithium"},    {6, "C", "carbon"},      {8, "O", "oxygen"},
        {11, "Na", "sodium"},    {12, "Mg", "magnesium"}, {13, "Al", "aluminium"},
        {15, "P", "phosphorus"}, {16, "S", "sulphur"},    {17, "Cl", "chlorine"},
        {19, "K", "potassium"},  {20, "Ca", "calcium"},   {9, "F", "fluorine"},
        {4, "Be", "beryllium"},  {5, "B", "boron"},       {7, "N", "nitrogen"},
        {10, "Ne", "neon"},      {14, "Si", "silicon"},   {18, "Ar", "argon"},
    };
    // The shells are filled with capacities 2, 8, 8, 2 until the electrons run out. 11 gives 2, 8,
    // 1 and 20 gives 2, 8, 8, 2.
    auto shells = [](int z) {
        std::vector<int> out;
        const int caps[] = {2, 8, 8, 2};
        for (int cap : caps) {
            if (z <= 0) {
                break;
            }
            out.push_back(std::min(z, cap));
            z -= cap;
        }
        return out;
    };
    auto shell_text = [](const std::vector<int>& s) {
        std::string t;
        for (std::size_t i = 0; i < s.size(); ++i) {
            t += (i ? ", " : "") + std::to_string(s[i]);
        }
        return t;
    };
    for (const auto& e : elements) {
        const auto s = shells(e.z);
        auto w1 = s;
        // Every atomic number in the table is at least 3, so `s` is never empty here.
        w1.back() += 1;
        auto w2 = shells(e.z + 1);
        auto w3 = shells(e.z - 1);
        // Candidates come from neighbouring numbers, which often repeat one another. For lithium
        // (3), w2 = shells(4) repeats w1 and {2, 1} repeats the answer, so "2, 2", "2" and "2, 3"
        // are kept.
        std::vector<std::string> wrong = {shell_text(w1), shell_text(w2), shell_text(w3),
                                          shell_text(shells(e.z + 2))};
        // The split forms are added only when their last shell would hold a positive count.
        if (e.z > 2) {
            wrong.push_back(shell_text({2, e.z - 2}));
        }
        if (e.z > 10) {
            wrong.push_back(shell_text({2, 8, e.z - 10}));
        }
        b.add({"Atomic structure",
               std::string("What is the electron arrangement of ") + e.name + " (atomic number " +
                   std::to_string(e.z) + ")?",
               shell_text(s), wrong,
               std::string("Fill the shells in order (2, then 8, then 8): ") + e.name + " has " +
                   std::to_string(e.z) + " electrons arranged " + shell_text(s) + ".",
               std::nullopt});
    }
    for (const auto& e : elements) {
        const auto s = shells(e.z);
        const int period = static_cast<int>(s.size());
        const int valence = s.back();
        // The period is the number of shells, and the group is the outer-shell count, with a full
        // 8 shown as Group 0 (neon, argon). The three shifted distractors always lie in 1–7, so
        // they never clash with "Group 0". For magnesium, period 3 and group % 7 + 1 = 3 coincide,
        // so 3, 5 and 7 are kept.
        const int group = valence == 8 ? 0 : valence;
        b.add({"Periodic table",
               std::string("In which group of the periodic table is ") + e.name + " ($_{" +
                   std::to_string(e.z) + "}" + e.symbol + "$) found?",
               "Group " + std::to_string(group),
               {"Group " + std::to_string(period), "Group " + std::to_string(group % 7 + 1),
                "Group " + std::to_string((group + 2) % 7 + 1),
                "Group " + std::to_string((group + 4) % 7 + 1)},
               std::string("Its electron arrangement is ") + shell_text(s) + "; " +
                   plural(valence, "electron") + " in the outermost shell put it in Group " +
                   std::to_string(group) + " (period " + std::to_string(period) + ").",
               std::nullopt});
    }
    struct Isotope {
        int z;
        int a;
        const char* symbol;
    };
    const std::vector<Isotope> isotopes = {{6, 14, "C"},   {8, 18, "O"},   {17, 37, "Cl"},
                                           {11, 23, "Na"}, {19, 40, "K"},  {12, 26, "Mg"},
                                           {7, 15, "N"},   {16, 34, "S"},  {20, 44, "Ca"},
                                           {1, 3, "H"},    {92, 235, "U"}, {17, 35, "Cl"}};
    // For ¹⁴₆C the answer is 14 − 6 = 8, with distractors 14, 6 and 20.
    for (const auto& i : isotopes) {
        b.add({"Atomic structure",
               "How many neutrons are in the nucleus of $^{" + std::to_string(i.a) + "}_{" +
                   std::to_string(i.z) + "}" + i.symbol + "$?",
               std::to_string(i.a - i.z),
               {std::to_string(i.a), std::to_string(i.z), std::to_string(i.a + i.z)},
               "Neutrons = mass number − atomic number = " + std::to_string(i.a) + " − " +
                   std::to_string(i.z) + " = " + std::to_string(i.a - i.z) + ".",
               std::nullopt});
    }
    for (int k = 0; k < 10; ++k) {
        // n = 0.1 × (k + 1) carries floating error, such as 0.30000000000000004, which `num`
        // hides. The volume alternates between 250 and 500 cm³. For k = 0, 0.1 / 0.25 = 0.4 mol
        // dm⁻³.
        const double n = 0.1 * (k + 1);
        const int v = 250 * (1 + k % 2);
        const double c = n / (v / 1000.0);
        b.add({"Solutions",
               num(n) + " mol of solute is dissolved to make " + std::to_string(v) +
                   " cm$^3$ of solution. Find the concentration.",
               num(c) + " mol dm$^{-3}$",
               {num(n * v / 1000.0) + " mol dm$^{-3}$", num(c / 10) + " mol dm$^{-3}$",
                num(c * 2) + " mol dm$^{-3}$"},
               "Convert the volume to dm$^3$ (" + num(v / 1000.0) +
                   " dm$^3$), then $C = \\frac{n}{V} = " + num(c) + "$ mol dm$^{-3}$.",
               std::nullopt});
    }
    for (int k = 0; k < 10; ++k) {
        // p₂ is at least twice p₁, so the volume shrinks. For k = 0, 100 × 30 / 200 = 15. There
        // 2v₁ = 60 repeats the inverted ratio and is dropped, leaving 60, 20 and 30.
        const int p1 = 100 + 50 * k, v1 = 30 + 10 * (k % 3), p2 = 2 * p1 + 50 * (k % 2);
        const double v2 = static_cast<double>(p1) * v1 / p2;
        b.add({"Gas laws",
               "A gas occupies " + std::to_string(v1) + " cm$^3$ at " + std::to_string(p1) +
                   " kPa. Find its volume at " + std::to_string(p2) +
                   " kPa, the temperature staying the same.",
               num(v2) + " cm$^3$",
               {num(static_cast<double>(p2) * v1 / p1) + " cm$^3$", num(v1 * 2.0) + " cm$^3$",
                num(v2 + 5) + " cm$^3$", num(v1) + " cm$^3$"},
               "Boyle's law: $P_1V_1 = P_2V_2$, so $V_2 = \\frac{" + std::to_string(p1) +
                   " \\times " + std::to_string(v1) + "}{" + std::to_string(p2) + "} = " + num(v2) +
                   "$ cm$^3$.",
               std::nullopt});
    }
    struct Heating {
        int v1;
        int t1;  // degrees Celsius
        int t2;
    };
    const Heating heatings[] = {{150, 27, 127}, {200, 27, 177}, {120, 7, 77},
                                {90, 27, 327},  {240, 127, 27}, {100, 77, 427}};
    // The temperatures are converted to kelvin by adding 273. The first row, 150 cm³ from 300 K to
    // 400 K, gives 200. The distractors are 705.56 (Celsius ratio), 112.5 (inverted) and 250.
    for (const auto& [v1, t1, t2] : heatings) {
        const int k1 = t1 + 273, k2 = t2 + 273;
        const double v2 = static_cast<double>(v1) * k2 / k1;
        b.add({"Gas laws",
               "A gas occupies " + std::to_string(v1) + " cm$^3$ at $" + std::to_string(t1) +
                   "^\\circ$C. Find its volume at $" + std::to_string(t2) +
                   "^\\circ$C, the pressure staying the same.",
               num(v2) + " cm$^3$",
               {num(static_cast<double>(v1) * t2 / t1) + " cm$^3$",
                num(static_cast<double>(v1) * k1 / k2) + " cm$^3$", num(v1 + t2 - t1) + " cm$^3$"},
               "Charles's law in kelvin ($" + std::to_string(t1) +
                   "^\\circ$C $= " + std::to_string(k1) + "$ K, $" + std::to_string(t2) +
                   "^\\circ$C $= " + std::to_string(k2) +
                   "$ K): $V_2 = \\frac{V_1T_2}{T_1} = \\frac{" + std::to_string(v1) + " \\times " +
                   std::to_string(k2) + "}{" + std::to_string(k1) + "} = " + num(v2) + "$ cm$^3$.",
               std::nullopt});
    }
    struct Share {
        const char* formula;  // TeX
        const char* element;
        double part;  // mass of that element in one formula unit
        double whole;
    };
    const Share shares[] = {{"CaCO_3", "calcium", 40, 100}, {"MgO", "magnesium", 24, 40},
                            {"H_2O", "hydrogen", 2, 18},    {"NaOH", "sodium", 23, 40},
                            {"NH_3", "nitrogen", 14, 17},   {"CO_2", "carbon", 12, 44}};
    for (const auto& s : shares) {
        // For CaCO₃, 40 / 100 gives 40%, with distractors 60, 20 and 50. The fifth candidate,
        // `num(s.part)`, can repeat the answer, as it does here, and then it is dropped.
        const double percent = 100 * s.part / s.whole;
        b.add({"Mole concept",
               std::string("What is the percentage by mass of ") + s.element + " in $" + s.formula +
                   "$? (H = 1, C = 12, N = 14, O = 16, Na = 23, Mg = 24, Ca = 40)",
               num(percent) + "%",
               {num(100 - percent) + "%", num(percent / 2) + "%", num(percent + 10) + "%",
                num(s.part) + "%"},
               std::string("The ") + s.element + " in one formula unit weighs " + num(s.part) +
                   " of the " + num(s.whole) + ": $\\frac{" + num(s.part) + "}{" + num(s.whole) +
                   "} \\times 100 = " + num(percent) + "\\%$.",
               std::nullopt});
    }
    // k runs 1 to 6, so the pOH distractor 14 − k is at least 8 and never equals k.
    for (int k = 1; k <= 6; ++k) {
        b.add({"Acids and bases",
               "What is the pH of a solution whose hydrogen-ion concentration is $1 \\times 10^{-" +
                   std::to_string(k) + "}$ mol dm$^{-3}$?",
               std::to_string(k),
               {std::to_string(14 - k), std::to_string(k + 1), "-" + std::to_string(k)},
               "$pH = -\\log_{10}[H^+] = -\\log_{10}(10^{-" + std::to_string(k) +
                   "}) = " + std::to_string(k) + "$.",
               std::nullopt});
    }
    return b.build();
}

// All biology questions are written out as facts. Questions about the food chain get their drawing
// only after `build`, by matching their text.
std::vector<Question> biology() {
    Builder b;
    add_facts(
        b,
        {
            {"Cell biology", "Which organelle releases energy from food in aerobic respiration?",
             "Mitochondrion", "Ribosome", "Golgi body", "Vacuole",
             "The mitochondrion is where the stages of aerobic respiration that release most "
             "energy take place."},
            {"Cell biology", "Which structure controls what enters and leaves a cell?",
             "Cell membrane", "Cell wall", "Nucleus", "Chloroplast",
             "The cell membrane is selectively permeable; the cell wall is fully permeable and "
             "gives support."},
            {"Cell biology", "Proteins are made on the", "ribosomes", "lysosomes", "centrioles",
             "vacuoles", "Ribosomes join amino acids into proteins."},
            {"Cell biology", "Which structure is found in plant cells but not in animal cells?",
             "Cell wall", "Cell membrane", "Mitochondrion", "Ribosome",
             "Plant cells have a cellulose cell wall; animal cells do not."},
            {"Cell biology", "The part of the cell that carries the genetic material is the",
             "nucleus", "cytoplasm", "vacuole", "cell wall",
             "Chromosomes, made of DNA, are held in the nucleus."},
            {"Cell biology", "Photosynthesis takes place in the", "chloroplast", "mitochondrion",
             "nucleus", "ribosome", "Chloroplasts hold chlorophyll, which traps light energy."},
            {"Cell biology", "Osmosis is the movement of",
             "water molecules across a partially permeable membrane",
             "solute molecules from a low to a high concentration", "gases through the stomata",
             "food along the phloem",
             "Osmosis is the passage of water from a dilute to a more concentrated solution across "
             "a partially permeable membrane."},
            {"Cell biology", "A red blood cell placed in distilled water will", "swell and burst",
             "shrink", "stay the same", "divide",
             "Water enters the cell by osmosis; with no cell wall it swells and bursts."},
            {"Nutrition", "Lack of vitamin C in the diet causes", "scurvy", "rickets", "beriberi",
             "night blindness",
             "Vitamin C is needed for healthy gums and skin; its lack causes scurvy."},
            {"Nutrition", "Rickets is caused by a lack of", "vitamin D", "vitamin A", "vitamin B1",
             "vitamin K", "Vitamin D helps the body use calcium for strong bones."},
            {"Nutrition", "Night blindness is linked to a lack of", "vitamin A", "vitamin C",
             "vitamin D", "iron",
             "Vitamin A is needed to make the light-sensitive pigment of the eye."},
            {"Nutrition",
             "Which food substance gives the test with iodine solution a blue-black colour?",
             "Starch", "Protein", "Fat", "Glucose", "Iodine turns blue-black with starch."},
            {"Nutrition", "The enzyme in saliva digests", "starch", "protein", "fat", "cellulose",
             "Salivary amylase breaks starch down to maltose."},
            {"Nutrition", "Bile is produced by the", "liver", "gall bladder", "pancreas", "stomach",
             "Bile is made in the liver and stored in the gall bladder."},
            {"Nutrition", "Most digested food is absorbed in the", "small intestine", "stomach",
             "large intestine", "oesophagus",
             "The villi of the small intestine give a large surface for absorption."},
            {"Nutrition", "Pepsin works best in the", "acidic stomach", "alkaline mouth",
             "neutral colon", "alkaline duodenum",
             "Pepsin digests protein and works best at the low pH of the stomach."},
            {"Transport",
             "Which blood vessel carries oxygenated blood from the lungs to the heart?",
             "Pulmonary vein", "Pulmonary artery", "Vena cava", "Aorta",
             "The pulmonary vein is the only vein that carries oxygenated blood."},
            {"Transport", "The chamber of the heart with the thickest wall is the",
             "left ventricle", "right ventricle", "left atrium", "right atrium",
             "The left ventricle pumps blood round the whole body, so it has the thickest muscle."},
            {"Transport", "Which blood cells help to fight infection?", "White blood cells",
             "Red blood cells", "Platelets", "Plasma proteins only",
             "White blood cells engulf germs or make antibodies."},
            {"Transport", "Water moves up a plant stem through the", "xylem", "phloem", "cambium",
             "cortex", "Xylem vessels carry water and mineral salts from the roots."},
            {"Transport", "Loss of water vapour from the leaves of a plant is called",
             "transpiration", "translocation", "guttation", "respiration",
             "Transpiration is evaporation of water mainly through the stomata."},
            {"Transport", "Manufactured food is carried round a plant in the", "phloem", "xylem",
             "root hairs", "stomata", "Translocation of sugars happens in the phloem."},
            {"Respiration", "The gas given off in aerobic respiration is", "carbon dioxide",
             "oxygen", "nitrogen", "hydrogen",
             "Glucose is oxidised to carbon dioxide and water, releasing energy."},
            {"Respiration", "Anaerobic respiration in yeast produces", "ethanol and carbon dioxide",
             "lactic acid only", "oxygen and water", "starch and water",
             "Yeast ferments sugar into ethanol and carbon dioxide."},
            {"Respiration", "Gaseous exchange in a mammal takes place in the", "alveoli", "trachea",
             "bronchi", "larynx",
             "The thin, moist walls of the alveoli are surrounded by capillaries."},
            {"Respiration", "Fish obtain oxygen through their", "gills", "lungs", "skin only",
             "swim bladder", "Gill filaments absorb oxygen dissolved in water."},
            {"Ecology", "In the food chain shown, the primary consumer is the", "grasshopper",
             "grass", "toad", "hawk",
             "The grasshopper eats the producer (grass), so it is the primary consumer."},
            {"Ecology", "In the food chain shown, which organism is the producer?", "Grass",
             "Grasshopper", "Snake", "Hawk",
             "Green plants make their own food by photosynthesis: grass is the producer."},
            {"Ecology", "In the food chain shown, which organism is at the fourth trophic level?",
             "Snake", "Toad", "Hawk", "Grasshopper",
             "Counting from the producer: grass (1), grasshopper (2), toad (3), snake (4)."},
            {"Ecology", "Organisms that break down dead matter are called", "decomposers",
             "producers", "herbivores", "parasites",
             "Decomposers such as bacteria and fungi return nutrients to the soil."},
            {"Ecology", "The relationship between a tapeworm and its host is", "parasitism",
             "mutualism", "commensalism", "predation",
             "The tapeworm gains while the host is harmed."},
            {"Ecology", "Nodules on the roots of legumes contain", "nitrogen-fixing bacteria",
             "fungi that digest roots", "stored starch only", "viruses",
             "Bacteria in the nodules turn nitrogen gas into compounds the plant can use: a "
             "mutualism."},
            {"Ecology", "The gradual change in the kinds of plants in an area over time is called",
             "succession", "adaptation", "competition", "migration",
             "Ecological succession replaces one community with another until a stable one forms."},
            {"Ecology", "Which instrument measures relative humidity?", "Hygrometer", "Barometer",
             "Anemometer", "Rain gauge", "A hygrometer measures the water vapour in the air."},
            {"Genetics",
             "In a cross between two heterozygous tall pea plants (Tt × Tt), what ratio of tall to "
             "short offspring is expected?",
             "3 : 1", "1 : 1", "1 : 2 : 1 tall only", "all tall",
             "The offspring are TT, Tt, Tt and tt: three tall to one short."},
            {"Genetics", "A cross of Tt × tt gives tall and short offspring in the ratio", "1 : 1",
             "3 : 1", "all tall", "all short",
             "Half the offspring are Tt (tall) and half tt (short)."},
            {"Genetics",
             "The probability that a child of two carriers (Aa × Aa) has the recessive condition "
             "aa is",
             "$\\frac{1}{4}$", "$\\frac{1}{2}$", "$\\frac{3}{4}$", "0",
             "One of the four equally likely combinations is aa."},
            {"Genetics", "A person with blood group O has the genotype", "OO", "AO", "BO", "AB",
             "O is recessive, so group O needs two O alleles."},
            {"Genetics", "The sex of a human child is decided by", "the sperm", "the egg",
             "the placenta", "the mother's diet",
             "Eggs all carry an X chromosome; a sperm carries X or Y."},
            {"Genetics", "Sickle-cell anaemia is an example of", "an inherited disorder",
             "a vitamin deficiency", "an infectious disease", "an allergy",
             "It is caused by a recessive allele passed from parents."},
            {"Classification", "Which of these is a fungus?", "Mushroom", "Fern", "Moss",
             "Spirogyra", "Mushrooms lack chlorophyll and feed on dead matter: they are fungi."},
            {"Classification", "Animals with a backbone are called", "vertebrates", "invertebrates",
             "arthropods", "molluscs", "Vertebrates have a vertebral column."},
            {"Classification", "Which of these animals is an arthropod?", "Housefly", "Earthworm",
             "Snail", "Tilapia", "Arthropods have jointed legs and an exoskeleton, like insects."},
            {"Classification", "Which group of plants produces seeds without fruits?",
             "Gymnosperms", "Angiosperms", "Ferns", "Mosses",
             "Gymnosperms such as pines bear naked seeds on cones."},
            {"Classification", "The bat is classified as a mammal because it", "suckles its young",
             "can fly", "has wings", "is active at night",
             "Mammals feed their young on milk from mammary glands."},
            {"Classification", "Amoeba moves by means of", "pseudopodia", "cilia", "flagella",
             "tentacles", "Amoeba pushes out false feet (pseudopodia)."},
            {"Reproduction", "Fertilisation in flowering plants takes place in the", "ovule",
             "anther", "stigma", "petal",
             "The male nucleus from the pollen tube fuses with the egg inside the ovule."},
            {"Reproduction", "The transfer of pollen from anther to stigma is called",
             "pollination", "fertilisation", "germination", "dispersal",
             "Pollination comes before fertilisation."},
            {"Reproduction", "The human foetus receives food and oxygen through the", "placenta",
             "amnion", "cervix", "oviduct",
             "Exchange between mother's and foetus's blood happens at the placenta."},
            {"Reproduction", "Which part of a seed grows into the root?", "Radicle", "Plumule",
             "Cotyledon", "Testa", "The radicle emerges first and becomes the root."},
            {"Reproduction", "Seeds of the shea tree and mango are dispersed mainly by", "animals",
             "wind", "water", "explosion",
             "Fleshy fruits are eaten by animals, which drop the seeds elsewhere."},
            {"Coordination", "The part of the brain that controls balance is the", "cerebellum",
             "cerebrum", "medulla oblongata", "hypothalamus",
             "The cerebellum coordinates movement and balance."},
            {"Coordination", "Insulin is produced by the", "pancreas", "liver", "thyroid gland",
             "adrenal gland", "Insulin from the pancreas lowers blood glucose."},
            {"Coordination", "The hormone that prepares the body for 'fight or flight' is",
             "adrenaline", "insulin", "thyroxine", "oestrogen",
             "Adrenaline raises heart rate and blood glucose in emergencies."},
            {"Coordination", "The light-sensitive layer of the eye is the", "retina", "cornea",
             "iris", "lens", "Rods and cones in the retina respond to light."},
            {"Coordination", "The growth of a shoot towards light is called", "phototropism",
             "geotropism", "hydrotropism", "thigmotropism",
             "Tropisms are growth responses; photo- refers to light."},
            {"Excretion", "The functional unit of the kidney is the", "nephron", "neuron",
             "alveolus", "villus", "Each kidney holds about a million nephrons that filter blood."},
            {"Excretion", "Urea is made in the", "liver", "kidney", "bladder", "skin",
             "The liver turns excess amino acids into urea, which the kidneys remove."},
            {"Excretion", "Plants get rid of excess oxygen mainly through the", "stomata",
             "root hairs", "xylem", "bark only", "Gases leave the leaf through the stomata."},
            {"Health", "Malaria is caused by", "a protozoan, Plasmodium", "a virus", "a bacterium",
             "a fungus", "Plasmodium is carried by the female Anopheles mosquito."},
            {"Health", "Which disease is spread mainly through contaminated water?", "Cholera",
             "Malaria", "Tuberculosis", "Measles",
             "Cholera bacteria live in water polluted by faeces."},
            {"Health", "Vaccination protects the body by", "stimulating the making of antibodies",
             "killing every germ in the blood", "replacing red blood cells",
             "raising body temperature",
             "A vaccine trains the immune system to respond quickly to a germ."},
            {"Health", "The vector of river blindness is the", "blackfly", "housefly", "tsetse fly",
             "female Anopheles mosquito",
             "Blackflies breeding in fast rivers spread the worm that causes river blindness."},
        });
    // The food-chain questions refer to the drawing.
    auto questions = b.build();
    // Three questions contain "food chain shown". `build` copied each draft's empty image, so it
    // is set here on the finished Question.
    for (auto& q : questions) {
        if (q.text.find("food chain shown") != std::string::npos) {
            q.image = "/media/food-chain.svg";
        }
    }
    return questions;
}

// Calculated economics questions come first, then written facts. The equilibrium questions get the
// market drawing after `build` when their text contains the exact phrase "diagram shown".
std::vector<Question> economics() {
    Builder b;
    for (int k = 0; k < 6; ++k) {
        const int p0 = 100 + 20 * k, p1 = p0 + 10 + 5 * k, q0 = 500 + 100 * k;
        // q₁ drops by 10%, 20% or 30% of q₀. For k = 0, price 100 to 110 and quantity 500 to 450
        // give 10% ÷ 10% = 1.00.
        const int q1 = q0 - (q0 / 10) * (1 + k % 3);
        const double pct_q = 100.0 * (q0 - q1) / q0;
        const double pct_p = 100.0 * (p1 - p0) / p0;
        const double e = pct_q / pct_p;
        char buf[16];
        // `snprintf` keeps both decimals, where `num` would turn "1.00" into "1", because the
        // question asks for two places. At k = 0, 1/e also prints "1.00" and is dropped, so
        // "1.50", "10.00" and "2.00" are kept.
        std::snprintf(buf, sizeof buf, "%.2f", e);
        char buf2[16];
        std::snprintf(buf2, sizeof buf2, "%.2f", 1 / e);
        char buf3[16];
        std::snprintf(buf3, sizeof buf3, "%.2f", e + 0.5);
        char buf4[16];
        std::snprintf(buf4, sizeof buf4, "%.2f", pct_q);
        char buf5[16];
        std::snprintf(buf5, sizeof buf5, "%.2f", e * 2);
        b.add({"Elasticity",
               "When the price of rice rises from N" + std::to_string(p0) + " to N" +
                   std::to_string(p1) + ", the quantity demanded falls from " + std::to_string(q0) +
                   " to " + std::to_string(q1) +
                   " bags. Find the price elasticity of demand (to two decimal places).",
               buf,
               {buf2, buf3, buf4, buf5},
               "Elasticity = % change in quantity ÷ % change in price = " + num(pct_q) + "% ÷ " +
                   num(pct_p) + "% = " + buf + ".",
               std::nullopt});
    }
    for (int k = 0; k < 6; ++k) {
        // For k = 0, 40 units at N50 give N2000, with distractors N90, N1000 and N50.
        const int price = 50 + 25 * k, qty = 40 + 20 * k;
        b.add({"Theory of the firm",
               "A trader sells " + std::to_string(qty) + " units at N" + std::to_string(price) +
                   " each. What is the total revenue?",
               "N" + std::to_string(price * qty),
               {"N" + std::to_string(price + qty), "N" + std::to_string(price * qty / 2),
                "N" + std::to_string(price)},
               "Total revenue = price × quantity = " + std::to_string(price) + " × " +
                   std::to_string(qty) + " = N" + std::to_string(price * qty) + ".",
               std::nullopt});
    }
    for (int k = 0; k < 6; ++k) {
        // For k = 0, (1000 + 2000) / 50 = N60. The distractors are the average variable cost N40,
        // the average fixed cost N20 and the total cost N3000.
        const int fixed = 1000 + 500 * k, variable = 2000 + 1000 * k, units = 50 * (k + 1);
        const double ac = static_cast<double>(fixed + variable) / units;
        b.add({"Cost theory",
               "A firm's fixed cost is N" + std::to_string(fixed) + " and its variable cost is N" +
                   std::to_string(variable) + " for " + std::to_string(units) +
                   " units. Find the average cost.",
               "N" + num(ac),
               {"N" + num(static_cast<double>(variable) / units),
                "N" + num(static_cast<double>(fixed) / units),
                "N" + std::to_string(fixed + variable)},
               "Average cost = total cost ÷ output = (" + std::to_string(fixed) + " + " +
                   std::to_string(variable) + ") ÷ " + std::to_string(units) + " = N" + num(ac) +
                   ".",
               std::nullopt});
    }
    for (int k = 0; k < 6; ++k) {
        const int base = 200 + 50 * k, now = base + 30 + 10 * k;
        // For k = 0, 230 / 200 × 100 = 115. The distractors are 86.96 (inverted), 15 and the naira
        // rise of 30.
        const double index = 100.0 * now / base;
        b.add({"Price index",
               "A basket of goods cost N" + std::to_string(base) + " in the base year and N" +
                   std::to_string(now) + " this year. Find the price index for this year.",
               num(index),
               {num(100.0 * base / now), num(index - 100), num(now - base)},
               "Price index = (current cost ÷ base cost) × 100 = " + num(index) + ".",
               std::nullopt});
    }
    for (int k = 0; k < 6; ++k) {
        // Income is in billions and population in millions, so income per head is gdp × 1000 / pop
        // naira. For k = 0, 400 / 2 × 1000 = N200000, with distractors N200, N800 and N20000.
        const long long gdp = 400 + 100LL * k;  // billion naira
        const long long pop = 2 + k % 3;        // million people
        b.add(
            {"National income",
             "A country's national income is N" + std::to_string(gdp) +
                 " billion and its population is " + std::to_string(pop) +
                 " million. Find the income per head.",
             "N" + num(static_cast<double>(gdp) * 1000 / pop),
             {"N" + num(static_cast<double>(gdp) / pop), "N" + num(static_cast<double>(pop) * gdp),
              "N" + num(static_cast<double>(gdp) * 100 / pop)},
             "Income per head = national income ÷ population = N" + std::to_string(gdp) +
                 " 000 000 000 ÷ " + std::to_string(pop) + " 000 000 = N" +
                 num(static_cast<double>(gdp) * 1000 / pop) + ".",
             std::nullopt});
    }
    // These facts follow the same rule as the other written questions: three wrong answers, all
    // different from each other and from the answer.
    add_facts(
        b,
        {
            {"Market equilibrium", "In the diagram shown, what is the equilibrium price?", "N40",
             "N300", "N0", "N340",
             "Equilibrium is where the demand curve D and the supply curve S cross: at a price of "
             "N40."},
            {"Market equilibrium", "In the diagram shown, what is the equilibrium quantity?",
             "300 units", "40 units", "340 units", "Any quantity",
             "The curves cross above 300 units on the quantity axis."},
            {"Market equilibrium",
             "If the government fixes a price above the equilibrium price shown in the diagram, "
             "there will be",
             "a surplus", "a shortage", "no change in the market", "a rise in demand",
             "Above equilibrium, quantity supplied exceeds quantity demanded."},
            {"Basic concepts", "The cost of the next best alternative given up is called",
             "opportunity cost", "real cost", "money cost", "fixed cost",
             "Opportunity cost measures what is forgone when a choice is made."},
            {"Basic concepts", "Economics is mainly concerned with",
             "the use of scarce resources to satisfy wants", "the making of money",
             "the study of banks only", "government spending only",
             "Scarcity and choice are at the heart of economics."},
            {"Basic concepts", "A production possibility curve shows",
             "the combinations of two goods an economy can produce", "the prices of goods",
             "the demand for labour", "the growth of population",
             "It maps the most output of two goods possible with given resources."},
            {"Demand and supply",
             "A rise in the price of tea will most likely increase the demand for", "coffee",
             "sugar", "tea cups", "tea itself",
             "Coffee is a substitute: dearer tea pushes buyers towards it."},
            {"Demand and supply", "Goods whose demand rises as income rises are", "normal goods",
             "inferior goods", "Giffen goods", "free goods",
             "For normal goods, demand moves with income."},
            {"Demand and supply",
             "A fall in the cost of fertiliser will shift the supply curve of maize",
             "to the right", "to the left", "upwards only", "nowhere",
             "Cheaper inputs let farmers supply more at every price."},
            {"Demand and supply", "Joint demand exists between", "cars and petrol",
             "tea and coffee", "butter and margarine", "beef and hides",
             "Cars and petrol are used together (complements); beef and hides are in joint "
             "supply."},
            {"Production", "The factor of production that bears risk is the", "entrepreneur",
             "labourer", "landlord", "capital",
             "The entrepreneur organises the other factors and bears the risk."},
            {"Production", "The reward for capital is", "interest", "rent", "wages", "profit",
             "Land earns rent, labour wages, capital interest and enterprise profit."},
            {"Production", "Division of labour is limited mainly by the", "size of the market",
             "number of machines", "weather", "currency",
             "Specialisation pays only when there is enough demand for the output."},
            {"Money and banking", "The central bank of Nigeria is the", "Central Bank of Nigeria",
             "First Bank", "Bank of Industry", "Nigerian Stock Exchange",
             "The Central Bank of Nigeria issues the currency and controls money supply."},
            {"Money and banking", "The main function of money that allows saving is",
             "store of value", "medium of exchange", "unit of account",
             "standard of deferred payment", "Money can hold value over time."},
            {"Money and banking", "Inflation is a", "persistent rise in the general price level",
             "fall in prices", "rise in one price", "rise in wages only",
             "Inflation is a sustained increase in the general price level."},
            {"Money and banking", "To reduce inflation the central bank may",
             "raise its interest rate", "print more money", "lower reserve requirements",
             "buy government bonds",
             "Dearer borrowing reduces spending and so demand-pull pressure."},
            {"Public finance", "A tax whose rate rises as income rises is", "progressive",
             "regressive", "proportional", "indirect",
             "Progressive taxes take a larger share of higher incomes."},
            {"Public finance", "Value added tax (VAT) is an example of", "an indirect tax",
             "a direct tax", "a poll tax", "a wealth tax",
             "VAT is charged on goods and services, not on income."},
            {"Public finance", "A budget deficit occurs when",
             "government spending exceeds revenue", "revenue exceeds spending",
             "exports exceed imports", "taxes are abolished",
             "A deficit is a shortfall of revenue below expenditure."},
            {"International trade", "Trade between two countries is based mainly on",
             "comparative advantage", "absolute poverty", "equal resources", "a common currency",
             "Countries gain by specialising where their opportunity cost is lowest."},
            {"International trade", "The balance of trade is the difference between",
             "visible exports and visible imports", "all receipts and payments",
             "government revenue and spending", "savings and investment",
             "Visible trade covers goods only."},
            {"International trade", "Devaluation of the naira is expected to make Nigerian exports",
             "cheaper abroad", "dearer abroad", "unchanged in price", "illegal",
             "Foreign buyers need less of their own currency to buy goods priced in naira."},
            {"Population", "A population with a large share of young people has",
             "a high dependency ratio", "a low birth rate", "an ageing structure",
             "no labour force", "Many children depend on a smaller working-age group."},
            {"Population", "Optimum population is the population at which",
             "output per head is highest", "the birth rate is zero",
             "everyone is employed by government", "land is fully used",
             "At the optimum, income per head is at its maximum."},
            {"Business organisation", "The liability of shareholders in a limited company is",
             "limited to their shares", "unlimited", "shared with the directors",
             "fixed by government", "Shareholders can lose only what they invested."},
            {"Business organisation", "A sole proprietorship is owned by", "one person",
             "two to twenty partners", "shareholders", "government",
             "A sole trader owns and controls the business alone."},
            {"Agriculture", "A major problem of agriculture in Nigeria is",
             "poor storage facilities", "excess rainfall everywhere", "too many tractors",
             "lack of land",
             "Much produce is lost after harvest for want of storage and transport."},
            {"Labour market", "Unemployment that happens when workers change jobs is",
             "frictional unemployment", "structural unemployment", "cyclical unemployment",
             "seasonal unemployment", "Frictional unemployment is the short gap between jobs."},
            {"Labour market", "Wages are likely to be high where the supply of labour is",
             "small relative to demand", "very large", "unskilled", "seasonal",
             "Scarce labour commands higher pay."},
        });
    auto questions = b.build();
    for (auto& q : questions) {
        // Only questions containing the exact phrase "diagram shown" get the equilibrium drawing.
        if (q.text.find("diagram shown") != std::string::npos) {
            q.image = "/media/market-equilibrium.svg";
        }
    }
    return questions;
}

}  // namespace

// Lists the six subjects in this order, each with its questions. Each subject function uses its
// own Builder, so years, papers and answer positions restart from the first draft in every
// subject.
std::vector<SeedSubject> seed_bank() {
    return {
        {"Use of English", english()}, {"Mathematics", mathematics()}, {"Physics", physics()},
        {"Chemistry", chemistry()},    {"Biology", biology()},         {"Economics", economics()},
    };
}
