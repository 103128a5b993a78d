/*
 * Opens the server's existing database through a Backend set up for a one-off run (no seeding, one
 * thread) and dispatches the requested staff action, returning its status and message.
 */
#include "staff.hpp"

#include "backend.hpp"

StaffOutcome run_staff_action(const Settings& settings) {
    if (!std::filesystem::exists(settings.database)) {
        return StaffOutcome{
            2, "No database at " + settings.database.string() + ": give the server's --db file."};
    }
    Settings s = settings;
    s.seed = false;
    s.threads = 1;
    Backend backend(s);
    const StaffAction& action = *settings.staff;
    switch (action.kind) {
        case StaffAction::Kind::approve_referral:
            return approve_referral(backend.app, action.email);
        case StaffAction::Kind::reject_referral:
            return reject_referral(backend.app, action.email, action.reason);
    }
    // Reached only for a kind value outside both enumerators.
    return StaffOutcome{1, "unknown staff action"};
}
