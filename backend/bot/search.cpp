#include "bot/search.hpp"

#include <algorithm>
#include <set>

#include "bot/study_helper.hpp"
#include "crypto.hpp"
#include "seed/bank.hpp"
#include "seed/library.hpp"

namespace bot {

const char* const kSearchSourceLine =
    "Quoted from Mentorvale's question bank and study library by the server's own search: no AI "
    "service is connected to this server, and nothing here was made up.";

namespace {

struct Passage {
    std::string body;      // what is searched
    std::string source;    // where it comes from, as the answer names it
    std::string question;  // a bank question's text and answer; empty for a library page
    std::string answer;
};

std::vector<Passage> passages(const Bank& bank, const Library& library) {
    std::vector<Passage> out;
    for (const auto& q : bank.questions) {
        if (q.retired) {
            continue;
        }
        const Subject* s = bank.subject(q.subject_id);
        const std::string& right = q.options[static_cast<std::size_t>(q.correct)].text;
        out.push_back({q.text + "\n\n" + right + "\n\n" + q.explanation,
                       "the question bank (" + (s ? s->name : std::string("no subject")) + ", " +
                           std::to_string(q.year) + ", paper " + std::to_string(q.paper) + ")",
                       q.text, right});
    }
    for (const auto& d : library.documents) {
        for (std::size_t p = 0; p < d.pages.size(); ++p) {
            const LibraryPage& page = d.pages[p];
            if (!page.diagram.empty()) {
                continue;
            }
            std::string body = page.heading;
            for (const auto& paragraph : page.paragraphs) {
                body += (body.empty() ? "" : "\n\n") + paragraph;
            }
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

std::string listed(const std::vector<std::string>& words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        out += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    }
    return out;
}

}  // namespace

void refresh_search_index(db::Connection& c, const Bank& bank, const Library& library) {
    const auto all = passages(bank, library);
    std::string everything;
    for (const auto& p : all) {
        everything += p.body + '\x1f' + p.source + '\x1e';
    }
    const std::string fingerprint = crypto::digest(everything);
    bool current = false;
    db::for_each(c, "SELECT fingerprint FROM bot_index", {},
                 [&](const db::Statement& st) { current = st.text(0) == fingerprint; });
    if (current) {
        return;
    }
    db::Transaction t(c);
    db::execute(c, "DELETE FROM bot_passages");
    db::execute(c, "DELETE FROM bot_index");
    auto insert =
        c.prepare("INSERT INTO bot_passages (body, source, question, answer) VALUES (?, ?, ?, ?)");
    for (const auto& p : all) {
        insert.reset();
        insert.bind_all({p.body, p.source, p.question, p.answer});
        insert.run();
    }
    db::execute(c, "INSERT INTO bot_index (fingerprint) VALUES (?)", {fingerprint});
    t.commit();
}

std::vector<Hit> search(db::Connection& c, std::string_view question, std::size_t most) {
    const auto asked = asked_terms(question);
    if (asked.empty()) {
        return {};
    }
    std::vector<std::string> stems;
    std::string match;
    for (const auto& term : asked) {
        const auto stem = content_words(term);
        if (stem.empty()) {
            continue;
        }
        stems.push_back(stem.front());
        // A term is one token to FTS5 when quoted; tokens never hold a double quote.
        match += (match.empty() ? "\"" : " OR \"") + term + "\"";
    }
    if (match.empty()) {
        return {};
    }
    std::vector<Hit> hits;
    // The index's stemmer joins words that ours keeps apart ("organ", "organism"), so a passage
    // only counts when its own sentences mention an asked word; a few more are fetched for that.
    db::for_each(c,
                 "SELECT body, source, question, answer FROM bot_passages WHERE bot_passages "
                 "MATCH ? ORDER BY bm25(bot_passages) LIMIT ?",
                 {match, static_cast<std::int64_t>(most * 4)}, [&](const db::Statement& st) {
                     if (hits.size() == most) {
                         return;
                     }
                     const std::string body = st.text(0);
                     const auto found = sentences_mentioning(sentences(body), stems, 3);
                     if (found.empty()) {
                         return;
                     }
                     Hit hit;
                     hit.source = st.text(1);
                     const std::string asked_question = st.text(2);
                     if (!asked_question.empty()) {
                         hit.question = true;
                         hit.quotes = {asked_question, st.text(3)};
                         // The explanation: the body after the question and its answer.
                         const auto at = body.find("\n\n", asked_question.size() + 2);
                         if (at != std::string::npos && at + 2 < body.size()) {
                             hit.quotes.push_back(body.substr(at + 2));
                         }
                     } else {
                         hit.quotes = found;
                     }
                     hits.push_back(std::move(hit));
                 });
    return hits;
}

std::string search_reply(std::string_view question, const std::vector<Hit>& hits,
                         const std::string& voice) {
    std::string out = framing(voice, !hits.empty()) + "\n\n";
    if (hits.empty()) {
        const auto asked = asked_terms(question);
        if (asked.empty()) {
            out +=
                "Ask me about a topic, a word or an idea, and I will look it up in "
                "Mentorvale's question bank and study library.\n";
        } else {
            out += "I found nothing about " + listed(asked) +
                   " in Mentorvale's question bank or study library, so I can't answer that "
                   "without guessing. Try other words, or open a study document and ask me about "
                   "its page.\n";
        }
    }
    for (const auto& h : hits) {
        if (h.question) {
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
    return out + (hits.empty() ? "\n" : "") + kSearchSourceLine;
}

}  // namespace bot
