-- Many signed-in students at once: each request is one student's call of a screen the app shows,
-- with that student's token, on connections wrk keeps alive. With MV_CALL (1 to 6) every request
-- is that call of the mix, so that a run times one route.
package.path = package.path .. ";./?.lua"
local common = require("common")

local tokens = {}
for line in io.lines(os.getenv("MV_TOKENS_FILE")) do
  tokens[#tokens + 1] = line
end

local exam = '{"mode":"exam","durationInMinutes":120,"subjects":[' ..
  '{"subjectId":"1","numberOfQuestions":60},{"subjectId":"2","numberOfQuestions":40},' ..
  '{"subjectId":"3","numberOfQuestions":40},{"subjectId":"4","numberOfQuestions":40}]}'

-- Weight, method, path, body: the dashboard and presence beats most, a mock exam now and then.
local calls = {
  {30, "GET", "/api/stats/user-dashboard", nil},
  {20, "POST", "/api/duels/presence", '{"status":"available"}'},
  {15, "GET", "/api/subjects", nil},
  {15, "POST", "/api/activity", "activity"},
  {10, "GET", "/api/activity/progress", nil},
  {10, "POST", "/api/quiz/start", exam},
}

local only = tonumber(os.getenv("MV_CALL") or "")

local next_thread = 0
function setup(thread)
  next_thread = next_thread + 1
  thread:set("slot", next_thread)
  common.setup(thread)
end

function init(args)
  math.randomseed(slot * 7919)
  sent = 0
end

local function pick()
  if only then
    return calls[only]
  end
  local roll = math.random(100)
  for _, call in ipairs(calls) do
    roll = roll - call[1]
    if roll <= 0 then
      return call
    end
  end
  return calls[1]
end

function request()
  sent = sent + 1
  local token = tokens[math.random(#tokens)]
  local call = pick()
  local body = call[4]
  if body == "activity" then
    -- A distinct time per event, so every record is new.
    body = string.format('{"events":[{"kind":"pdf","itemId":"notes-%d","title":"Notes",' ..
      '"seconds":60,"at":"2026-01-05T10:%02d:%02d.%03dZ"}]}', slot,
      math.floor(sent / 60000) % 60, math.floor(sent / 1000) % 60, sent % 1000)
  end
  local headers = {
    ["Authorization"] = "Bearer " .. token,
    ["x-mv-sessions"] = "1",
  }
  if body then
    headers["Content-Type"] = "application/json"
  end
  return wrk.format(call[2], call[3], headers, body)
end

function response(status, headers, body)
  common.note(status, body)
end

function done(summary, latency, requests)
  local name = "students"
  if only then
    name = string.format("students, %s %s only", calls[only][2], calls[only][3])
  end
  common.report(name, summary, latency, true)
end
