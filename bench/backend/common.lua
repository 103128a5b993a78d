-- Shared by the benchmark scripts: headers and the result line.
local M = {}

M.headers = {
  ["Content-Type"] = "application/json",
  ["Authorization"] = "Bearer " .. os.getenv("MV_TOKEN"),
  ["x-mv-sessions"] = "1",
}

function M.report(name, summary, latency)
  local seconds = summary.duration / 1e6
  local errors = summary.errors.connect + summary.errors.read + summary.errors.write +
    summary.errors.timeout + summary.errors.status
  io.write(string.format("%s: %.1f requests/s, median %.2f ms, p99 %.2f ms, %d requests, %d errors\n",
    name, summary.requests / seconds, latency:percentile(50) / 1000,
    latency:percentile(99) / 1000, summary.requests, errors))
end

return M
