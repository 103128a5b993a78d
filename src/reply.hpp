#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace mentorvale {

// How a page call ended: resolved with a value (null for "no value") or rejected with a text.
struct CallOutcome {
    bool ok = true;
    nlohmann::json value;  // when ok
    std::string error;     // when not ok
};

// The pending page call. Copies share one call; the first answer wins and later ones are
// ignored, so the page's promise settles exactly once. If the last copy goes away unanswered
// the call is rejected with `dropped_text`.
class Reply {
  public:
    using Sink = std::function<void(CallOutcome)>;

    Reply(Sink sink, std::string dropped_text);

    void resolve(nlohmann::json value = nullptr) const;
    void reject(std::string error) const;
    bool answered() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace mentorvale
