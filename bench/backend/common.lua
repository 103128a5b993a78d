-- Shared by the benchmark scripts: headers, the threads, the first refused answer and the result line.
local M = {}

M.headers = {
  ["Content-Type"] = "application/json",
  ["Authorization"] = "Bearer " .. os.getenv("MV_TOKEN"),
  ["x-mv-sessions"] = "1",
}

M.threads = {}

-- Each script's setup(thread) hands its threads here, for their refusals.
function M.setup(thread)
  table.insert(M.threads, thread)
end

-- Keeps the thread's first answer that was not 2xx (called from a thread's response()).
function M.note(status, body)
  if status >= 300 and not first_refusal then
    first_refusal = string.format("%d %s", status, (body or ""):sub(1, 300))
  end
end

-- Prints the run's line. A run whose answers must all succeed (`must_succeed`) and that had one
-- that did not measured failures, not the server: it says so, with the first such answer, and
-- stops wrk with status 1.
function M.report(name, summary, latency, must_succeed)
  local seconds = summary.duration / 1e6
  local errors = summary.errors.connect + summary.errors.read + summary.errors.write +
    summary.errors.timeout + summary.errors.status
  io.write(string.format("%s: %.1f requests/s, median %.2f ms, p99 %.2f ms, %d requests, %d errors\n",
    name, summary.requests / seconds, latency:percentile(50) / 1000,
    latency:percentile(99) / 1000, summary.requests, errors))
  if must_succeed and summary.errors.status > 0 then
    local first = "none kept"
    for _, thread in ipairs(M.threads) do
      local refusal = thread:get("first_refusal")
      if refusal then
        first = refusal
        break
      end
    end
    io.stderr:write(string.format("%s: %d answers were not 2xx (the first: %s)\n", name,
      summary.errors.status, first))
    io.stdout:flush()
    io.stderr:flush()
    os.exit(1)
  end
end

return M
