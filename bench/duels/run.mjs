// Duel load test, run on demand by bench/duels/run.sh: node bench/duels/run.mjs <base> <mailbox>
// Signs 2 × MV_DUELS students up through the development mailbox, opens MV_DUELS friend duels
// at once and plays all seven rounds of each with two scripted players over loopback. Reports
// how punctually rounds start and checks that every answer is counted exactly once; exits 1 when
// a check fails.
import http from 'node:http';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const [baseArg, mailbox] = process.argv.slice(2);
if (!baseArg || !mailbox) {
  console.error('usage: node bench/duels/run.mjs <http://127.0.0.1:PORT> <mailbox folder>');
  process.exit(2);
}
const BASE = new URL(baseArg);
if (BASE.hostname !== '127.0.0.1') {
  console.error(`run.mjs talks to 127.0.0.1 only, not ${BASE.hostname}`);
  process.exit(2);
}

const DUELS = Number(process.env.MV_DUELS ?? 200);
const SEED = Number(process.env.MV_SEED ?? 1);
const ROUNDS = 7;
const ROUND_MS = 15_000;
const STEP_MS = 18_000; // a round and the 3 s showing its answer
const INTRO_MS = 3_000;
const POLL_MS = 1_000; // as the duel screen polls
const RETRY_MS = 20; // after a poll at startsAt that did not show the question yet
const BEAT_MS = 4_000; // a host's duel starts only after a beat in the last 8 s
const REQUEST_TIMEOUT_MS = 10_000;
const SIGN_UP_CONCURRENCY = 8;
// A duel lasts INTRO_MS + 6 steps + a round: about 2 minutes 6 s. Everything stops by then.
const PLAY_LIMIT_MS = INTRO_MS + (ROUNDS - 1) * STEP_MS + ROUND_MS + 30_000;
const MAX_POLLS = 1_500; // per player, beside the time limit
const WATCHDOG_MS = 10 * 60_000;

setTimeout(() => {
  console.error(`The run went past its ${String(WATCHDOG_MS / 60_000)}-minute limit; stopping.`);
  process.exit(3);
}, WATCHDOG_MS).unref();

// Two students a duel, all from 127.0.0.1: the stand-in makes 500 new accounts an hour for one
// network address.
if (!Number.isInteger(DUELS) || DUELS < 1 || DUELS > 250) {
  console.error('MV_DUELS must be a whole number from 1 to 250');
  process.exit(2);
}

// --- HTTP on kept-alive connections ------------------------------------------------------------

// The server closes a connection after 5 s without a request (it says so in Keep-Alive); an idle
// connection is dropped here after 3 s, so that a request never goes out on one being closed.
// (Node applies the Keep-Alive hint only when the agent has a time-out of its own.)
const agent = new http.Agent({ keepAlive: true, timeout: 3_000, maxSockets: Infinity, maxFreeSockets: 2048 });
const connections = { opened: 0, open: 0, peak: 0 };
const createConnection = agent.createConnection.bind(agent);
agent.createConnection = (...args) => {
  const socket = createConnection(...args);
  connections.opened += 1;
  connections.open += 1;
  connections.peak = Math.max(connections.peak, connections.open);
  socket.once('close', () => {
    connections.open -= 1;
  });
  return socket;
};
const latency = { state: [], answer: [], beat: [], join: [], invite: [], signUp: [] };
let requestCount = 0;
let transportErrors = 0;
const transportKinds = new Map(); // "GET: ECONNRESET" -> count

function send(method, route, token, body, fresh = false) {
  const payload = body === undefined ? undefined : JSON.stringify(body);
  const headers = { Accept: 'application/json' };
  if (payload !== undefined) {
    headers['Content-Type'] = 'application/json';
    headers['Content-Length'] = Buffer.byteLength(payload);
  }
  if (token) headers.Authorization = `Bearer ${token}`;
  return new Promise((resolve, reject) => {
    const sentAt = Date.now();
    const req = http.request(
      { host: BASE.hostname, port: BASE.port, path: `/api${route}`, method, headers, agent: fresh ? false : agent },
      (res) => {
        const chunks = [];
        res.on('data', (chunk) => chunks.push(chunk));
        res.on('error', reject);
        res.on('end', () => {
          const receivedAt = Date.now();
          const text = Buffer.concat(chunks).toString('utf8');
          let json;
          try {
            json = text ? JSON.parse(text) : null;
          } catch {
            json = null;
          }
          resolve({ status: res.statusCode, body: json, text, sentAt, receivedAt });
        });
      },
    );
    req.setTimeout(REQUEST_TIMEOUT_MS, () => req.destroy(new Error(`no reply in ${String(REQUEST_TIMEOUT_MS)} ms`)));
    req.on('error', reject);
    req.end(payload);
  });
}

/** One request, timed under `kind`; a GET is tried again (twice at most) when the connection fails. */
async function call(kind, method, route, token, body) {
  for (let attempt = 0; ; attempt += 1) {
    requestCount += 1;
    try {
      // A GET tried again goes on a new connection of its own.
      const reply = await send(method, route, token, body, attempt > 0);
      latency[kind].push(reply.receivedAt - reply.sentAt);
      return reply;
    } catch (error) {
      transportErrors += 1;
      const kind = `${method} ${error.code ?? error.message}${attempt > 0 ? ' (again)' : ''}`;
      transportKinds.set(kind, (transportKinds.get(kind) ?? 0) + 1);
      if (method !== 'GET' || attempt >= 2) throw new Error(`${method} ${route}: ${error.message}`, { cause: error });
    }
  }
}

// --- numbers ------------------------------------------------------------------------------------

function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = mulberry32(SEED);
const between = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));

function spread(values) {
  if (values.length === 0) return { n: 0, median: NaN, p99: NaN, max: NaN, min: NaN };
  const s = [...values].sort((a, b) => a - b);
  const rank = (q) => s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
  return { n: s.length, median: rank(0.5), p99: rank(0.99), max: s[s.length - 1], min: s[0] };
}
const ms = (v) => (Number.isFinite(v) ? `${String(Math.round(v))} ms` : 'n/a');
const line = (label, values) => {
  const d = spread(values);
  return `${label.padEnd(58)} median ${ms(d.median).padStart(8)}  p99 ${ms(d.p99).padStart(8)}  max ${ms(d.max).padStart(8)}  (n=${String(d.n)})`;
};

// --- checks -------------------------------------------------------------------------------------

const problems = [];
const problemKinds = new Map();
function problem(kind, message) {
  problemKinds.set(kind, (problemKinds.get(kind) ?? 0) + 1);
  if (problems.length < 30) problems.push(`${kind}: ${message}`);
}

async function pool(items, width, work) {
  let next = 0;
  const lanes = Array.from({ length: Math.min(width, items.length) }, async () => {
    while (next < items.length) {
      const item = items[next];
      next += 1;
      await work(item);
    }
  });
  await Promise.all(lanes);
}

// --- sign-up through the development mailbox ---------------------------------------------------

async function signUp(count) {
  const students = Array.from({ length: count }, (_, i) => ({
    n: i + 1,
    name: `Duel Student ${String(i + 1)}`,
    email: `duelist${String(i + 1)}@bench.local`,
  }));
  await pool(students, SIGN_UP_CONCURRENCY, async (s) => {
    const r = await call('signUp', 'POST', '/auth/register', null, { name: s.name, email: s.email, password: 'bench-password-1' });
    if (r.status < 200 || r.status > 299) throw new Error(`register ${s.email}: ${String(r.status)} ${r.text}`);
  });
  const codes = new Map();
  const files = (await readdir(mailbox)).filter((f) => f.endsWith('.eml')).sort();
  for (const file of files) {
    const text = await readFile(path.join(mailbox, file), 'utf8');
    const to = /^To: (.+?)\r?$/m.exec(text);
    const code = /^ {4}(\d{6})\r?$/m.exec(text);
    if (to && code) codes.set(to[1], code[1]);
  }
  await pool(students, SIGN_UP_CONCURRENCY, async (s) => {
    const otp = codes.get(s.email);
    if (!otp) throw new Error(`no code in the mailbox for ${s.email}`);
    const r = await call('signUp', 'POST', '/auth/verify', null, { email: s.email, otp });
    if (r.status !== 200 || typeof r.body?.accessToken !== 'string') throw new Error(`verify ${s.email}: ${String(r.status)} ${r.text}`);
    s.token = r.body.accessToken;
  });
  return students;
}

// --- players ------------------------------------------------------------------------------------

const LETTERS = 'abcde';

/** What a player will do in a round: which letter, how long after seeing it, and any second try. */
function planRound() {
  const pace = random();
  const delay = pace < 0.4 ? between(150, 1_500) : pace < 0.7 ? between(2_000, 6_000) : between(8_000, 12_500);
  const extra = random();
  const second = extra < 0.15 ? 'again' : extra < 0.3 ? 'pair' : 'none';
  return { delay, second, pick: random(), otherPick: random() };
}

function newPlayer(student, role) {
  return {
    student,
    role,
    token: student.token,
    duel: null,
    plan: Array.from({ length: ROUNDS }, planRound),
    startsAt: new Map(), // round -> startsAt (ms) as this player's replies gave it
    seen: new Map(), // round -> { sentAt, at, startsAt, serverNow } of the first reply showing the question
    question: new Map(), // round -> { text, options } as first shown
    accepted: new Map(), // round -> { key, correct, points, correctKey }
    sentFirst: new Set(), // rounds whose answer has been sent
    polledMine: new Map(), // round -> myAnswer seen in a poll
    lastSeen: new Map(), // round -> `last` seen in a poll after that round
    final: null,
    done: false,
    answering: [],
  };
}

async function beat(p) {
  const r = await call('beat', 'POST', '/duels/presence', p.token, { status: 'available' });
  if (r.status !== 200) problem('beat', `${p.student.email}: ${String(r.status)} ${r.text}`);
}

/** Beats every BEAT_MS from a random offset, so that the players' beats do not all fall together. */
async function beatLoop(p, until) {
  await sleep(between(0, BEAT_MS));
  while (!p.done && Date.now() < until) {
    try {
      await beat(p);
    } catch (error) {
      problem('beat', `${p.student.email}: ${error.message}`);
    }
    await sleep(BEAT_MS);
  }
}

async function sleepUntil(t) {
  for (let wait = t - Date.now(); wait > 0; wait = t - Date.now()) await sleep(wait);
}

const sumPoints = (p) => [...p.accepted.values()].reduce((sum, a) => sum + a.points, 0);
const sumCorrect = (p) => [...p.accepted.values()].filter((a) => a.correct).length;

/** Reads what a state reply says about rounds, the player's answers and the last round played. */
function observe(p, s, sentAt, at) {
  const r = s.round;
  if (s.status !== 'live' || !r || typeof r.startsAt !== 'string') return;
  const startsAt = Date.parse(r.startsAt);
  const known = p.startsAt.get(r.index);
  if (known === undefined) p.startsAt.set(r.index, startsAt);
  else if (known !== startsAt) problem('schedule', `${p.student.email} round ${String(r.index)}: startsAt moved from ${new Date(known).toISOString()} to ${r.startsAt}`);
  if (Date.parse(r.endsAt) !== startsAt + ROUND_MS) problem('schedule', `${p.student.email} round ${String(r.index)}: endsAt ${r.endsAt} is not startsAt + 15 s`);
  if (r.question) {
    if (!p.seen.has(r.index)) {
      p.seen.set(r.index, { sentAt, at, startsAt, serverNow: Date.parse(s.serverNow) });
      p.question.set(r.index, { text: r.question.question, options: r.question.options.length });
    }
    if (r.myAnswer) p.polledMine.set(r.index, r.myAnswer);
  } else if (s.last && r.index > 0) {
    p.lastSeen.set(r.index - 1, s.last);
  }
}

function checkAccepted(p, round, key, reply) {
  const mine = reply.body?.state?.round?.myAnswer;
  const state = reply.body?.state;
  const where = `${p.student.email} round ${String(round)}`;
  if (!mine || state.round.index !== round) {
    problem('answer reply', `${where}: the reply shows no answer of this round: ${reply.text.slice(0, 200)}`);
    return;
  }
  if (mine.key !== key) problem('answer reply', `${where}: sent "${key}", the reply shows "${String(mine.key)}"`);
  if (mine.correct !== (mine.key === mine.correctKey)) problem('scoring', `${where}: correct=${String(mine.correct)} for key ${String(mine.key)}, right ${String(mine.correctKey)}`);
  if (mine.correct) {
    const left = Date.parse(state.round.endsAt) - Date.parse(reply.body.serverNow);
    const expected = 10 + Math.round((10 * left) / ROUND_MS);
    if (!(mine.points >= 10 && mine.points <= 20) || mine.points !== expected) problem('scoring', `${where}: a right answer ${String(left)} ms before the end scored ${String(mine.points)}, not ${String(expected)}`);
  } else if (mine.points !== 0) {
    problem('scoring', `${where}: a wrong answer scored ${String(mine.points)}`);
  }
  if (p.accepted.has(round)) {
    problem('double count', `${where}: a second answer was accepted (${String(p.accepted.get(round).key)}, then ${String(mine.key)})`);
    return;
  }
  p.accepted.set(round, { key: mine.key, correct: mine.correct, points: mine.points, correctKey: mine.correctKey });
  // The reply's own score must hold exactly the answers accepted so far.
  if (state.me.score !== sumPoints(p) || state.me.correct !== sumCorrect(p)) problem('double count', `${where}: the reply's score ${String(state.me.score)} / ${String(state.me.correct)} is not the accepted answers' ${String(sumPoints(p))} / ${String(sumCorrect(p))}`);
}

const counts = { again: 0, againRefused: 0, pair: 0, pairOneTaken: 0, right: 0, wrong: 0 };

async function postAnswer(p, round, key) {
  return call('answer', 'POST', `/duels/${String(p.duel.id)}/answer`, p.token, { round, answer: key });
}

function refusedAsSecond(reply) {
  return reply.status === 409 && reply.body?.code === 'ALREADY_ANSWERED';
}

/** Answers one round as planned, once or with a deliberate second answer. */
async function answerRound(p, round, shownAt, options) {
  const plan = p.plan[round];
  const endsAt = p.startsAt.get(round) + ROUND_MS;
  // A slow answer still goes at least 1.5 s before the round closes.
  await sleepUntil(Math.min(shownAt + plan.delay, endsAt - 1_500));
  const key = LETTERS[Math.floor(plan.pick * options)];
  let otherKey = LETTERS[Math.floor(plan.otherPick * options)];
  if (otherKey === key) otherKey = LETTERS[(LETTERS.indexOf(key) + 1) % options];
  const where = `${p.student.email} round ${String(round)}`;
  try {
    if (plan.second === 'pair') {
      // Two answers at once: exactly one is taken, the other refused as a second answer.
      counts.pair += 1;
      const [a, b] = await Promise.all([postAnswer(p, round, key), postAnswer(p, round, otherKey)]);
      const taken = [a, b].filter((r) => r.status === 200).length;
      const refused = [a, b].filter(refusedAsSecond).length;
      if (taken === 1 && refused === 1) counts.pairOneTaken += 1;
      else if (taken === 2) problem('double count', `${where}: both of two answers sent at once were accepted`);
      else problem('lost answer', `${where}: two answers at once gave ${String(a.status)} ${a.text.slice(0, 120)} and ${String(b.status)} ${b.text.slice(0, 120)}`);
      if (a.status === 200) checkAccepted(p, round, key, a);
      if (b.status === 200) checkAccepted(p, round, otherKey, b);
      return;
    }
    const first = await postAnswer(p, round, key);
    if (first.status !== 200) {
      problem('lost answer', `${where}: answer ${key} at ${new Date(first.sentAt).toISOString()} (round ends ${new Date(endsAt).toISOString()}) got ${String(first.status)} ${first.text.slice(0, 160)}`);
      return;
    }
    checkAccepted(p, round, key, first);
    if (plan.second === 'again') {
      counts.again += 1;
      const secondKey = random() < 0.5 ? key : otherKey;
      const again = await postAnswer(p, round, secondKey);
      if (refusedAsSecond(again)) counts.againRefused += 1;
      else if (again.status === 200) problem('double count', `${where}: a second answer was accepted`);
      else problem('second answer', `${where}: a second answer got ${String(again.status)} ${again.text.slice(0, 160)}, not 409 ALREADY_ANSWERED`);
      if (again.status === 200) checkAccepted(p, round, secondKey, again);
    }
  } catch (error) {
    problem('lost answer', `${where}: ${error.message}`);
  }
}

/** Polls the duel as the duel screen does (every second, and right at each round's start) and answers each round. */
async function play(p, until) {
  let next = Date.now();
  for (let polls = 0; polls < MAX_POLLS && Date.now() < until; polls += 1) {
    await sleepUntil(next);
    let reply;
    try {
      reply = await call('state', 'GET', `/duels/${String(p.duel.id)}`, p.token);
    } catch (error) {
      problem('poll', `${p.student.email}: ${error.message}`);
      next = Date.now() + POLL_MS;
      continue;
    }
    const s = reply.body;
    if (reply.status !== 200 || !s) {
      problem('poll', `${p.student.email}: GET /duels/${String(p.duel.id)} answered ${String(reply.status)} ${reply.text.slice(0, 160)}`);
      next = reply.receivedAt + POLL_MS;
      continue;
    }
    observe(p, s, reply.sentAt, reply.receivedAt);
    if (s.status === 'finished') {
      p.final = s;
      break;
    }
    if (s.status !== 'live') {
      problem('duel', `${p.student.email}: duel ${String(s.id)} is ${String(s.status)} (${String(s.endedReason)})`);
      break;
    }
    const r = s.round;
    const at = reply.receivedAt;
    if (!r || typeof r.startsAt !== 'string') {
      next = at + 250; // waiting for the host
      continue;
    }
    const startsAt = Date.parse(r.startsAt);
    if (r.question) {
      if (!p.sentFirst.has(r.index) && !r.myAnswer) {
        p.answering.push(answerRound(p, r.index, at, r.question.options.length));
        p.sentFirst.add(r.index);
      }
      next = at + POLL_MS;
    } else {
      next = at < startsAt ? Math.min(at + POLL_MS, startsAt) : at + RETRY_MS;
    }
  }
  await Promise.all(p.answering);
  p.done = true;
  if (!p.final) {
    // One last look, for the report.
    try {
      const reply = await call('state', 'GET', `/duels/${String(p.duel.id)}`, p.token);
      if (reply.body?.status === 'finished') p.final = reply.body;
    } catch {
      // reported below as a duel that did not finish
    }
  }
}

// --- the run ------------------------------------------------------------------------------------

function log(text) {
  console.log(`--> ${text}`);
}

async function main() {
  const t0 = Date.now();
  log(`Signing ${String(2 * DUELS)} students up through the development mailbox`);
  const students = await signUp(2 * DUELS);
  const signUpMs = Date.now() - t0;
  const hosts = students.filter((_, i) => i % 2 === 0).map((s) => newPlayer(s, 'host'));
  const guests = students.filter((_, i) => i % 2 === 1).map((s) => newPlayer(s, 'guest'));
  const players = [...hosts, ...guests];

  // Subjects that can hold a duel, most questions first; an invite answers 409 for too few.
  const listed = await call('state', 'GET', '/subjects', hosts[0].token);
  if (listed.status !== 200 || !Array.isArray(listed.body)) throw new Error(`GET /subjects: ${String(listed.status)} ${listed.text}`);
  const candidates = [...listed.body].sort((a, b) => b.questionCount - a.questionCount);
  const subjects = [];
  for (const s of candidates) {
    if (subjects.length >= 4) break;
    const r = await call('invite', 'POST', '/duels/invite', hosts[0].token, { subjectId: s.id });
    if (r.status === 201) subjects.push(s);
    else if (r.status !== 409) throw new Error(`POST /duels/invite for subject ${String(s.id)}: ${String(r.status)} ${r.text}`);
  }
  if (subjects.length === 0) throw new Error('no subject has enough questions for a duel');

  const beatsUntil = Date.now() + PLAY_LIMIT_MS + 60_000;
  const beating = players.map((p) => beatLoop(p, beatsUntil));

  log(`Opening ${String(DUELS)} friend duels (${subjects.map((s) => s.name).join(', ')})`);
  await Promise.all(
    hosts.map(async (h, i) => {
      const subject = subjects[i % subjects.length];
      const r = await call('invite', 'POST', '/duels/invite', h.token, { subjectId: subject.id });
      if (r.status !== 201 || !r.body?.invite?.code) throw new Error(`POST /duels/invite: ${String(r.status)} ${r.text}`);
      h.duel = { id: r.body.id, code: r.body.invite.code, subject: subject.name };
      guests[i].duel = h.duel;
    }),
  );
  // Every host has just beaten (the beat loops began above); all the friends join at once.
  await Promise.all(hosts.map((h) => beat(h)));
  log(`${String(DUELS)} friends join at once; each duel runs seven rounds (about 2 minutes 10 s)`);
  const joinedAt = Date.now();
  let waitedForHost = 0;
  const introGaps = [];
  await Promise.all(
    guests.map(async (g) => {
      const r = await call('join', 'POST', '/duels/join', g.token, { code: g.duel.code });
      if (r.status !== 200 || r.body?.id !== g.duel.id) throw new Error(`POST /duels/join ${g.duel.code}: ${String(r.status)} ${r.text}`);
      if (r.body.waitingForHost) waitedForHost += 1;
      else if (r.body.round?.startsAt) introGaps.push(Date.parse(r.body.round.startsAt) - Date.parse(r.body.serverNow));
    }),
  );
  const joinMs = Date.now() - joinedAt;
  const playUntil = Date.now() + PLAY_LIMIT_MS;
  const playStartedAt = Date.now();
  const requestsBefore = requestCount;
  await Promise.all(players.map((p) => play(p, playUntil)));
  const playMs = Date.now() - playStartedAt;
  const playRequests = requestCount - requestsBefore;
  await Promise.all(beating);

  // --- per-duel checks ----------------------------------------------------------------------
  const scheduleDrift = [];
  const firstSight = [];
  const sendLateness = [];
  const serverTook = [];
  const firstStarts = [];
  let scoresMatch = 0;
  let sidesAgree = 0;
  let accepted = 0;
  for (let i = 0; i < DUELS; i += 1) {
    const pair = [hosts[i], guests[i]];
    const start0 = hosts[i].startsAt.get(0);
    if (start0 !== undefined) firstStarts.push(start0);
    for (let round = 0; round < ROUNDS; round += 1) {
      const a = hosts[i].startsAt.get(round);
      const b = guests[i].startsAt.get(round);
      if (a === undefined || b === undefined) continue;
      if (a !== b) problem('schedule', `duel ${String(hosts[i].duel.id)} round ${String(round)}: the players were given different startsAt`);
      if (round > 0 && start0 !== undefined) scheduleDrift.push(a - (start0 + round * STEP_MS));
      const qa = hosts[i].question.get(round);
      const qb = guests[i].question.get(round);
      if (qa && qb && qa.text !== qb.text) problem('question', `duel ${String(hosts[i].duel.id)} round ${String(round)}: the players saw different questions`);
    }
    for (const [k, p] of pair.entries()) {
      const other = pair[1 - k];
      const where = `${p.student.email} (duel ${String(p.duel.id)})`;
      for (let round = 0; round < ROUNDS; round += 1) {
        const seen = p.seen.get(round);
        if (!seen) problem('round not seen', `${where}: never saw round ${String(round)}'s question`);
        else {
          firstSight.push(seen.at - seen.startsAt);
          sendLateness.push(seen.sentAt - seen.startsAt);
          serverTook.push(seen.serverNow - seen.sentAt);
        }
        const mine = p.accepted.get(round);
        if (!mine) {
          problem('lost answer', `${where}: no answer accepted in round ${String(round)}`);
          continue;
        }
        accepted += 1;
        if (mine.correct) counts.right += 1;
        else counts.wrong += 1;
        const polled = p.polledMine.get(round);
        if (polled && (polled.key !== mine.key || polled.points !== mine.points)) problem('answer changed', `${where} round ${String(round)}: a poll showed ${JSON.stringify(polled)}, the answer reply ${JSON.stringify(mine)}`);
        const last = p.lastSeen.get(round);
        const theirs = other.accepted.get(round);
        if (last) {
          if (last.myKey !== mine.key) problem('answer changed', `${where} round ${String(round)}: the round's recap shows my key ${String(last.myKey)}, accepted ${mine.key}`);
          if (theirs && last.opponentKey !== theirs.key) problem('answer changed', `${where} round ${String(round)}: the recap shows the opponent's key ${String(last.opponentKey)}, accepted ${theirs.key}`);
          if (last.correctKey !== mine.correctKey) problem('question', `${where} round ${String(round)}: the recap's right key ${String(last.correctKey)} is not the answer reply's ${String(mine.correctKey)}`);
        }
      }
      const f = p.final;
      if (!f) {
        problem('duel', `${where}: the duel did not finish`);
        continue;
      }
      if (f.me.score === sumPoints(p) && f.me.correct === sumCorrect(p)) scoresMatch += 1;
      else problem('score', `${where}: me.score ${String(f.me.score)} / me.correct ${String(f.me.correct)}, accepted answers ${String(sumPoints(p))} / ${String(sumCorrect(p))}`);
      const g = other.final;
      if (g && k === 0) {
        const agree = f.opponent.score === g.me.score && f.opponent.correct === g.me.correct && g.opponent.score === f.me.score && g.opponent.correct === f.me.correct;
        const expected = f.me.score > g.me.score ? ['won', 'lost'] : f.me.score < g.me.score ? ['lost', 'won'] : ['draw', 'draw'];
        const outcomes = [f.result?.outcome, g.result?.outcome];
        if (agree && outcomes[0] === expected[0] && outcomes[1] === expected[1]) sidesAgree += 1;
        else problem('sides disagree', `duel ${String(p.duel.id)}: host ${JSON.stringify(f.me)} vs ${JSON.stringify(f.opponent)} ${String(outcomes[0])}, guest ${JSON.stringify(g.me)} vs ${JSON.stringify(g.opponent)} ${String(outcomes[1])}`);
      }
    }
  }
  if (counts.again !== counts.againRefused) problem('second answer', `${String(counts.again - counts.againRefused)} of ${String(counts.again)} second answers were not refused with 409`);

  // --- report --------------------------------------------------------------------------------
  const firstSpread = spread(firstStarts);
  console.log('');
  console.log(`Duel load test: ${String(DUELS)} friend duels, ${String(2 * DUELS)} scripted players, seven rounds each, over loopback`);
  console.log(`  sign-up ${String(Math.round(signUpMs / 1000))} s; subjects ${subjects.map((s) => s.name).join(', ')}; seed ${String(SEED)}`);
  console.log(`  joins: ${String(DUELS)} sent at once in ${ms(joinMs)}; first rounds spread over ${ms(firstSpread.max - firstSpread.min)}; ${String(waitedForHost)} waited for the host`);
  const cpu = process.cpuUsage();
  console.log(`  players' own CPU time (one Node process): ${String(Math.round((cpu.user + cpu.system) / 1e6))} s`);
  console.log(`  play: ${String(Math.round(playMs / 1000))} s, ${String(playRequests)} requests (${String(Math.round(playRequests / (playMs / 1000)))}/s), ${String(connections.opened)} connections opened (at most ${String(connections.peak)} open at once), ${String(transportErrors)} connection failures${transportErrors ? ` (${[...transportKinds].map(([k, n]) => `${k}: ${String(n)}`).join(', ')}; a GET is sent again)` : ''}`);
  console.log('');
  console.log('Rounds on time');
  console.log(line('  first round after the join (startsAt - serverNow)', introGaps));
  console.log(line('  startsAt - (first round + index x 18 s), rounds 2..7', scheduleDrift));
  console.log(line('  first sight of the question - startsAt (player clock)', firstSight));
  console.log(line('    the poll sent (sentAt - startsAt)', sendLateness));
  console.log(line('    taken up by the server (serverNow - sentAt)', serverTook));
  console.log('');
  console.log('Request latency (client side)');
  for (const kind of ['state', 'answer', 'beat', 'join', 'invite']) console.log(line(`  ${kind}`, latency[kind]));
  console.log('');
  console.log('Answers');
  console.log(`  accepted: ${String(accepted)} of ${String(DUELS * 2 * ROUNDS)} (one per player per round); right ${String(counts.right)}, wrong ${String(counts.wrong)}`);
  console.log(`  a second answer after the first: ${String(counts.againRefused)} of ${String(counts.again)} refused with 409 ALREADY_ANSWERED`);
  console.log(`  two answers sent at once: ${String(counts.pairOneTaken)} of ${String(counts.pair)} had exactly one accepted and one refused`);
  console.log(`  final me.score / me.correct equal to the accepted answers' points / right ones: ${String(scoresMatch)} of ${String(2 * DUELS)} players`);
  console.log(`  both sides agree (opponent.score / correct and the outcome): ${String(sidesAgree)} of ${String(DUELS)} duels`);
  console.log('');
  if (problemKinds.size === 0) {
    console.log('PASS: no answer lost or counted twice; every check held.');
    return 0;
  }
  console.log(`FAIL: ${[...problemKinds].map(([k, n]) => `${k} ${String(n)}`).join(', ')}`);
  for (const p of problems) console.log(`  ${p}`);
  return 1;
}

main().then(
  (code) => {
    agent.destroy();
    process.exit(code);
  },
  (error) => {
    console.error(`The run stopped: ${error.message}`);
    agent.destroy();
    process.exit(1);
  },
);
