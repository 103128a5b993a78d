#include "store/schema.hpp"

#include <array>

namespace {

// Each entry is one migration step; append new steps, never edit an applied one.
constexpr std::array kSteps = {
    R"sql(
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  verified INTEGER NOT NULL DEFAULT 0,
  phone TEXT,
  vale_character TEXT,
  push_opt_out INTEGER NOT NULL DEFAULT 0,
  study_motivation TEXT,
  weak_subjects TEXT NOT NULL DEFAULT '[]',
  onboarding_completed_at TEXT,
  referral_code TEXT,
  created_at INTEGER NOT NULL
);
CREATE TABLE sessions (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  access_hash TEXT NOT NULL UNIQUE,
  refresh_hash TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  ended_at INTEGER,
  ended_reason TEXT
);
CREATE INDEX sessions_account ON sessions(account_id);
CREATE TABLE codes (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  purpose TEXT NOT NULL,
  salt TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, purpose)
);
CREATE TABLE subjects (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  position INTEGER NOT NULL
);
CREATE TABLE questions (
  id INTEGER PRIMARY KEY,
  subject_id INTEGER NOT NULL REFERENCES subjects(id),
  year INTEGER NOT NULL,
  paper INTEGER NOT NULL,
  topic TEXT NOT NULL,
  question TEXT NOT NULL,
  options TEXT NOT NULL,
  correct INTEGER NOT NULL,
  explanation TEXT NOT NULL,
  image TEXT,
  image_position TEXT,
  explanation_image TEXT
);
CREATE INDEX questions_subject ON questions(subject_id, year, paper);
CREATE TABLE media (
  name TEXT PRIMARY KEY,
  content_type TEXT NOT NULL,
  body BLOB NOT NULL
);
CREATE TABLE quizzes (
  id TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  mode TEXT NOT NULL,
  duration_minutes INTEGER,
  started_at INTEGER NOT NULL,
  submitted_at INTEGER,
  client_quiz_id TEXT,
  score INTEGER,
  total INTEGER,
  percentage INTEGER,
  seconds INTEGER,
  questions TEXT NOT NULL,
  result TEXT,
  UNIQUE (account_id, client_quiz_id)
);
CREATE INDEX quizzes_account ON quizzes(account_id, submitted_at);
CREATE TABLE quiz_subjects (
  quiz_id TEXT NOT NULL REFERENCES quizzes(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  subject_id INTEGER NOT NULL,
  score INTEGER,
  out_of INTEGER,
  seconds INTEGER,
  PRIMARY KEY (quiz_id, position)
);
CREATE TABLE crash_reports (
  id INTEGER PRIMARY KEY,
  account_id INTEGER REFERENCES accounts(id) ON DELETE CASCADE,
  device_id TEXT,
  received_at INTEGER NOT NULL,
  report TEXT NOT NULL
);
CREATE TABLE activity (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  item_id TEXT NOT NULL,
  title TEXT,
  seconds INTEGER NOT NULL,
  count INTEGER,
  position REAL,
  total REAL,
  progress REAL,
  url TEXT,
  at_ms INTEGER NOT NULL,
  at_text TEXT NOT NULL,
  UNIQUE (account_id, kind, item_id, at_text)
);
CREATE INDEX activity_account ON activity(account_id, at_ms);
CREATE TABLE presence (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  status TEXT NOT NULL,
  beat_at INTEGER NOT NULL
);
CREATE INDEX presence_beat ON presence(beat_at);
CREATE TABLE vale_messages (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  role TEXT NOT NULL,
  content TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE vale_reports (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  reason TEXT NOT NULL,
  content TEXT NOT NULL,
  prompt TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE universities (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  short_name TEXT NOT NULL,
  state TEXT NOT NULL,
  city TEXT NOT NULL,
  ownership TEXT NOT NULL
);
CREATE TABLE courses (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  slug TEXT NOT NULL,
  category TEXT NOT NULL
);
CREATE TABLE university_courses (
  university_id INTEGER NOT NULL REFERENCES universities(id),
  course_id INTEGER NOT NULL REFERENCES courses(id),
  PRIMARY KEY (university_id, course_id)
);
CREATE TABLE cutoffs (
  university_id INTEGER NOT NULL REFERENCES universities(id),
  course_id INTEGER NOT NULL REFERENCES courses(id),
  year INTEGER NOT NULL,
  status TEXT NOT NULL,
  jamb_cutoff INTEGER,
  post_utme_cutoff INTEGER,
  aggregate_cutoff REAL,
  source_name TEXT NOT NULL,
  source_url TEXT,
  PRIMARY KEY (university_id, course_id, year)
);
CREATE TABLE goals (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  state TEXT,
  university_id INTEGER,
  university_name TEXT,
  course_id INTEGER,
  course_name TEXT,
  target_year INTEGER,
  updated_at INTEGER NOT NULL
);
)sql",
    // Codes are now hashed with the server key; those hashed without it no longer verify.
    R"sql(
DELETE FROM codes;
)sql",
    // Budgets of tries (routes/auth_limits): an address's code requests, an account's code tries
    // and sign-ins. The subject names an account by id, or an address by its keyed hash.
    R"sql(
CREATE TABLE limits (
  budget TEXT NOT NULL,
  subject TEXT NOT NULL,
  window_start INTEGER NOT NULL,
  used INTEGER NOT NULL,
  PRIMARY KEY (budget, subject)
);
)sql",
    // Every seeded cut-off mark is made up: none is "verified", and the source says so.
    R"sql(
UPDATE cutoffs SET status = 'unverified',
  source_name = 'Illustrative mark made up by the local stand-in backend; not a published cut-off',
  source_url = NULL;
)sql",
    // Home banners shown ("seen") and tapped ("click"), by account, or with none for a guest.
    R"sql(
CREATE TABLE banner_events (
  id INTEGER PRIMARY KEY,
  banner_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  account_id INTEGER REFERENCES accounts(id) ON DELETE CASCADE,
  at_ms INTEGER NOT NULL
);
CREATE INDEX banner_events_account ON banner_events(account_id);
)sql",
    // How many of a subject's questions were answered; rows stored before hold NULL and count
    // every question of their paper.
    R"sql(
ALTER TABLE quiz_subjects ADD COLUMN answered INTEGER;
)sql",
    // The student's notices, the push token of each account, opened study groups, and the
    // referral programme: partners (their approval code hashed as the sign-in codes are) and
    // the students who joined with a partner's code, one code per student. A use outlives the
    // partner's account, so the student still counts as having used a code.
    R"sql(
CREATE TABLE notifications (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  message TEXT NOT NULL,
  type TEXT NOT NULL,
  is_read INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX notifications_account ON notifications(account_id, created_at);
CREATE TABLE push_tokens (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  token TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE study_group_opens (
  id INTEGER PRIMARY KEY,
  group_id INTEGER NOT NULL,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  at_ms INTEGER NOT NULL
);
CREATE INDEX study_group_opens_account ON study_group_opens(account_id);
CREATE TABLE referral_partners (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id) ON DELETE CASCADE,
  status TEXT NOT NULL,
  email TEXT NOT NULL,
  phone TEXT,
  channel TEXT NOT NULL,
  note TEXT,
  approval_salt TEXT,
  approval_hash TEXT,
  approval_expires_at INTEGER,
  referral_code TEXT UNIQUE,
  bank_name TEXT,
  bank_account TEXT,
  rejection_reason TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX referral_partners_email ON referral_partners(email);
CREATE TABLE referral_uses (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  partner_id INTEGER REFERENCES referral_partners(id) ON DELETE SET NULL,
  code TEXT NOT NULL,
  via TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX referral_uses_partner ON referral_uses(partner_id);
)sql",
    // Files the server draws from its seed data (the study library's PDFs) carry a fingerprint of
    // what they were drawn from, so a start redraws only what changed.
    R"sql(
ALTER TABLE media ADD COLUMN fingerprint TEXT;
)sql",
    // Quizzes made from a student's notes (their questions as the player reads them, JSON), the
    // background jobs that read uploaded PDFs, and the study bot's full-text index over the
    // bank's explanations and the library's pages, rebuilt when what it indexes changes.
    R"sql(
CREATE TABLE ai_quizzes (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  source TEXT NOT NULL,
  questions TEXT NOT NULL,
  question_count INTEGER NOT NULL,
  best_score INTEGER,
  created_at INTEGER NOT NULL
);
CREATE INDEX ai_quizzes_account ON ai_quizzes(account_id, id);
CREATE TABLE ai_quiz_jobs (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  status TEXT NOT NULL,
  pages_done INTEGER NOT NULL DEFAULT 0,
  pages_total INTEGER NOT NULL DEFAULT 0,
  error TEXT,
  quiz_id INTEGER REFERENCES ai_quizzes(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX ai_quiz_jobs_account ON ai_quiz_jobs(account_id, status);
CREATE VIRTUAL TABLE bot_passages USING fts5(
  body, source UNINDEXED, question UNINDEXED, answer UNINDEXED,
  tokenize = 'porter unicode61'
);
CREATE TABLE bot_index (fingerprint TEXT NOT NULL);
)sql",
    // Each finished game round an account reports; its game statistics are counted from them.
    R"sql(
CREATE TABLE game_results (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  game_type TEXT NOT NULL,
  score INTEGER NOT NULL,
  total_questions INTEGER NOT NULL,
  won INTEGER NOT NULL,
  duration_seconds INTEGER,
  at_ms INTEGER NOT NULL
);
CREATE INDEX game_results_account ON game_results(account_id, game_type);
)sql",
    // Live duels between two accounts. The rounds run on a schedule from `starts_at`, so a duel's
    // state is worked out from the clock whenever it is read.
    R"sql(
CREATE TABLE duels (
  id INTEGER PRIMARY KEY,
  subject_id INTEGER NOT NULL,
  friend INTEGER NOT NULL,
  code TEXT UNIQUE,
  status TEXT NOT NULL,
  host_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  guest_id INTEGER REFERENCES accounts(id) ON DELETE CASCADE,
  questions TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  joined_at INTEGER,
  starts_at INTEGER,
  host_seen_at INTEGER NOT NULL,
  guest_seen_at INTEGER,
  asking_id INTEGER,
  asking_since INTEGER,
  asked TEXT NOT NULL DEFAULT '[]',
  left_by INTEGER,
  winner_id INTEGER,
  ended_reason TEXT,
  ended_at INTEGER
);
CREATE INDEX duels_status ON duels(status, subject_id);
CREATE INDEX duels_host ON duels(host_id);
CREATE INDEX duels_guest ON duels(guest_id);
CREATE TABLE duel_answers (
  duel_id INTEGER NOT NULL REFERENCES duels(id) ON DELETE CASCADE,
  account_id INTEGER NOT NULL,
  round INTEGER NOT NULL,
  answer_key TEXT NOT NULL,
  correct INTEGER NOT NULL,
  points INTEGER NOT NULL,
  at_ms INTEGER NOT NULL,
  PRIMARY KEY (duel_id, account_id, round)
);
)sql",
    // Each account's one sitting of a weekly challenge: the exam-mode quiz it started.
    R"sql(
CREATE TABLE challenge_attempts (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  challenge_id TEXT NOT NULL,
  quiz_id TEXT NOT NULL UNIQUE REFERENCES quizzes(id) ON DELETE CASCADE,
  PRIMARY KEY (account_id, challenge_id)
);
)sql",
    // The app's own id of each game result, so a result sent again after a lost reply is taken
    // once per account. Results stored before, and those of older apps, have none.
    R"sql(
ALTER TABLE game_results ADD COLUMN client_result_id TEXT;
CREATE UNIQUE INDEX game_results_client ON game_results(account_id, client_result_id);
)sql",
    // How many questions the student asked for when a quiz from notes was made, so that one with
    // fewer can say so. Quizzes kept before have none.
    R"sql(
ALTER TABLE ai_quizzes ADD COLUMN requested_count INTEGER;
)sql",
    // A question the seed no longer asks is retired, not deleted, so that the results, quizzes and
    // duels that name it keep finding it; it is never drawn again.
    R"sql(
ALTER TABLE questions ADD COLUMN retired INTEGER NOT NULL DEFAULT 0;
)sql",
    // When a duel came back from a silence both its players shared (the server or the network
    // out of reach): a player's silence counts from then, not from before.
    R"sql(
ALTER TABLE duels ADD COLUMN resumed_at INTEGER;
)sql",
};

}  // namespace

void migrate(db::Connection& c) {
    auto st = c.prepare("PRAGMA user_version");
    st.step();
    const auto applied = static_cast<std::size_t>(st.integer(0));
    for (std::size_t i = applied; i < kSteps.size(); ++i) {
        db::Transaction t(c);
        c.exec_script(kSteps[i]);
        c.exec_script("PRAGMA user_version = " + std::to_string(i + 1));
        t.commit();
    }
}
