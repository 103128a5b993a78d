// The referral programme: a student applies to be a partner, staff approve the application (a
// command-line action of the server), the partner switches on their own code with the approval
// code sent by e-mail, and other students join with it, once each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "api.hpp"

// What a staff action did: the text to print and the program's exit status (0 done, 2 nothing
// to act on, 1 a failure).
struct StaffOutcome {
    int exit_code = 0;
    std::string message;
};

// Approves the application that uses this address (or sends a new approval code to one approved
// and not yet switched on) and writes the approval code to the development mailbox.
StaffOutcome approve_referral(App& app, const std::string& email);
// Turns down the application that uses this address; the reason, when given, is shown to it.
StaffOutcome reject_referral(App& app, const std::string& email, const std::string& reason);

// Records that a new account signed up with a partner's code and answers true; a code that no
// active partner holds is ignored (false). The caller holds the sign-up's transaction.
bool record_sign_up_code(db::Connection& c, std::int64_t account_id, const std::string& code,
                         std::int64_t now_ms);

// A code as typed: without blanks, in upper case.
std::string normalise_code(std::string_view code);
// A bank account number as the app may show it: only its last four digits ("•••• 6789").
std::string masked_account(std::string_view account);
// The first day of the month after this moment in West Africa Time, "YYYY-MM-DD".
std::string next_payout_date(std::int64_t now_ms);
