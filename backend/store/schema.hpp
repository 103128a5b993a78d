// Creates and migrates the database schema (PRAGMA user_version counts the applied steps).
#pragma once

#include "store/database.hpp"

void migrate(db::Connection& c);
