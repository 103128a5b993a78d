-- POST /api/quiz/<id>/submit for quizzes started by start.lua, each once. The answers name
-- every question of the bank, as a full paper's answer sheet would, so marking does full work.
package.path = package.path .. ";./?.lua"
local common = require("common")

local answers = {}
for id = 1, 410 do
  answers[#answers + 1] = string.format('"%d":"A"', id)
end
local body = '{"answers":{' .. table.concat(answers, ",") ..
  '},"timeSpentPerSubject":{"1":1500,"2":1200,"3":1100,"4":1000}}'

local all = {}
for line in io.lines(os.getenv("MV_IDS_FILE")) do
  all[#all + 1] = line
end
local next_thread = 0
function setup(thread)
  next_thread = next_thread + 1
  thread:set("slot", next_thread)
  common.setup(thread)
end

function init(args)
  mine = {}
  local count = tonumber(os.getenv("MV_THREADS") or "0")
  for i = slot, #all, math.max(count, 1) do
    mine[#mine + 1] = all[i]
  end
  position = 0
end

function request()
  position = position + 1
  -- When every quiz has been submitted, further requests are refused with 409 (counted).
  local id = mine[((position - 1) % math.max(#mine, 1)) + 1] or "none"
  return wrk.format("POST", "/api/quiz/" .. id .. "/submit", common.headers, body)
end

function done(summary, latency, requests)
  common.report("quiz submit", summary, latency)
  if summary.errors.status > 0 then
    io.write(string.format("  (%d answers were not 2xx: quizzes ran out or were refused)\n",
      summary.errors.status))
  end
end
