// Staff actions: the program run against the server's database to act on it, then exit.
#pragma once

#include "routes/referral.hpp"
#include "settings.hpp"

// Runs settings.staff against settings.database and settings.mailbox. A database that does not
// exist yet is not created (a mistyped path would otherwise act on an empty one).
StaffOutcome run_staff_action(const Settings& settings);
