/*
 * Holds one call state shared by every Reply copy. resolve and reject both go through answer,
 * which passes the outcome to the sink at most once; destroying the last copy rejects an
 * unanswered call.
 */
#include "reply.hpp"

namespace mentorvale {

struct Reply::State {
    Sink sink;
    std::string dropped_text;
    bool answered = false;

    void answer(CallOutcome outcome) {
        if (answered) {
            return;
        }
        // Set before the sink runs, so an answer made from inside the sink is ignored.
        answered = true;
        Sink once = std::move(sink);
        once(std::move(outcome));
    }

    ~State() {
        if (!answered) {
            answer(CallOutcome{false, nullptr, dropped_text});
        }
    }
};

Reply::Reply(Sink sink, std::string dropped_text)
    : state_(std::make_shared<State>(std::move(sink), std::move(dropped_text))) {}

void Reply::resolve(nlohmann::json value) const {
    state_->answer(CallOutcome{true, std::move(value), {}});
}

void Reply::reject(std::string error) const {
    state_->answer(CallOutcome{false, nullptr, std::move(error)});
}

bool Reply::answered() const {
    return state_->answered;
}

}  // namespace mentorvale
