import { type CSSProperties, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { thousands } from '../../shell/words';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useWindowWidth } from '../../shell/useDesktop';
import { ConfettiBurst } from '../../shell/widgets/ConfettiBurst';
import { Icon } from '../../shell/widgets/Icon';
import { openLink } from '../../shell/outsideLinks';
import type { GuessAccent, GuessGameKey } from './guessGames';
import { EMPTY_TALLY, type GuessAnswer, roundResult, type Scored, scoreAnswer, streakText, timerColor, verdictText } from './guessRoundRules';
import { type CarQuestion, type CountryQuestion, type GuessQuestion, type GuessResult, SECONDS_PER_QUESTION } from './guessRules';
import { haptic } from '../../shell/haptics';
import type { PhotoCredit } from '../data/imageAssets';
import { clampLines } from '../../shell/theme/clampLines';

export interface GuessRoundProps {
  game: GuessGameKey;
  /** At least one question. */
  questions: readonly GuessQuestion[];
  accent: GuessAccent;
  onFinish: (result: GuessResult) => void;
  onQuit: () => void;
  /** The clock answer times are taken from, in milliseconds. */
  now?: () => number;
}

const RIGHT = '#16A34A';
const WRONG = '#DC2626';
const QUESTION_MS = SECONDS_PER_QUESTION * 1000;
const AUTO_NEXT_MS = 1700;
const BANNER_HOLD_MS = 900;
const BANNER_FADE_MS = 250;
const REVEAL_SCROLL_MS = 250;

const canAnimate = (element: Element | null): element is Element => typeof element?.animate === 'function';

/** The number shown counts up to each new value in 500 ms, easing out. */
function useCountUp(target: number, duration = 500): number {
  const [shown, setShown] = useState(target);
  const from = useRef(target);
  useEffect(() => {
    const start = from.current;
    if (start === target) return;
    let began: number | null = null;
    let frame = requestAnimationFrame(function step(time) {
      began ??= time;
      const progress = Math.min(1, (time - began) / duration);
      const value = Math.round(start + (target - start) * (1 - (1 - progress) ** 3));
      from.current = value;
      setShown(value);
      if (progress < 1) frame = requestAnimationFrame(step);
    });
    return () => {
      cancelAnimationFrame(frame);
    };
  }, [target, duration]);
  return shown;
}

/** Ten picture questions against the clock; hands the finished round back once. */
export function GuessRound({ game, questions, accent, onFinish, onQuit, now = Date.now }: GuessRoundProps) {
  const { theme, isDarkMode } = useTheme();
  const width = useWindowWidth();
  const [index, setIndex] = useState(0);
  const [answer, setAnswer] = useState<GuessAnswer | null>(null);
  const [tally, setTally] = useState(EMPTY_TALLY);
  const [gain, setGain] = useState<Scored['gain']>(null);
  const [banner, setBanner] = useState<{ text: string; key: number } | null>(null);
  const [secondsLeft, setSecondsLeft] = useState(SECONDS_PER_QUESTION);
  const [fire, setFire] = useState(0);
  const [openedAt] = useState(now);

  // What the timers and handlers act on, kept current without waiting for a redraw, so a tap and
  // the time-out landing together count once and a double "Next" steps once.
  const live = useRef({ index: 0, answered: false, finished: false, shownAt: 0, tally: EMPTY_TALLY });
  const questionTimers = useRef<(() => void)[]>([]);
  const stepTimers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const bannerTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const page = useRef<HTMLDivElement>(null);
  const clue = useRef<HTMLDivElement>(null);
  const timeBar = useRef<HTMLDivElement>(null);
  const badge = useRef<HTMLSpanElement>(null);
  const tiles = useRef<(HTMLButtonElement | null)[]>([]);

  const question = (questions[index] ?? questions[0]) as GuessQuestion;
  const stopQuestionTimers = () => {
    for (const stop of questionTimers.current) stop();
    questionTimers.current = [];
  };
  const cancelSteps = () => {
    for (const timer of stepTimers.current) clearTimeout(timer);
    stepTimers.current = [];
  };
  const later = (run: () => void, ms: number) => {
    stepTimers.current.push(setTimeout(run, ms));
  };

  const finishOrStep = () => {
    const state = live.current;
    if (!state.answered || state.finished) return;
    cancelSteps();
    if (state.index >= questions.length - 1) {
      state.finished = true;
      onFinish(roundResult(state.tally, questions.length, (now() - openedAt) / 1000));
      return;
    }
    state.index += 1;
    state.answered = false;
    setIndex(state.index);
    setAnswer(null);
    setGain(null);
    setSecondsLeft(SECONDS_PER_QUESTION);
  };

  const answerWith = (choice: GuessAnswer) => {
    const state = live.current;
    const asked = questions[state.index];
    if (state.answered || state.finished || !asked) return;
    state.answered = true;
    stopQuestionTimers();
    const scored = scoreAnswer(state.tally, asked, choice, (now() - state.shownAt) / 1000);
    state.tally = scored.tally;
    setTally(scored.tally);
    setAnswer(choice);
    setGain(scored.gain);
    const tile = typeof choice === 'number' ? (tiles.current[choice] ?? null) : null;
    if (scored.gain) {
      setFire((count) => count + 1);
      if (canAnimate(tile)) tile.animate([{ transform: 'scale(1)' }, { transform: 'scale(1.06)' }, { transform: 'scale(1)' }], 260);
      if (canAnimate(badge.current)) {
        badge.current.animate([{ transform: 'scale(1)' }, { transform: 'scale(1.35)', offset: 0.4 }, { transform: 'scale(1)' }], 350);
      }
      if (scored.milestone !== null) {
        haptic('heavy');
        const text = scored.milestone;
        setBanner((shown) => ({ text, key: (shown?.key ?? 0) + 1 }));
        if (bannerTimer.current !== null) clearTimeout(bannerTimer.current);
        bannerTimer.current = setTimeout(() => {
          setBanner(null);
        }, BANNER_HOLD_MS + BANNER_FADE_MS);
      } else {
        haptic('success');
      }
      later(finishOrStep, AUTO_NEXT_MS);
    } else {
      haptic('error');
      if (canAnimate(tile)) tile.animate([0, 10, -10, 7, -7, 0].map((x) => ({ transform: `translateX(${String(x)}px)` })), 55 * 5);
    }
    later(() => {
      const element = page.current;
      if (element) element.scrollTop = element.scrollHeight;
    }, REVEAL_SCROLL_MS);
  };

  // The question's timers call the newest handlers, so a redraw of the parent never restarts them.
  const handlers = useRef({ answerWith, cancelSteps, now });
  useLayoutEffect(() => {
    handlers.current = { answerWith, cancelSteps, now };
  });

  // Each question: its deadline, the seconds left, the clue's entrance and the shrinking bar.
  useEffect(() => {
    const state = live.current;
    const clock = handlers.current.now;
    handlers.current.cancelSteps();
    state.shownAt = clock();
    if (page.current) page.current.scrollTop = 0;
    if (canAnimate(clue.current)) {
      clue.current.animate(
        [
          { transform: 'scale(0.9)', opacity: 0 },
          { transform: 'scale(1)', opacity: 1 },
        ],
        { duration: 320, easing: 'cubic-bezier(0.34, 1.56, 0.64, 1)' },
      );
    }
    const bar = canAnimate(timeBar.current)
      ? timeBar.current.animate([{ width: '100%' }, { width: '0%' }], { duration: QUESTION_MS, easing: 'linear', fill: 'forwards' })
      : null;
    const tick = setInterval(() => {
      const left = Math.max(0, SECONDS_PER_QUESTION - Math.floor((clock() - state.shownAt) / 1000));
      setSecondsLeft(left);
      if (left >= 1 && left <= 3) haptic('light');
    }, 1000);
    const deadline = setTimeout(() => {
      handlers.current.answerWith('timeout');
    }, QUESTION_MS);
    const stop = () => {
      clearInterval(tick);
      clearTimeout(deadline);
      bar?.pause();
    };
    questionTimers.current = [stop];
    return () => {
      stop();
      bar?.cancel();
    };
  }, [index]);

  useEffect(
    () => () => {
      for (const timer of stepTimers.current) clearTimeout(timer);
      if (bannerTimer.current !== null) clearTimeout(bannerTimer.current);
    },
    [],
  );

  const shownTotal = useCountUp(tally.total);
  const answered = answer !== null;
  const last = index >= questions.length - 1;
  const base = Math.min(width - 40, 520);
  const grey = isDarkMode ? '#334155' : '#E2E8F0';
  const track = isDarkMode ? '#1E293B' : '#E2E8F0';
  const clock = timerColor(secondsLeft, accent.strong);
  const right = answer !== null && answer === question.answer;
  const verdictColor = right ? RIGHT : WRONG;
  const streak = streakText(tally.streak);

  return (
    <div ref={page} style={{ height: '100%', overflowY: 'auto', background: theme.background, position: 'relative' }}>
      <div style={{ maxWidth: 600, margin: '0 auto', padding: '12px 16px 24px', boxSizing: 'border-box' }}>
        <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
          <button type="button" aria-label="Leave the round" onClick={onQuit} style={iconButton(theme.text)}>
            <Icon name="close" size={24} color={theme.text} />
          </button>
          <div style={{ flex: 1, display: 'flex', gap: 4 }}>
            {questions.map((entry, at) => {
              const outcome = tally.outcomes[at];
              const color = outcome === undefined ? (at === index ? accent.strong : grey) : outcome ? RIGHT : WRONG;
              return (
                <span
                  key={entry.id}
                  role="img"
                  aria-label={`Question ${String(at + 1)} of ${String(questions.length)}`}
                  data-outcome={outcome === undefined ? (at === index ? 'current' : 'later') : outcome ? 'right' : 'wrong'}
                  style={{ flex: 1, height: 6, borderRadius: 3, background: color }}
                />
              );
            })}
          </div>
          <div
            aria-label={`${thousands(tally.total)} points`}
            style={{ position: 'relative', display: 'flex', alignItems: 'center', gap: 4, padding: '6px 12px', borderRadius: 999, background: accent.soft, color: accent.ink, fontFamily: FONT.bold, fontSize: 15 }}
          >
            <span aria-hidden="true">★</span>
            <span aria-hidden="true">{thousands(shownTotal)}</span>
            {gain && <RisingGain key={index} points={gain.points} />}
          </div>
        </div>

        <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', marginTop: 14, minHeight: 24, fontFamily: FONT.semiBold, fontSize: 14, color: theme.textSecondary }}>
          <span>{`${String(index + 1)} / ${String(questions.length)}`}</span>
          {streak !== null && (
            <span ref={badge} data-testid="streak" style={{ padding: '3px 10px', borderRadius: 999, background: '#FFEDD5', color: '#C2410C', fontFamily: FONT.bold }}>
              {streak}
            </span>
          )}
          <span data-testid="seconds-left" style={{ color: clock, fontFamily: FONT.bold, minWidth: 32, textAlign: 'right' }}>
            {answered ? '' : `${String(secondsLeft)}s`}
          </span>
        </div>
        <div style={{ height: 6, borderRadius: 3, background: track, marginTop: 8, overflow: 'hidden' }}>
          <div ref={timeBar} style={{ height: '100%', width: answered ? undefined : '100%', background: clock, borderRadius: 3 }} />
        </div>

        <div ref={clue} style={{ display: 'flex', justifyContent: 'center', marginTop: 20 }}>
          <CluePicture question={question} base={base} accent={accent} />
        </div>

        <p style={{ margin: '18px 0 12px', textAlign: 'center', fontFamily: FONT.semiBold, fontSize: 17, color: theme.text }}>{question.prompt}</p>

        <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 10 }}>
          {question.options.map((name, at) => {
            const isAnswer = at === question.answer;
            const chosen = answer === at;
            const state = !answered ? 'idle' : isAnswer ? 'right' : chosen ? 'wrong' : 'faded';
            return (
              <button
                key={`${question.id}-${name}`}
                ref={(element) => {
                  tiles.current[at] = element;
                }}
                type="button"
                aria-label={name}
                data-state={state}
                disabled={answered}
                onClick={() => {
                  answerWith(at);
                }}
                style={optionTile(state, theme.card, theme.border, theme.text)}
              >
                {state === 'right' && <Icon name="checkmark" size={18} color="#FFFFFF" />}
                {state === 'wrong' && <Icon name="close" size={18} color="#FFFFFF" />}
                <span style={{ ...clampLines(2), fontSize: name.length > 22 ? '80%' : undefined }}>{name}</span>
              </button>
            );
          })}
        </div>

        {answered && (
          <RevealPanel
            game={game}
            question={question}
            verdict={verdictText(answer, question.options[question.answer] ?? question.item.name, gain)}
            verdictColor={verdictColor}
            timedOut={answer === 'timeout'}
          />
        )}

        {answered && (
          <button type="button" onClick={finishOrStep} style={nextButton(accent.strong)}>
            {last ? 'See my score' : 'Next'}
          </button>
        )}
      </div>

      <ConfettiBurst fire={fire} origin={{ x: '50%', y: '28%' }} count={22} />
      {banner && (
        <div key={banner.key} data-testid="milestone" style={{ position: 'fixed', left: 0, right: 0, top: '38%', display: 'flex', justifyContent: 'center', pointerEvents: 'none' }}>
          <MilestoneBanner text={banner.text} />
        </div>
      )}
    </div>
  );
}

function MilestoneBanner({ text }: { text: string }) {
  const pill = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!canAnimate(pill.current)) return;
    pill.current.animate(
      [
        { transform: 'scale(0.6)', opacity: 0 },
        { transform: 'scale(1.05)', opacity: 1, offset: 0.2 },
        { transform: 'scale(1)', opacity: 1, offset: 0.75 },
        { transform: 'scale(1)', opacity: 0 },
      ],
      { duration: BANNER_HOLD_MS + BANNER_FADE_MS + 200, fill: 'forwards' },
    );
  }, []);
  return (
    <div ref={pill} role="status" style={{ padding: '10px 20px', borderRadius: 999, background: '#EA580C', color: '#FFFFFF', fontFamily: FONT.bold, fontSize: 18 }}>
      {`🔥 ${text}`}
    </div>
  );
}

/** "+140" in green, rising from below the pill to above it and fading in and out. */
function RisingGain({ points }: { points: number }) {
  const element = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    if (!canAnimate(element.current)) return;
    element.current.animate(
      [
        { transform: 'translateY(26px)', opacity: 0 },
        { transform: 'translateY(10px)', opacity: 1, offset: 0.2 },
        { transform: 'translateY(-8px)', opacity: 1, offset: 0.8 },
        { transform: 'translateY(-18px)', opacity: 0 },
      ],
      { duration: 900, easing: 'cubic-bezier(0.33, 1, 0.68, 1)', fill: 'forwards' },
    );
  }, []);
  return (
    <span ref={element} aria-hidden="true" style={{ position: 'absolute', right: 8, top: -18, color: RIGHT, fontFamily: FONT.bold, fontSize: 14, pointerEvents: 'none' }}>
      {`+${String(points)}`}
    </span>
  );
}

function CluePicture({ question, base, accent }: { question: GuessQuestion; base: number; accent: GuessAccent }) {
  if (question.clue === 'car') {
    return (
      <div role="img" aria-label="A car" style={{ width: base, height: (base * 2) / 3, borderRadius: 16, overflow: 'hidden', background: '#0F172A' }}>
        {question.item.image && <img src={question.item.image.uri} alt="" style={{ width: '100%', height: '100%', objectFit: 'cover', display: 'block' }} />}
      </div>
    );
  }
  const country = question.item;
  if (question.clue === 'shape' && country.shape) {
    const side = 0.58 * base;
    return (
      <div style={{ padding: 16, borderRadius: 20, background: accent.soft }}>
        <div
          role="img"
          aria-label="The outline of a country"
          style={{
            width: side,
            height: side,
            background: accent.strong,
            maskImage: `url("${country.shape.uri}")`,
            WebkitMaskImage: `url("${country.shape.uri}")`,
            maskSize: 'contain',
            WebkitMaskSize: 'contain',
            maskRepeat: 'no-repeat',
            WebkitMaskRepeat: 'no-repeat',
            maskPosition: 'center',
            WebkitMaskPosition: 'center',
          }}
        />
      </div>
    );
  }
  if (question.clue === 'capital') {
    return (
      <div style={{ width: base, boxSizing: 'border-box', padding: '24px 16px', borderRadius: 20, background: accent.soft, textAlign: 'center' }}>
        <Icon name="business" size={36} color={accent.strong} />
        <div style={{ fontFamily: FONT.bold, fontSize: capitalSize(country.capital, base), color: accent.strong, whiteSpace: 'nowrap', overflow: 'hidden' }}>{country.capital}</div>
        <div style={{ fontFamily: FONT.medium, fontSize: 15, color: accent.ink, marginTop: 4 }}>is the capital city of…</div>
      </div>
    );
  }
  return (
    <div role="img" aria-label="A flag" style={{ width: 0.72 * base, height: 0.54 * base, borderRadius: 10, overflow: 'hidden', boxShadow: '0 2px 10px rgba(15, 23, 42, 0.2)' }}>
      <img src={country.flag.uri} alt="" style={{ width: '100%', height: '100%', objectFit: 'cover', display: 'block' }} />
    </div>
  );
}

/** A font size that keeps the capital's name on one line of the box: about 0.6 em a letter. */
function capitalSize(name: string, base: number): number {
  return Math.max(14, Math.min(28, Math.floor((base - 32) / (0.6 * Math.max(1, name.length)))));
}

interface RevealPanelProps {
  game: GuessGameKey;
  question: GuessQuestion;
  verdict: string;
  verdictColor: string;
  timedOut: boolean;
}

function RevealPanel({ game, question, verdict, verdictColor, timedOut }: RevealPanelProps) {
  const { theme } = useTheme();
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!canAnimate(panel.current)) return;
    panel.current.animate(
      [
        { transform: 'translateY(24px)', opacity: 0 },
        { transform: 'translateY(0)', opacity: 1 },
      ],
      { duration: 260, easing: 'ease-out' },
    );
  }, []);
  const right = verdictColor === RIGHT;
  return (
    <div style={{ marginTop: 16 }}>
      <div ref={panel} data-testid="reveal" style={{ padding: 14, borderRadius: 16, border: `2px solid ${verdictColor}`, background: theme.card }}>
        <div style={{ display: 'flex', alignItems: 'center', gap: 8, color: verdictColor, fontFamily: FONT.bold, fontSize: 16 }}>
          <Icon name={right ? 'checkmark-circle' : timedOut ? 'time' : 'close-circle'} size={22} color={verdictColor} />
          <span>{verdict}</span>
        </div>
        {game === 'car' && question.clue === 'car' ? <CarDetails question={question} /> : question.clue !== 'car' ? <CountryDetails question={question} /> : null}
      </div>
    </div>
  );
}

function CountryDetails({ question }: { question: CountryQuestion }) {
  const { theme } = useTheme();
  const country = question.item;
  const line: CSSProperties = { margin: '2px 0 0', fontFamily: FONT.regular, fontSize: 14, color: theme.textSecondary };
  return (
    <div style={{ display: 'flex', gap: 12, marginTop: 12, alignItems: 'flex-start' }}>
      <img src={country.flag.uri} alt="" width={48} height={36} style={{ borderRadius: 4, objectFit: 'cover', flexShrink: 0 }} />
      <div>
        <p style={{ margin: 0, fontFamily: FONT.bold, fontSize: 16, color: theme.text }}>{country.name}</p>
        <p style={line}>{`Capital: ${country.capital} · ${country.subregion}`}</p>
        {country.currency && <p style={line}>{`Money: ${country.currency}`}</p>}
        {country.official && country.official !== country.name && <p style={line}>{`Officially: ${country.official}`}</p>}
      </div>
    </div>
  );
}

function CarDetails({ question }: { question: CarQuestion }) {
  const { theme } = useTheme();
  const car = question.item;
  const line: CSSProperties = { margin: '2px 0 0', fontFamily: FONT.regular, fontSize: 14, color: theme.textSecondary };
  return (
    <div style={{ marginTop: 12 }}>
      <p style={{ margin: 0, fontFamily: FONT.bold, fontSize: 16, color: theme.text }}>{car.name}</p>
      <p style={line}>{`${car.make} · ${car.country} · since ${String(car.since)}`}</p>
      <p style={{ ...line, color: theme.text }}>{car.fact}</p>
      {car.credit && <PhotoLink credit={car.credit} />}
    </div>
  );
}

function PhotoLink({ credit }: { credit: PhotoCredit }) {
  const { theme } = useTheme();
  return (
    <button
      type="button"
      onClick={() => {
        void openLink(credit.source, 'web');
      }}
      style={{ ...linkButton, color: theme.textSecondary }}
    >
      {`Photo: ${credit.author} · ${credit.license}`}
    </button>
  );
}

const linkButton: CSSProperties = {
  display: 'block',
  marginTop: 8,
  padding: 0,
  border: 'none',
  background: 'none',
  fontFamily: FONT.medium,
  fontSize: 13,
  textDecoration: 'underline',
  whiteSpace: 'nowrap',
  overflow: 'hidden',
  textOverflow: 'ellipsis',
  maxWidth: '100%',
  cursor: 'pointer',
};

function iconButton(color: string): CSSProperties {
  return { display: 'flex', padding: 6, border: 'none', background: 'none', color, cursor: 'pointer', borderRadius: 999 };
}

function optionTile(state: 'idle' | 'right' | 'wrong' | 'faded', card: string, border: string, text: string): CSSProperties {
  const filled = state === 'right' ? RIGHT : state === 'wrong' ? WRONG : null;
  return {
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    gap: 6,
    minHeight: 60,
    padding: '10px 12px',
    borderRadius: 14,
    border: `1.5px solid ${filled ?? border}`,
    background: filled ?? card,
    color: filled ? '#FFFFFF' : text,
    opacity: state === 'faded' ? 0.4 : 1,
    fontFamily: FONT.semiBold,
    fontSize: 15,
    textAlign: 'center',
    cursor: state === 'idle' ? 'pointer' : 'default',
  };
}

function nextButton(color: string): CSSProperties {
  return {
    display: 'block',
    width: '100%',
    marginTop: 16,
    padding: '14px 16px',
    border: 'none',
    borderRadius: 14,
    background: color,
    color: '#FFFFFF',
    fontFamily: FONT.bold,
    fontSize: 16,
    cursor: 'pointer',
  };
}
