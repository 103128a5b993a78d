// The seeded question bank: original questions written for Mentorvale. Fixed questions are data
// (backend/seed/*.json); calculated ones come from templates here, whose answers and distractors
// are computed, never typed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "seed/bank.hpp"
#include "seed/files.hpp"
#include "seed/seed_data.hpp"

using json = nlohmann::json;

namespace {

// A question before its options are laid out: the one right answer plus candidate wrong answers,
// any number of them, which Builder filters. image is a media path or empty.
struct Draft {
    std::string topic;
    std::string text;
    std::string answer;
    std::vector<std::string> wrong;
    std::string explanation;
    std::optional<std::string> image;
};

std::string num(double v) {
    if (std::fabs(v - std::round(v)) < 1e-9) {
        return std::to_string(static_cast<long long>(std::llround(v)));
    }
    char out[32];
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
    // The "an" cases are numbers read starting with a vowel sound. The first case is a leading 8.
    // The second is a leading 11 or 18 when the digit count mod 3 is 2. So 18 gives "an 18" and
    // 11000 gives "an 11000", but 180 (three digits) gives "a 180".
    const std::string digits = std::to_string(n);
    const bool vowel =
        digits[0] == '8' ||
        (digits.size() % 3 == 2 && (digits.rfind("11", 0) == 0 || digits.rfind("18", 0) == 0));
    return std::string(capital ? "A" : "a") + (vowel ? "n " : " ") + digits;
}

// "1 electron", "3 electrons".
std::string plural(long long n, const std::string& noun) {
    // Only exactly 1 takes the singular; 0 gives "0 electrons".
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// A term c·x^n in TeX without a coefficient or power of 1: "x", "4x", "3x^{2}", "5".
std::string monomial(int c, int n) {
    // With n = 0 only the coefficient is written, even when it is 1.
    if (n == 0) {
        return std::to_string(c);
    }
    // Coefficients of 1 and −1 lose their digit. So monomial(4, 1) is "4x" and monomial(3, 2) is
    // "3x^{2}".
    const std::string coefficient = c == 1 ? "" : c == -1 ? "-" : std::to_string(c);
    return coefficient + "x" + (n == 1 ? "" : "^{" + std::to_string(n) + "}");
}

// A distractor that rounds to 0 fools nobody; the fallback stands in for it.
std::string nonzero(double v, double fallback) {
    // The check is on the printed text, not the value, so a tiny nonzero value that prints as "0"
    // is also replaced.
    const std::string text = num(v);
    return text == "0" ? num(fallback) : text;
}

// Reduces by the gcd, then moves any sign onto the numerator. frac(10, 15) becomes 2/3 and is
// written "$\frac{2}{3}$". frac(0, 5) reduces to 0/1 and prints "$0$".
std::string frac(long long n, long long d) {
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

// The exam years a subject's questions are dealt over, and the paper they make in each: one
// paper a year, as the UTME sits. A data file may name its own.
struct Sittings {
    // Years default to three consecutive sittings, and a data file's "years" list replaces them
    // wholesale.
    std::vector<int> years = {2021, 2022, 2023};
    int paper = 1;
};

// Collects drafts of one subject and spreads them over its years and the answer positions.
class Builder {
  public:
    // Drafts keep their insertion order, which build relies on for years and answer positions.
    void add(Draft d) { drafts_.push_back(std::move(d)); }
    // sit replaces the whole sitting. build reads it only when it runs, so the last sitting set
    // applies to every draft, including ones added before the call.
    void sit(Sittings s) { sitting_ = std::move(s); }

    // One running index n covers all drafts of the subject, computed and data alike. Years and
    // answer positions therefore cycle across the whole subject, not per topic.
    std::vector<Question> build() const {
        std::vector<Question> out;
        unsigned n = 0;
        for (const auto& d : drafts_) {
            std::vector<std::string> wrong;
            for (const auto& w : d.wrong) {
                // A candidate is skipped if it equals the answer or a candidate already kept, and
                // only the first three survivors are used. That is why many templates pass four or
                // more candidates.
                bool dup = w == d.answer;
                for (const auto& x : wrong) {
                    dup = dup || x == w;
                }
                if (!dup && wrong.size() < 3) {
                    wrong.push_back(w);
                }
            }
            // Any draft left with fewer than three distinct wrong answers stops the whole bank
            // from building, and the error names the question text.
            if (wrong.size() != 3) {
                throw std::logic_error("seed question without three distinct distractors: " +
                                       d.text);
            }
            Question q;
            q.topic = d.topic;
            q.text = d.text;
            q.explanation = d.explanation;
            q.image = d.image;
            // Years are dealt round-robin by index. With the defaults, questions 0, 1, 2, 3 fall
            // in 2021, 2022, 2023, 2021.
            q.year = sitting_.years[n % sitting_.years.size()];
            q.paper = sitting_.paper;
            // 7n mod 4 cycles 0, 3, 2, 1, so each run of four questions uses every position once.
            // Adding n / 4 shifts the cycle on each run: n = 4..7 give 1, 0, 3, 2.
            q.correct = static_cast<int>((n * 7 + n / 4) % 4);
            std::size_t next = 0;
            // The correct slot takes the answer, and the other slots take the kept wrong answers
            // in their filtered order.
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
    Sittings sitting_;
};

// The sitting a data file names at its top level ("years": [2023], "paper": 1), if it names one;
// what it leaves out keeps the default.
std::optional<Sittings> sitting_of(const json& doc, const std::string& where) {
    // Returning nothing leaves the builder's current sitting in place. A file naming only one of
    // the two keys still gets the default for the other.
    if (!doc.contains("years") && !doc.contains("paper")) {
        return std::nullopt;
    }
    Sittings s;
    if (doc.contains("years")) {
        const json& years = doc.at("years");
        // "years" must be a non-empty array. The defaults are cleared before its entries are read,
        // so the file's list replaces them completely.
        check_seed(years.is_array() && !years.empty(), where, "years is not a list of years");
        s.years.clear();
        for (const auto& y : years) {
            // Each year is range-checked as a 64-bit integer, 1978 to 2100 inclusive, before it is
            // narrowed to int.
            check_seed(y.is_number_integer() && y.get<std::int64_t>() >= 1978 &&
                           y.get<std::int64_t>() <= 2100,
                       where, "years holds " + y.dump() + ", not a year from 1978 to 2100");
            const int year = y.get<int>();
            // A year listed twice is rejected.
            check_seed(std::find(s.years.begin(), s.years.end(), year) == s.years.end(), where,
                       "years names " + y.dump() + " twice");
            s.years.push_back(year);
        }
    }
    if (doc.contains("paper")) {
        const json& paper = doc.at("paper");
        // The paper must be an integer from 1 to 9.
        check_seed(paper.is_number_integer() && paper.get<std::int64_t>() >= 1 &&
                       paper.get<std::int64_t>() <= 9,
                   where, "paper is " + paper.dump() + ", not a paper from 1 to 9");
        s.paper = paper.get<int>();
    }
    return s;
}

// Adds the questions of a data file: sections of one topic each, whose question texts follow the
// section's instruction, if it has one. The years and paper the file names are the subject's.
void add_data(Builder& b, std::string_view file, std::string_view text, std::string_view subject) {
    // where starts as the file name and is narrowed to a section and question as parsing moves on.
    // A JSON error is then reported against the last question reached.
    std::string where = std::string(file);
    try {
        // Parse failures, missing keys and wrong value types all surface as json::exception and
        // are rewrapped below with where.
        const json doc = json::parse(text);
        // A subject mismatch is a runtime_error, not a json::exception, so it passes through the
        // handler below with its own message.
        if (doc.at("subject").get<std::string>() != subject) {
            throw std::runtime_error(where + " holds another subject");
        }
        if (auto s = sitting_of(doc, where)) {
            b.sit(std::move(*s));
        }
        for (const auto& section : doc.at("sections")) {
            const auto topic = section.at("topic").get<std::string>();
            // The instruction is optional and defaults to empty. It is joined straight onto each
            // question's text with no separator added.
            const auto instruction = section.value("instruction", std::string());
            // Question numbers restart in each section, so an error names the nth question of that
            // topic.
            int n = 0;
            for (const auto& q : section.at("questions")) {
                where = std::string(file) + ", " + topic + " question " + std::to_string(++n);
                Draft d{topic,
                        instruction + q.at("text").get<std::string>(),
                        q.at("answer").get<std::string>(),
                        q.at("wrong").get<std::vector<std::string>>(),
                        q.at("explanation").get<std::string>(),
                        std::nullopt};
                // "image" is optional. When present it must be a string, or the rewrapped JSON
                // error applies.
                if (q.contains("image")) {
                    d.image = q.at("image").get<std::string>();
                }
                b.add(std::move(d));
            }
        }
    } catch (const json::exception& e) {
        throw std::runtime_error("bad seed data in " + where + ": " + e.what());
    }
}

// Loads the named seed file's text through required_seed_file and parses it as above.
void add_data(Builder& b, std::string_view file, std::string_view subject) {
    add_data(b, file, required_seed_file(file), subject);
}

// A subject whose questions are all in its data file.
std::vector<Question> from_data(std::string_view file, std::string_view subject) {
    // Builds the subject from its data file alone, with its own fresh builder.
    return data_file_questions(file, required_seed_file(file), subject);
}

std::vector<Question> mathematics() {
    // All templates below add to one builder in order, so their sequence fixes each question's
    // year and answer position.
    Builder b;
    // Linear equations.
    for (int k = 0; k < 9; ++k) {
        // For k = 0: a = 2, x = 3, c = 5 and rhs = 11. The third distractor, (rhs + c) / a = 16 /
        // 2 = 8, comes from adding c instead of subtracting it.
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
        return "$x = " + std::to_string(std::min(r1, r2)) +
               "$ or $x = " + std::to_string(std::max(r1, r2)) + "$";
    };
    for (int k = 0; k < 9; ++k) {
        // p and q are distinct positive roots. For k = 0: p = 1, q = 2, s = 3, m = 2. Then
        // roots(1, m) repeats the answer and is dropped, and roots(p + 1, q + 1) takes its place.
        const int p = 1 + k, q = 2 + 2 * k;
        const int s = p + q, m = p * q;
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
        // bb stands for the second denominator because b is the builder. For k = 0: 1/3 + 1/4
        // gives n = 7 and den = 12, so 7/12. The wrong candidates are 2/7, 1/12, 8/12 (shown as
        // 2/3) and 9/12 (shown as 3/4).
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
    // Each rest is square-free, so root√rest is fully simplified. For k = 0: √12 = 2√3.
    const int rests[] = {3, 2, 5, 3, 2, 5, 7, 6, 7};
    for (int k = 0; k < 9; ++k) {
        const int sq = squares[k], r = rests[k];
        // Rounding the square root guards against a value like 2.9999 truncating to 2.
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
        // For k = 0: 2^3 × 2^2 ÷ 2^2 gives e = 3. The distractors are 2^4 (m·n − p), 2^7 (m + n +
        // p) and 4^3 (the base squared).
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
        // For k = 0: 20000 × 5 × 2 / 100 = 2000. The distractors are one year's interest (1000),
        // the amount (22000) and double the interest (4000).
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
        // For k = 0 the data are 4, 7, 9, 12, 3, with sum 35 and mean 7. The distractors divide by
        // 4 (8.75), add one (8), or give the bare sum (35).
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
        // For k = 0: 3 red of 10 gives 3/10, and the odds ratio 3/7 serves as a distractor. At k =
        // 8, 11 red is not below 9, so 2/20, shown as 1/10, is used instead.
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
    // All five leg pairs are Pythagorean triples, so h is whole: 5, 13, 10, 17, 25. The image path
    // must name a file seed_media produces for the same pair.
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
        // For k = 0: y = 2x^{2} gives the answer 4x. The distractors are 2x, 4x^{2} and 6x^{3}.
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
        // Binary digits are found by repeated halving, each remainder prepended so the most
        // significant bit ends up first. 19 becomes 10011. value is at least 19, so the string is
        // never empty.
        const int value = 19 + 7 * k;
        std::string binary;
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
        // n runs 10 to 18, all of which take the "th" suffix. For k = 0: 3 + 9 × 2 = 21. The
        // distractors are 23, 19, 20 and 25.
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
        // The power is rounded to an integer so that floating error in pow cannot shift the value.
        // k = 2 gives base 4 and power 5, so log₄ 1024 = 5.
        const int base = 2 + k % 3, power = 3 + k;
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
        // For k = 0: 2x + y = 7 and x − y = 2. Adding them gives 3x = 9, so x = 3 and y = 1. The
        // distractors swap the values, flip y's sign, add one to each, or take r2 as x.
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
    // n = 5 gives 540 / 5 = 108. n = 8 gives 135, with distractors 45 (the exterior angle), 1080
    // (the sum) and 157.5.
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
        // For k = 0: 3 × 4 − 1 × 2 = 10. The distractors are 14, −10, 2 and 7.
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
        // For k = 0: 2 : 5 of N2800, with a unit of 400, gives Emeka N2000. The distractors are
        // N800, N1400 and N1200.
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
    // Converts every math draft at once, so the years and answer positions run on across all the
    // topics above.
    return b.build();
}

std::vector<Question> physics() {
    Builder b;
    // Joins a printed value and its unit with one space.
    auto u = [](const std::string& v, const std::string& unit) { return v + " " + unit; };
    // For k = 0: 120 m in 4 s is 30. The distractors are 480 (multiplying), 60 and t/d × 100 =
    // 3.33.
    for (int k = 0; k < 8; ++k) {
        const int d = 120 + 60 * k, t = 4 + k;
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
        // t = 3 + k % 3 + k / 3. For k = 0: (20 − 2) / 3 = 6. The distractors are 7.33, 54 and
        // 6.67.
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
        // For k = 0: a 4 kg mass at 2 m s⁻² needs 8 N. The distractors are 6, 2 and 80.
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
        // For k = 0: ½ × 2 × 4² = 16 J. At k = 6 the mass is 8, and counted yields "an 8 kg body".
        const int m = 2 + k, v = 4 + 2 * k;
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
        // g is fixed at 10, so pe is a multiple of 10 and pe / 2 is exact. At k = 5, counted(8,
        // true) opens the sentence with "An 8 kg load".
        const int m = 3 + k, h = 5 + 5 * k;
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
        // For k = 0: 2 A through 3 Ω gives 6 V. At k = 4, r = 11, and counted yields "an 11 Ω
        // resistor".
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
        // For k = 0: 2 + 4 = 6 Ω. The distractors are the parallel value 1.33, the product 8 and
        // the difference 2.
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
        // Since r2 is always twice r1, the combined value 2(k + 1) comes out whole. For k = 0: 18
        // / 9 = 2, with distractors 9, 18 and 4.5.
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
        // v = 20 + 10(k % 3) + 10(k / 3). For k = 0: 60 / 20 = 3.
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
        // For k = 0: 200 × 2 = 400. At k = 7, l / f = 3 / 900 prints as "0", so nonzero uses 2fl =
        // 5400 instead.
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
        // m is fractional, so num prints 0.5, 1, 1.5 and so on. For k = 0: 0.5 × 4200 × 10 = 21000
        // J.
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
        // The area is a / 100 m². For k = 0: 200 / 0.04 = 5000. The distractors are 8, 50 and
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
        // For k = 0: 600 / 10 = 60. At k = 6, 10 / 2400 prints as "0", so nonzero swaps in p / 2 =
        // 120.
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
        // For k = 0: 2 × 3 = 6. The distractors are 9 (half m v², the kinetic-energy formula), 5
        // and 0.67.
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
    // w1 hangs d1 cm left of the midpoint, and w2 is the weight whose distance is asked.
    struct Balance {
        int w1;
        int d1;
        int w2;
    };
    const Balance balances[] = {{4, 30, 6}, {3, 40, 5}, {6, 20, 8},
                                {5, 36, 9}, {2, 45, 3}, {8, 15, 10}};
    for (const auto& [w1, d1, w2] : balances) {
        // For (4, 30, 6): 120 / 6 = 20 cm. The distractors are 45, 30, 12 and 25.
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
        // For k = 0: 800 W for 2 minutes is 800 × 120 = 96000 J. The distractors leave the time in
        // minutes (1600), use 60 seconds (48000) or treat the minutes as hours (5760000).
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
    // Each pair is a load in N and an extension in cm.
    const std::pair<int, int> springs[] = {{6, 3}, {10, 4}, {12, 8}, {15, 5}, {8, 5}, {18, 4}};
    for (const auto& [f, e] : springs) {
        const double metres = e / 100.0;
        // For (6, 3): 6 / 0.03 = 200 N m⁻¹. The distractors keep centimetres (2) or multiply (0.18
        // and 18).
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
        // For k = 0: 300 / 400 gives 75%. The distractors are 133.33%, 25% and 0.75%.
        const int out = 300 + 60 * k, in = 400 + 100 * k;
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

// mass is a double so that masses like 58.5 for NaCl are possible.
struct Compound {
    const char* formula;  // TeX
    const char* name;
    double mass;
};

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
    // The distractors are mass + 2, mass − 1 and twice the mass.
    for (const auto& c : compounds) {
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
    // moles cycles 0.5, 1, 1.5, 2 by k % 4. For k = 2 (NaCl): 1.5 × 58.5 = 87.75 g. One distractor
    // multiplies by the molar mass instead of dividing.
    for (std::size_t k = 0; k < compounds.size(); ++k) {
        const auto& c = compounds[k];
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
    // Shells fill up to 2, 8, 8, 2 in turn. Electrons beyond 20 are left out, so shells(21) and
    // shells(22) both give 2, 8, 8, 2. For example, 17 gives 2, 8, 7.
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
    // The shell counts are joined with ", ", and the same text serves as both answer and
    // distractor.
    auto shell_text = [](const std::vector<int>& s) {
        std::string t;
        for (std::size_t i = 0; i < s.size(); ++i) {
            t += (i ? ", " : "") + std::to_string(s[i]);
        }
        return t;
    };
    // Oxygen shows why extra candidates are needed. Its answer is 2, 6. w1 and w2 are both 2, 7,
    // so the second is a duplicate, and {2, z − 2} repeats the answer. The kept distractors are 2,
    // 7; 2, 5; and 2, 8.
    for (const auto& e : elements) {
        const auto s = shells(e.z);
        auto w1 = s;
        w1.back() += 1;
        auto w2 = shells(e.z + 1);
        auto w3 = shells(e.z - 1);
        std::vector<std::string> wrong = {shell_text(w1), shell_text(w2), shell_text(w3),
                                          shell_text(shells(e.z + 2))};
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
    // The period is the number of shells, and the group is the outer-shell count, with 8 shown as
    // Group 0. For chlorine (2, 8, 7), Group 7, the candidates 3, 1, 3, 5 lose the repeated 3,
    // leaving 3, 1 and 5.
    for (const auto& e : elements) {
        const auto s = shells(e.z);
        const int period = static_cast<int>(s.size());
        const int valence = s.back();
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
    // a is the mass number, z the atomic number.
    struct Isotope {
        int z;
        int a;
        const char* symbol;
    };
    const std::vector<Isotope> isotopes = {{6, 14, "C"},   {8, 18, "O"},   {17, 37, "Cl"},
                                           {11, 23, "Na"}, {19, 40, "K"},  {12, 26, "Mg"},
                                           {7, 15, "N"},   {16, 34, "S"},  {20, 44, "Ca"},
                                           {1, 3, "H"},    {92, 235, "U"}, {17, 35, "Cl"}};
    // For ³H: 3 − 1 = 2 neutrons. The distractors are 3, 1 and 4.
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
    // n = 0.1(k + 1) carries floating error, which num's rounding hides. For k = 0: 0.1 mol in 250
    // cm³ is 0.1 / 0.25 = 0.4.
    for (int k = 0; k < 10; ++k) {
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
        // For even k, p2 is exactly 2·p1, so the inverted ratio and twice v1 print the same and
        // one is dropped. For k = 0: 100 × 30 / 200 = 15, and the kept distractors are 60, 20 and
        // 30.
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
    // t1 and t2 are given in Celsius and converted to kelvin before use.
    struct Heating {
        int v1;
        int t1;  // degrees Celsius
        int t2;
    };
    const Heating heatings[] = {{150, 27, 127}, {200, 27, 177}, {120, 7, 77},
                                {90, 27, 327},  {240, 127, 27}, {100, 77, 427}};
    for (const auto& [v1, t1, t2] : heatings) {
        // For (150, 27, 127): 300 K becomes 400 K, so 150 × 400 / 300 = 200 cm³. One distractor
        // uses the Celsius ratio instead.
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
    // For CaCO₃: 40 / 100 gives 40%. The candidate num(s.part) + "%" is also "40%", so it is
    // dropped as a duplicate of the answer.
    for (const auto& s : shares) {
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
    // k stays from 1 to 6, so 14 − k never equals k.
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

std::vector<Question> economics() {
    Builder b;
    // For k = 0: a 10% fall over a 10% rise gives e = 1.00. Here 1/e also prints "1.00" and is
    // dropped, leaving 1.50, 10.00 and 2.00. Fixed two decimals, unlike num, keep the answer in
    // the form the question asks for.
    for (int k = 0; k < 6; ++k) {
        const int p0 = 100 + 20 * k, p1 = p0 + 10 + 5 * k, q0 = 500 + 100 * k;
        const int q1 = q0 - (q0 / 10) * (1 + k % 3);
        const double pct_q = 100.0 * (q0 - q1) / q0;
        const double pct_p = 100.0 * (p1 - p0) / p0;
        const double e = pct_q / pct_p;
        char buf[16];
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
        // For k = 0: 40 × N50 = N2000. The distractors are N90, N1000 and N50.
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
        // For k = 0: (1000 + 2000) / 50 = N60. The distractors are average variable cost (N40),
        // average fixed cost (N20) and total cost (N3000).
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
        // For k = 0: 230 / 200 × 100 = 115. The distractors are 86.96, 15 and 30.
        const int base = 200 + 50 * k, now = base + 30 + 10 * k;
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
        // Billions over millions means the per-head figure is gdp × 1000 / pop. For k = 0: 400 ×
        // 1000 / 2 = N200000.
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
    for (int k = 0; k < 6; ++k) {
        // Cost is derived from a chosen profit, so the profit comes out whole. For k = 0: revenue
        // 6000 − cost 5200 = N800.
        const int price = 120 + 30 * k, qty = 50 + 10 * k, profit = 800 + 400 * k;
        const int revenue = price * qty, cost = revenue - profit;
        b.add({"Theory of the firm",
               "A firm sells " + std::to_string(qty) + " bags of rice at N" +
                   std::to_string(price) + " each. Its total cost is N" + std::to_string(cost) +
                   ". Find its profit.",
               "N" + std::to_string(profit),
               {"N" + std::to_string(revenue), "N" + std::to_string(cost),
                "N" + std::to_string(revenue + cost)},
               "Profit = total revenue − total cost = (" + std::to_string(price) + " × " +
                   std::to_string(qty) + ") − " + std::to_string(cost) + " = " +
                   std::to_string(revenue) + " − " + std::to_string(cost) + " = N" +
                   std::to_string(profit) + ".",
               std::nullopt});
    }
    // The rates are made up for the exercise, not market figures.
    for (int k = 0; k < 6; ++k) {
        // The product is kept in a long long. For k = 0: 20 × 750 = N15000.
        const int rate = 750 + 50 * k, dollars = 20 + 15 * k;
        const long long naira = static_cast<long long>(rate) * dollars;
        b.add({"International trade",
               "Suppose 1 US dollar exchanges for N" + std::to_string(rate) +
                   ". How much in naira does an importer pay for a machine priced at " +
                   std::to_string(dollars) + " US dollars?",
               "N" + std::to_string(naira),
               {"N" + std::to_string(rate + dollars), "N" + std::to_string(naira / 10),
                "N" + std::to_string(naira * 10)},
               "Multiply the price in dollars by the naira price of one dollar: " +
                   std::to_string(dollars) + " × " + std::to_string(rate) + " = N" +
                   std::to_string(naira) + ".",
               std::nullopt});
    }
    // Every before × rise here divides by 100 exactly (for example 140 × 15 / 100 = 21), so the
    // index change matches the stated rate. For k = 0: 120 to 132 is 10%, with distractors 12%,
    // 9.09% and 110%.
    const int rises[] = {10, 15, 20, 25, 5, 30};  // per cent
    for (int k = 0; k < 6; ++k) {
        const int before = 120 + 20 * k, after = before + before * rises[k] / 100;
        b.add({"Money and banking",
               "The consumer price index rose from " + std::to_string(before) + " to " +
                   std::to_string(after) + " in one year. Find the rate of inflation.",
               std::to_string(rises[k]) + "%",
               {std::to_string(after - before) + "%", num(100.0 * (after - before) / after) + "%",
                num(100.0 * after / before) + "%"},
               "Rate of inflation = (change in the index ÷ starting index) × 100 = (" +
                   std::to_string(after - before) + " ÷ " + std::to_string(before) +
                   ") × 100 = " + std::to_string(rises[k]) + "%.",
               std::nullopt});
    }
    // Data-file questions follow the computed ones in the same builder, so the index keeps
    // counting across them. Any years or paper the file names then apply to every Economics
    // question.
    add_data(b, "economics.json", "Economics");
    return b.build();
}

}  // namespace

// A fresh builder for one data file. Its sitting, if named, and its answer positions are
// independent of every other subject.
std::vector<Question> data_file_questions(std::string_view file, std::string_view text,
                                          std::string_view subject) {
    Builder b;
    add_data(b, file, text, subject);
    return b.build();
}

// The bank's subjects in display order. A subject written as data joins with one line here and its
// file in SEED_DATA (backend/CMakeLists.txt).
std::vector<SeedSubject> seed_bank() {
    // Each subject is built in full when this runs, and a data file that fails to load or parse
    // stops the whole bank.
    return {
        {"Use of English", from_data("english.json", "Use of English")},
        {"Mathematics", mathematics()},
        {"Physics", physics()},
        {"Chemistry", chemistry()},
        {"Biology", from_data("biology.json", "Biology")},
        {"Economics", economics()},
        {"Literature in English", from_data("literature_in_english.json", "Literature in English")},
        {"Government", from_data("government.json", "Government")},
        {"Christian Religious Studies",
         from_data("christian_religious_studies.json", "Christian Religious Studies")},
        {"Geography", from_data("geography.json", "Geography")},
        {"Commerce", from_data("commerce.json", "Commerce")},
        {"Principles of Accounts",
         from_data("principles_of_accounts.json", "Principles of Accounts")},
    };
}
