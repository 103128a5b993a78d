/*
 * Keeps each budget's count in one row of the limits table per budget name and subject, holding
 * when the window started and how many uses it has taken. take_use counts up in a single upsert.
 * peek_use reads the same row without changing it. restore_uses and forget_account delete rows, so
 * the next use opens a new window. return_use lowers the count by one and leaves the window's
 * start alone. AddressPace stands apart from the table: a map in memory, under a mutex, from an
 * address to its wrong passwords in the current window and the next turn it hands out.
 */
#include "routes/auth_limits.hpp"

#include <algorithm>
#include <optional>

namespace {

// Answers a refused use. It reads the window's start so it can say how long until the budget is
// whole again. If no row is found, start stays at now_ms and the wait is the whole window.
Use spent(db::Connection& c, const Budget& budget, const std::string& subject,
          std::int64_t now_ms) {
    std::int64_t start = now_ms;
    db::for_each(c, "SELECT window_start FROM limits WHERE budget = ? AND subject = ?",
                 {std::string(budget.name), subject},
                 [&](const db::Statement& st) { start = st.integer(0); });
    // Example: a window that started at 1,000,000 ms, with a window of 3,600,000 ms, asked at
    // 1,003,000 ms, waits 3,597,000 ms. The max keeps a window that is already over from giving a
    // negative wait.
    return Use{false, 0, std::max<std::int64_t>(start + budget.window_ms - now_ms, 0)};
}

}  // namespace

Use take_use(db::Connection& c, const Budget& budget, const std::string& subject,
             std::int64_t now_ms) {
    // A window that has run out starts again with this use. SET reads the row as it was.
    std::optional<std::pair<std::int64_t, std::int64_t>> row;
    // The WHERE of DO UPDATE skips the update when the window is still current and used has
    // already reached uses; RETURNING then yields no row. The test is <=, so a use exactly
    // window_ms after the start opens a new window.
    db::for_each(
        c,
        "INSERT INTO limits (budget, subject, window_start, used) VALUES (?1, ?2, ?3, 1) "
        "ON CONFLICT (budget, subject) DO UPDATE SET "
        "used = CASE WHEN window_start <= ?3 - ?4 THEN 1 ELSE used + 1 END, "
        "window_start = CASE WHEN window_start <= ?3 - ?4 THEN ?3 ELSE window_start END "
        "WHERE window_start <= ?3 - ?4 OR used < ?5 RETURNING used, window_start",
        {std::string(budget.name), subject, now_ms, budget.window_ms, std::int64_t{budget.uses}},
        [&](const db::Statement& st) { row.emplace(st.integer(0), st.integer(1)); });
    // No row came back: the update was skipped, the budget is spent, and nothing was taken.
    if (!row) {
        return spent(c, budget, subject, now_ms);
    }
    // Example with three uses: the third use, 2,000 ms after the first, returns used 3, so left is
    // 0 and ends_in_ms is 3,598,000.
    return Use{true, budget.uses - static_cast<int>(row->first),
               row->second + budget.window_ms - now_ms};
}

Use peek_use(db::Connection& c, const Budget& budget, const std::string& subject,
             std::int64_t now_ms) {
    std::optional<std::pair<std::int64_t, std::int64_t>> row;
    db::for_each(c, "SELECT used, window_start FROM limits WHERE budget = ? AND subject = ?",
                 {std::string(budget.name), subject},
                 [&](const db::Statement& st) { row.emplace(st.integer(0), st.integer(1)); });
    // This uses the same <= boundary as take_use, so a peek agrees with what a take made at that
    // time would do.
    if (!row || row->second <= now_ms - budget.window_ms) {
        return Use{true, budget.uses, budget.window_ms};
    }
    const auto ends_in = row->second + budget.window_ms - now_ms;
    const int left = budget.uses - static_cast<int>(row->first);
    // Here taken only says whether a use would be granted. A count at or above uses gives left 0,
    // never a negative number.
    return Use{left > 0, std::max(left, 0), ends_in};
}

void restore_uses(db::Connection& c, const Budget& budget, const std::string& subject) {
    // Deleting the row, rather than zeroing used, lets the next take_use insert a window that
    // starts at that take's own time.
    db::execute(c, "DELETE FROM limits WHERE budget = ? AND subject = ?",
                {std::string(budget.name), subject});
}

void return_use(db::Connection& c, const Budget& budget, const std::string& subject) {
    // The used > 0 condition means returning more often than taking leaves the budget whole and
    // never larger. window_start is untouched, and a subject without a row stays without one.
    db::execute(c,
                "UPDATE limits SET used = used - 1 WHERE budget = ? AND subject = ? AND used > 0",
                {std::string(budget.name), subject});
}

std::string account_subject(std::int64_t account_id) {
    return "account:" + std::to_string(account_id);
}

void forget_account(db::Connection& c, std::int64_t account_id) {
    // "account:7" and "account:7:<purpose>", never "account:70".
    db::execute(c,
                "DELETE FROM limits WHERE subject = ?1 OR substr(subject, 1, length(?1) + 1) = "
                "?1 || ':'",
                {account_subject(account_id)});
}

AddressPace::AddressPace(int free_wrong, std::chrono::milliseconds window,
                         std::chrono::milliseconds spacing, Clock now)
    : free_wrong_(free_wrong), window_(window), spacing_(spacing), now_(std::move(now)) {}

// A new address starts its window now. When the window is over, the count starts again from zero
// before this wrong password is counted. next_turn is not reset.
void AddressPace::wrong(const std::string& address) {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    prune(now);
    auto [it, added] = addresses_.try_emplace(address, Address{now, 0, now});
    Address& a = it->second;
    if (now - a.window_start >= window_) {
        a.window_start = now;
        a.wrong = 0;
    }
    ++a.wrong;
}

// Past the budget, each caller takes the later of now and next_turn, and next_turn moves spacing
// beyond it. So callers at one instant get waits of 0, 100 and 200 ms with a spacing of 100 ms.
// Because max picks now, a turn that lies in the past is not saved up.
std::chrono::milliseconds AddressPace::hold(const std::string& address) {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    const auto it = addresses_.find(address);
    if (it == addresses_.end()) {
        return std::chrono::milliseconds(0);
    }
    Address& a = it->second;
    // While the window is over or the count is below free_wrong, the caller waits for nothing and
    // takes no turn.
    if (now - a.window_start >= window_ || a.wrong < free_wrong_) {
        return std::chrono::milliseconds(0);
    }
    const auto turn = std::max(now, a.next_turn);
    a.next_turn = turn + spacing_;
    // The ceil rounds up, so a caller never starts before its turn.
    return std::chrono::ceil<std::chrono::milliseconds>(turn - now);
}

void AddressPace::prune(std::chrono::steady_clock::time_point now) {
    // Pruning waits until 4,096 addresses are kept. It then removes only addresses whose window is
    // over and whose next turn has passed, so an address whose callers are waiting keeps its
    // place.
    if (addresses_.size() < 4096) {
        return;
    }
    std::erase_if(addresses_, [&](const auto& entry) {
        return now - entry.second.window_start >= window_ && entry.second.next_turn <= now;
    });
}
