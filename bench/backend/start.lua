-- POST /api/quiz/start for a full mock exam; keeps every started quiz id for the submit run.
package.path = package.path .. ";./?.lua"
local common = require("common")

local body = '{"mode":"exam","durationInMinutes":120,"subjects":[' ..
  '{"subjectId":"1","numberOfQuestions":60},{"subjectId":"2","numberOfQuestions":40},' ..
  '{"subjectId":"3","numberOfQuestions":40},{"subjectId":"4","numberOfQuestions":40}]}'

function setup(thread)
  common.setup(thread)
end

function init(args)
  ids = ""
  request_text = wrk.format("POST", "/api/quiz/start", common.headers, body)
end

function request()
  return request_text
end

function response(status, headers, body)
  local id = body:match('"_id":"(%x+)"')
  if status == 201 and id then
    ids = ids .. id .. "\n"
  end
  common.note(status, body)
end

function done(summary, latency, requests)
  local file = io.open(os.getenv("MV_IDS_FILE"), "w")
  for _, thread in ipairs(common.threads) do
    file:write(thread:get("ids"))
  end
  file:close()
  common.report("quiz start", summary, latency, true)
end
