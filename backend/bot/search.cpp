/*
 * Answers chat messages by quoting the question bank and study library rather than composing text.
 * `passages` flattens non-retired bank questions and diagram-free library pages into searchable
 * rows. `refresh_search_index` stores those rows in `bot_passages`, rewriting them only when their
 * digest differs from the one kept in `bot_index`. `search` weighs each asked stem by how rare it
 * is in that table and keeps only passages holding enough of the question's weight, then
 * `search_reply` or `chat_answer` wraps the hits in a voice's framing line and a closing source
 * line.
 */
#include "bot/search.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "bot/study_helper.hpp"
#include "bot/sums.hpp"
#include "crypto.hpp"
#include "seed/bank.hpp"
#include "seed/library.hpp"

namespace bot {

const char* const kSearchSourceLine =
    "Quoted from Mentorvale's question bank and study library by the server's own search: no AI "
    "service is connected to this server, and nothing here was made up.";
const char* const kSearchedLine =
    "Mentorvale's server searched its own question bank and study library for this: no AI "
    "service is connected to it.";
const char* const kNothingFound =
    "Nothing in Mentorvale's question bank or study library answers that, so I won't guess.";
const char* const kCannotWorkSums =
    "I can't work sums out. I only show what Mentorvale's question bank and study library say, "
    "and no question there is this sum, so I won't guess at the answer.";
const char* const kNoPageText =
    "I can't see a page with your question. If you are reading a PDF, this page is a scanned "
    "image: a picture of the page with no text in it, and I can't read pictures.";

namespace {

// What every passage's searched text begins with: what the whole it belongs to is about (a
// library document's title, a bank question's topic), then a blank line. Its words count for the
// search; the answer quotes only what follows.
constexpr std::string_view kAboutEnd = "\n\n";

struct Passage {
    std::string body;      // what is searched: what it is about, a blank line, its text
    std::string source;    // where it comes from, as the answer names it
    std::string question;  // a bank question's text and answer; empty for a library page
    std::string answer;
};

// A question whose subject id has no subject is still named, as "no subject".
std::string bank_source(const Bank& bank, const Question& q) {
    const Subject* s = bank.subject(q.subject_id);
    return "the question bank (" + (s ? s->name : std::string("no subject")) + ", " +
           std::to_string(q.year) + ", paper " + std::to_string(q.paper) + ")";
}

const std::string& right_answer(const Question& q) {
    return q.options[static_cast<std::size_t>(q.correct)].text;
}

// Page numbers in the source are 1-based (`p + 1`); the body repeats the right answer and
// explanation so their words count for the search too.
std::vector<Passage> passages(const Bank& bank, const Library& library) {
    std::vector<Passage> out;
    for (const auto& q : bank.questions) {
        if (q.retired) {
            continue;
        }
        out.push_back({q.topic + std::string(kAboutEnd) + q.text + "\n\n" + right_answer(q) +
                           "\n\n" + q.explanation,
                       bank_source(bank, q), q.text, right_answer(q)});
    }
    for (const auto& d : library.documents) {
        for (std::size_t p = 0; p < d.pages.size(); ++p) {
            const LibraryPage& page = d.pages[p];
            // Pages holding a diagram are left out of the index entirely.
            if (!page.diagram.empty()) {
                continue;
            }
            std::string body = page.heading;
            for (const auto& paragraph : page.paragraphs) {
                // The heading and each paragraph are joined by blank lines, with no leading
                // separator when the heading is empty.
                body += (body.empty() ? "" : "\n\n") + paragraph;
            }
            body = d.title + std::string(kAboutEnd) + body;
            out.push_back({body, "\"" + d.title + "\", page " + std::to_string(p + 1), "", ""});
        }
    }
    return out;
}

std::string quoted(const std::string& text) {
    return "\u201C" + text + "\u201D";
}

// The framing line of each voice: the only part of an answer that changes with it.
std::string framing(const std::string& voice, bool found) {
    // Any voice not matched below, including an empty one, gets the default wording at the end.
    if (voice == "strict") {
        return found ? "Here is what your materials say. Read it properly." : "Nothing found.";
    }
    if (voice == "sarcastic") {
        return found ? "Ehen, so you want to know. See what your materials say:"
                     : "Ah, even the library is quiet on this one.";
    }
    if (voice == "calm") {
        return found ? "Let's take this slowly. Here is what your materials say:"
                     : "That's all right. Let's look at what I could and couldn't find.";
    }
    if (voice == "coach") {
        return found ? "Let's go! Here's what your materials say. Read it, then test yourself:"
                     : "No hits this time. Let's sharpen the question and go again!";
    }
    return found ? "Here is what I found for you in your Mentorvale materials:"
                 : "I looked, but I couldn't find this one.";
}

// Joins with commas and a final "or": {"a","b","c"} gives "a, b or c", one word gives itself, none
// gives an empty string.
std::string listed(const std::vector<std::string>& words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        out += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    }
    return out;
}

// A bank question as the answer quotes it: its text, its right answer and its explanation.
Hit question_hit(std::string source, std::string text, std::string answer,
                 std::string explanation) {
    Hit hit;
    hit.source = std::move(source);
    hit.question = true;
    // `quoted_hits` reads `quotes[0]` as the question and `quotes[1]` as its answer, and a third
    // entry only when it exists.
    hit.quotes = {std::move(text), std::move(answer)};
    if (!explanation.empty()) {
        hit.quotes.push_back(std::move(explanation));
    }
    return hit;
}

std::string quoted_hits(const std::vector<Hit>& hits) {
    std::string out;
    for (const auto& h : hits) {
        if (h.question) {
            // A bank hit is one line of question and answer plus an optional "Why:"; a page hit
            // lists each quoted sentence as a bullet.
            out += "From " + h.source + ": " + quoted(h.quotes[0]) + "\nThe answer is " +
                   quoted(h.quotes[1]) + ".";
            if (h.quotes.size() >= 3) {
                out += " Why: " + quoted(h.quotes[2]);
            }
            out += "\n\n";
        } else {
            out += "From " + h.source + ":\n";
            for (const auto& q : h.quotes) {
                out += "\u2022 " + quoted(q) + "\n";
            }
            out += "\n";
        }
    }
    return out;
}

// An answer that quotes nothing: the voice's line, what the helper can say, what it can do.
std::string unanswered(const std::string& voice, const std::string& text) {
    return framing(voice, false) + "\n\n" + text + "\n\n" + kSearchedLine;
}

// A bank question's words with its figures taken out: the questions made from one pattern
// ("Solve for $x$: $2x + 5 = 11$", "... $3x + 6 = 21$"; "a 4 N weight", "an 8 N weight")
// share it.
std::string pattern_of(const std::string& text) {
    std::string out;
    for (const auto& w : words_of(text)) {
        // A word whose first character is a digit becomes "#", and "an" is folded into "a", so
        // that figures and the article before them do not tell patterns apart.
        if (std::isdigit(static_cast<unsigned char>(w.text[0]))) {
            out += "# ";
        } else {
            out += (w.lower == "an" ? "a" : w.lower) + " ";
        }
    }
    return out;
}

std::set<std::int64_t> rows_matching(db::Connection& c, const std::string& term) {
    std::set<std::int64_t> rows;
    // A term is one token to FTS5 when quoted; tokens never hold a double quote.
    db::for_each(c, "SELECT rowid FROM bot_passages WHERE bot_passages MATCH ?",
                 {"\"" + term + "\""},
                 [&](const db::Statement& st) { rows.insert(st.integer(0)); });
    return rows;
}

}  // namespace

// Must run before `search`, which reads only `bot_passages`; the digest covers every passage's
// body and source, so changing either forces a rebuild.
void refresh_search_index(db::Connection& c, const Bank& bank, const Library& library) {
    const auto all = passages(bank, library);
    std::string everything;
    for (const auto& p : all) {
        // The unit and record separator bytes mark where each field and passage ends, so the same
        // text split differently gives a different digest.
        everything += p.body + '\x1f' + p.source + '\x1e';
    }
    const std::string fingerprint = crypto::digest(everything);
    bool current = false;
    db::for_each(c, "SELECT fingerprint FROM bot_index", {},
                 [&](const db::Statement& st) { current = st.text(0) == fingerprint; });
    if (current) {
        return;
    }
    // Old rows, new rows and the new fingerprint are written in one transaction, committed only
    // after the last insert.
    db::Transaction t(c);
    db::execute(c, "DELETE FROM bot_passages");
    db::execute(c, "DELETE FROM bot_index");
    auto insert =
        c.prepare("INSERT INTO bot_passages (body, source, question, answer) VALUES (?, ?, ?, ?)");
    for (const auto& p : all) {
        // One prepared statement is reused for every passage, so it is reset before each new set
        // of bindings.
        insert.reset();
        insert.bind_all({p.body, p.source, p.question, p.answer});
        insert.run();
    }
    db::execute(c, "INSERT INTO bot_index (fingerprint) VALUES (?)", {fingerprint});
    t.commit();
}

Found search(db::Connection& c, std::string_view question, std::size_t most) {
    Found found;
    // Each asked word once, by its stem ("cells" and "cell's" are "cell").
    std::vector<std::string> stems;
    for (const auto& term : asked_terms(question)) {
        const auto stem = content_words(term);
        // A term yields nothing when it has no content words; two terms with the same first stem
        // keep only the first, and `asked` stays index-aligned with `stems`.
        if (!stem.empty() && std::find(stems.begin(), stems.end(), stem.front()) == stems.end()) {
            stems.push_back(stem.front());
            found.asked.push_back(term);
        }
    }
    if (stems.empty()) {
        return found;
    }
    // Passage count N for the rarity weight below; it is read once per search.
    double passages = 0;
    db::for_each(c, "SELECT count(*) FROM bot_passages", {},
                 [&](const db::Statement& st) { passages = static_cast<double>(st.integer(0)); });
    std::vector<std::set<std::int64_t>> rows;
    std::vector<double> weight;
    double total = 0;
    std::string match;
    for (std::size_t i = 0; i < stems.size(); ++i) {
        rows.push_back(rows_matching(c, stems[i]));
        const auto n = static_cast<double>(rows.back().size());
        // The rarity weight log(1 + (N − n + 0.5) / (n + 0.5)) is always positive, because n ≤ N.
        // With N = 6 passages, a stem held by 2 weighs log 2.8 ≈ 1.03, and a stem held by none
        // weighs log 14 ≈ 2.64.
        weight.push_back(std::log(1 + (passages - n + 0.5) / (n + 0.5)));
        total += weight.back();
        if (rows.back().empty()) {
            found.unknown.push_back(found.asked[i]);
        } else {
            // Only stems some passage holds enter the OR query, each quoted so FTS5 reads it as a
            // single token.
            match += (match.empty() ? "\"" : " OR \"") + stems[i] + "\"";
        }
    }
    if (match.empty()) {
        return found;
    }
    // A row's share is the weight of the stems it holds over the weight of all stems. Unknown
    // stems stay in `total`, so with those weights one common stem (1.03) among three unknown ones
    // (7.92) gives a share of about 0.12.
    auto share_of = [&](std::int64_t row) {
        double share = 0;
        for (std::size_t i = 0; i < stems.size(); ++i) {
            share += rows[i].count(row) ? weight[i] : 0;
        }
        return share / total;
    };
    double best = 0;
    // The best share is taken over every row that holds any stem, before any row is filtered out.
    for (const auto& r : rows) {
        for (const auto row : r) {
            best = std::max(best, share_of(row));
        }
    }
    // The threshold is the higher of the two limits: a best share of 1.0 sets it to 0.8, and a
    // best share of 0.7 leaves it at 0.6.
    const double least = std::max(kMinShare, kNearBest * best);
    std::set<std::string> patterns;
    std::vector<Hit> ranked;
    db::for_each(
        c,
        "SELECT rowid, body, source, question, answer FROM bot_passages WHERE bot_passages "
        "MATCH ? ORDER BY bm25(bot_passages)",
        {match}, [&](const db::Statement& st) {
            const bool page_found =
                std::any_of(ranked.begin(), ranked.end(), [](const Hit& h) { return !h.question; });
            // Rows arrive in BM25 order. Once `most` hits are ranked and one of them is a page,
            // the rest are skipped; until then pages are still collected, so one can replace the
            // last place below.
            if (ranked.size() >= most && page_found) {
                return;
            }
            const std::int64_t row = st.integer(0);
            const double share = share_of(row);
            if (share < least) {
                return;
            }
            // The index's stemmer joins words that ours keeps apart ("organ", "organism"), so a
            // passage only counts when its own sentences mention an asked word.
            std::string body = st.text(1);
            // The topic or title prefix is cut off so that its words alone never make a passage
            // count as mentioning a stem.
            body.erase(0, body.find(kAboutEnd) + kAboutEnd.size());
            const auto mentioning = sentences_mentioning(sentences(body), stems, 3);
            if (mentioning.empty()) {
                return;
            }
            const std::string text = st.text(3);
            // An empty question column marks a library page; its quotes are the sentences that
            // mention the asked stems.
            if (text.empty()) {
                Hit hit;
                hit.source = st.text(2);
                hit.quotes = mentioning;
                ranked.push_back(std::move(hit));
                return;
            }
            // `insert` fails for a pattern already seen, so of several questions built from one
            // pattern only the best-ranked is quoted; questions also stop at `most`.
            if (ranked.size() >= most || !patterns.insert(pattern_of(text)).second) {
                return;
            }
            // The explanation: the body after the question and its answer.
            const std::string answer = st.text(4);
            // The body is question + "\n\n" + answer + "\n\n" + explanation, so with a
            // 26-character question and a 43-character answer the explanation starts at 73; an
            // empty explanation puts `at` at the body's end and gives "".
            const auto at = text.size() + 2 + answer.size() + 2;
            ranked.push_back(
                question_hit(st.text(2), text, answer, at < body.size() ? body.substr(at) : ""));
        });
    // BM25 weighs a word by the length of what holds it, so the bank's short questions outrank
    // the library's longer pages; the best page that passes takes the last place when no page
    // made the first ones.
    for (auto& hit : ranked) {
        // With `most` 3, ranked Q, Q, Q, P gives Q, Q, P; ranked Q, P, Q, Q gives Q, P, Q, because
        // a page is already among the hits.
        if (found.hits.size() < most) {
            found.hits.push_back(std::move(hit));
        } else if (!hit.question && std::all_of(found.hits.begin(), found.hits.end(),
                                                [](const Hit& h) { return h.question; })) {
            found.hits.back() = std::move(hit);
            break;
        }
    }
    return found;
}

std::string search_reply(const Found& found, const std::string& voice) {
    // Checks run in order: a message with no searchable words asks for a topic, before any
    // "nothing found" reply.
    if (found.asked.empty()) {
        return unanswered(voice,
                          "Ask me about a topic, a word or an idea, and I will look it up in "
                          "Mentorvale's question bank and study library.");
    }
    if (found.hits.empty()) {
        std::string text = kNothingFound;
        // The unknown words are listed as the user wrote them, for example "None of it mentions
        // qwrtzp or vbnmkj."
        if (!found.unknown.empty()) {
            text += " None of it mentions " + listed(found.unknown) + ".";
        }
        return unanswered(voice, text +
                                     " Try other words, or open a study document and ask me "
                                     "about its page.");
    }
    return framing(voice, true) + "\n\n" + quoted_hits(found.hits) + kSearchSourceLine;
}

std::string chat_answer(db::Connection& c, const Bank& bank, std::string_view message,
                        const std::string& voice) {
    // A sum is never searched: it is answered by the matching bank question's own explanation, or
    // else refused.
    if (is_sum(message)) {
        const Question* q = same_sum(bank, message);
        if (!q) {
            return unanswered(
                voice, std::string(kCannotWorkSums) +
                           " What I can do: show a bank question's own worked answer when you "
                           "type its sum as the bank has it, find the notes and questions on a "
                           "topic (ask me, for example, \"How do I solve a quadratic "
                           "equation?\"), or explain a page of a study document you have open.");
        }
        return framing(voice, true) + "\n\nYour sum is a question of Mentorvale's question bank, " +
               "worked out in the bank's own explanation.\n\n" +
               quoted_hits({question_hit(bank_source(bank, *q), q->text, right_answer(*q),
                                         q->explanation)}) +
               kSearchSourceLine;
    }
    // Questions about the open page are checked after sums and before the search, which asks for
    // at most three hits.
    if (about_the_page(message)) {
        return unanswered(voice, std::string(kNoPageText) +
                                     " Tell me what the page is about in your own words, for "
                                     "example \"What is osmosis?\", and I will look it up in "
                                     "Mentorvale's question bank and study library.");
    }
    return search_reply(search(c, message, 3), voice);
}

}  // namespace bot
