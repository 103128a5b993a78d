// The student's in-app notices, which the server writes itself (a new account, a marked result,
// the referral programme's decisions), and the device's push token.
#pragma once

#include <cstdint>
#include <string>

#include "api.hpp"

struct Notice {
    std::string title;
    std::string message;
    std::string type = "info";  // "success" shows a check mark, anything else an information mark
};

// Writes a notice for the account; the caller holds the transaction when there is one.
void notify(db::Connection& c, std::int64_t account_id, const Notice& notice, std::int64_t now_ms);

// The notice of a new account.
Notice welcome_notice();
// The notice of a marked result (mark_quiz's reply): "You scored 14 of 20 in Mathematics."
Notice result_notice(const json& result);
