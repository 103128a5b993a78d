import { type CSSProperties, type PointerEvent as ReactPointerEvent, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { apiClient } from '../../shell/session/apiClient';
import { offlineStore } from '../../shell/storage/offlineStore';
import { signedInAccount } from '../../shell/storage/owned';
import { trackActivity } from '../../shell/storage/activityTracker';
import { FONT, statusColours } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { showToast } from '../../shell/toast';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { ConfettiBurst } from '../../shell/widgets/ConfettiBurst';
import { Icon } from '../../shell/widgets/Icon';
import { QuestionText } from '../../shell/widgets/QuestionText';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { LoadFailed } from '../LoadFailed';
import { useActiveSeconds } from '../reader/useActiveSeconds';
import {
  type DeckSources,
  type Flashcard,
  type MasteredMarks,
  PROGRESS_FILE,
  type Random,
  type Rating,
  type Run,
  cardId,
  cardSize,
  countsOf,
  deckIds,
  dragTakesOver,
  dragTilt,
  endLine,
  headerSubtitle,
  keyAction,
  loadDeck,
  rateRun,
  saveQuietly,
  stampOpacity,
  startRun,
  swipeRating,
} from './flashcardRules';
import { haptic } from '../../shell/haptics';

const { regular: REGULAR, medium: MEDIUM, semiBold: SEMIBOLD, bold: BOLD } = FONT;
// The green of a known card as a fill under white text.
const KNOWN_FILL = '#15803D';
const FLY_MS = 260;
const SPRING = 'cubic-bezier(0.34, 1.56, 0.64, 1)';
const FLIP_MS = 520;
/** When the flip's spring is half-way and the card stands edge-on: 12.9% of its time. */
const EDGE_ON_MS = 67;

const defaultSources: DeckSources = {
  fetchDeck: async () => (await apiClient.get('/flashcards/app', undefined, { timeoutMs: 12000 })).data,
  readJSON: (name) => offlineStore.readJSON(name),
  writeJSON: (name, value) => offlineStore.writeJSON(name, value),
  marksFile: async () => offlineStore.ownedName(PROGRESS_FILE, await signedInAccount()),
};

function useWindowSize() {
  const [size, setSize] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useEffect(() => {
    const resize = () => {
      setSize({ width: window.innerWidth, height: window.innerHeight });
    };
    window.addEventListener('resize', resize);
    return () => {
      window.removeEventListener('resize', resize);
    };
  }, []);
  return size;
}

export interface FlashCardScreenProps extends ScreenProps<'FlashCard'> {
  /** Where the deck and the saved files come from; tests replace them. */
  sources?: DeckSources;
  random?: Random;
}

interface Drag {
  x: number;
  y: number;
  dx: number;
  dy: number;
  active: boolean;
  pointer: number;
}

/** The flashcard deck: flip a card, then rate it by button, swipe or arrow key. */
export function FlashCardScreen({ navigation, sources = defaultSources, random = Math.random }: FlashCardScreenProps) {
  const { theme } = useTheme();
  const { success: KNOWN, caution: AGAIN } = statusColours(theme);
  const window_ = useWindowSize();
  const [deck, setDeck] = useState<Flashcard[] | null>(null);
  const [mastered, setMastered] = useState<MasteredMarks>({});
  // The marks are the student's who opened the deck: new ones go to the file they came from.
  const [marksFile, setMarksFile] = useState<string | null>(null);
  const [run, setRun] = useState<Run>({ queue: [], knewFirstTime: 0, again: new Set(), total: 0 });
  const [offline, setOffline] = useState(false);
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const [flipped, setFlipped] = useState(false);
  const [entering, setEntering] = useState(false);
  const [flying, setFlying] = useState<Rating | null>(null);
  const [offset, setOffset] = useState({ dx: 0, dy: 0, dragging: false });
  const [confetti, setConfetti] = useState(0);
  const rated = useRef(0);
  const flyTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const drag = useRef<Drag | null>(null);
  const suppressClick = useRef(false);
  const activeSeconds = useActiveSeconds();
  const run_ = useLatestRequest();
  const state = useRef({ deck, mastered, marksFile, run, flipped, flying, random, sources });
  // Before the browser paints: a press on what was just drawn must see the state it was drawn from.
  useLayoutEffect(() => {
    state.current = { deck, mastered, marksFile, run, flipped, flying, random, sources };
  });

  const present = useCallback(() => {
    setFlipped(false);
    setFlying(null);
    setOffset({ dx: 0, dy: 0, dragging: false });
    setEntering(true);
  }, []);

  useEffect(() => {
    if (!entering) return;
    const frame = requestAnimationFrame(() => {
      setEntering(false);
    });
    return () => {
      cancelAnimationFrame(frame);
    };
  }, [entering]);

  const startOver = useCallback(
    (cards: readonly Flashcard[], marks: MasteredMarks, only?: readonly string[]) => {
      setRun(startRun(cards, marks, state.current.random, only));
      present();
    },
    [present],
  );

  useEffect(() => {
    void run_(
      () => loadDeck(state.current.sources),
      (loaded) => {
        if (loaded.failed) {
          showToast({ type: 'error', text1: 'Flashcards did not load', text2: 'Connect once and they will be saved for offline use.' });
        }
        setDeck(loaded.deck);
        setFailed(loaded.failed);
        setOffline(loaded.offline);
        setMastered(loaded.mastered);
        setMarksFile(loaded.marksFile);
        startOver(loaded.deck, loaded.mastered);
      },
    );
  }, [run_, startOver, attempt]);

  useEffect(
    () => () => {
      clearTimeout(flyTimer.current);
      void trackActivity({ kind: 'flashcards', itemId: 'deck', title: 'Flashcards', seconds: activeSeconds(), count: rated.current });
    },
    [activeSeconds],
  );

  const rate = useCallback(
    (rating: Rating) => {
      const { run: current, flying: busy } = state.current;
      const id = current.queue[0];
      // One rating at a time: a second one while a card flies off only springs the card back.
      if (busy || id === undefined) {
        setOffset((was) => (was.dragging ? was : { dx: 0, dy: 0, dragging: false }));
        return;
      }
      haptic(rating === 'knew' ? 'success' : 'error');
      rated.current += 1;
      setFlying(rating);
      state.current.flying = rating;
      flyTimer.current = setTimeout(() => {
        const { run: now, mastered: marks, marksFile: file, deck: cards, sources: files } = state.current;
        const next = rateRun(now, rating);
        setRun(next);
        if (rating === 'knew') {
          const marked = { ...marks, [id]: true as const };
          setMastered(marked);
          if (file !== null) saveQuietly(files, file, marked);
        }
        if (next.queue.length === 0 && cards && cards.length > 0) {
          setConfetti((count) => count + 1);
          haptic('success');
        }
        present();
      }, FLY_MS);
    },
    [present],
  );

  const flip = useCallback(() => {
    if (state.current.flying) return;
    haptic('light');
    setFlipped((was) => !was);
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const target = event.target as HTMLElement | null;
      if (target && /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName)) return;
      if (state.current.run.queue.length === 0) return;
      const action = keyAction(event.key, state.current.flipped);
      if (action === null) return;
      // Space and Enter on a focused button already press it.
      if (action === 'flip' && target?.tagName === 'BUTTON') return;
      event.preventDefault();
      if (action === 'flip') flip();
      else rate(action);
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
  }, [flip, rate]);

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    drag.current = { x: event.clientX, y: event.clientY, dx: 0, dy: 0, active: false, pointer: event.pointerId };
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || current.pointer !== event.pointerId) return;
    current.dx = event.clientX - current.x;
    current.dy = event.clientY - current.y;
    if (!current.active && dragTakesOver(current.dx, current.dy)) {
      current.active = true;
      try {
        event.currentTarget.setPointerCapture(event.pointerId);
      } catch {
        // Capture keeps a fast swipe on the card; without it the drag still works.
      }
    }
    if (current.active) setOffset({ dx: current.dx, dy: current.dy / 5, dragging: true });
  };
  const onPointerEnd = () => {
    const current = drag.current;
    drag.current = null;
    if (!current?.active) return;
    suppressClick.current = true;
    const rating = swipeRating(current.dx);
    setOffset({ dx: current.dx, dy: current.dy / 5, dragging: false });
    if (rating && !state.current.flying) rate(rating);
    else setOffset({ dx: 0, dy: 0, dragging: false });
  };
  const onCardClick = () => {
    if (suppressClick.current) {
      suppressClick.current = false;
      return;
    }
    flip();
  };

  const back = () => {
    navigation.goBack();
  };
  const page: CSSProperties = { flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background, position: 'relative', overflow: 'hidden' };
  const centred: CSSProperties = { flex: 1, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: 12, padding: 24, textAlign: 'center' };

  if (deck === null) {
    return (
      <div style={page}>
        <ScreenHeader title="Flashcards" showBack onBack={back} />
        <div style={centred}>
          <Spinner label="Loading the flashcards" color={theme.primary} size={40} />
          <p style={{ margin: 0, fontFamily: MEDIUM, fontSize: 15, color: theme.textSecondary }}>Shuffling your deck…</p>
        </div>
      </div>
    );
  }

  // Cards without an id cannot be shown or rated, so such a deck is as good as empty.
  if (deckIds(deck).length === 0) {
    return (
      <div style={page}>
        <ScreenHeader title="Flashcards" showBack onBack={back} />
        {failed ? (
          <LoadFailed
            title="Flashcards did not load"
            onRetry={() => {
              setDeck(null);
              setAttempt((count) => count + 1);
            }}
          />
        ) : (
          <div style={centred}>
            <Icon name="albums-outline" size={56} color={theme.textSecondary} />
            <p style={{ margin: 0, fontFamily: SEMIBOLD, fontSize: 18, color: theme.text }}>No flashcards yet</p>
            <p style={{ margin: 0, fontFamily: REGULAR, fontSize: 14, color: theme.textSecondary }}>New cards appear here as they are added.</p>
          </div>
        )}
      </div>
    );
  }

  const counts = countsOf(run, deck, mastered);
  const currentId = run.queue[0];
  const card = currentId === undefined ? undefined : deck.find((item) => cardId(item) === currentId);
  const size = cardSize(window_.width, window_.height);
  const button = (background: string, color: string, border?: string): CSSProperties => ({
    flex: 1,
    padding: '14px 18px',
    borderRadius: 14,
    border: border ? `1.5px solid ${border}` : 'none',
    background,
    color,
    fontFamily: SEMIBOLD,
    fontSize: 16,
    cursor: 'pointer',
  });
  const bar = (value: number, colour: string, label: string) => (
    <div style={{ height: 8, borderRadius: 4, background: theme.border, overflow: 'hidden' }} role="progressbar" aria-label={label} aria-valuenow={value} aria-valuemin={0} aria-valuemax={100}>
      <div style={{ width: `${String(value)}%`, height: '100%', background: colour, transition: 'width 300ms ease' }} />
    </div>
  );

  if (currentId === undefined) {
    const learning = counts.learning;
    return (
      <div style={page}>
        <ScreenHeader title="Flashcards" subtitle={headerSubtitle(offline, counts)} showBack onBack={back} />
        <div style={{ ...centred, justifyContent: 'flex-start', paddingTop: 40, overflowY: 'auto' }}>
          <Icon name="trophy" size={64} color="#F59E0B" />
          <h2 style={{ margin: 0, fontFamily: BOLD, fontSize: 26, color: theme.text }}>Deck done!</h2>
          <p style={{ margin: 0, maxWidth: 420, fontFamily: REGULAR, fontSize: 15, color: theme.textSecondary }}>{endLine(run.knewFirstTime, run.total, learning)}</p>
          <div style={{ width: '100%', maxWidth: 360, padding: 18, borderRadius: 16, background: theme.card, border: `1px solid ${theme.border}`, boxSizing: 'border-box', display: 'flex', flexDirection: 'column', gap: 8 }}>
            <span style={{ fontFamily: SEMIBOLD, fontSize: 12, letterSpacing: 1, color: theme.textSecondary }}>MASTERED</span>
            <span style={{ fontFamily: BOLD, fontSize: 28, color: theme.text }}>
              {counts.mastered} <span style={{ fontFamily: MEDIUM, fontSize: 16, color: theme.textSecondary }}>{`of ${String(counts.deckSize)}`}</span>
            </span>
            {bar(counts.masteredPercent, KNOWN, 'Mastered')}
          </div>
          <div style={{ width: '100%', maxWidth: 360, display: 'flex', flexDirection: 'column', gap: 10 }}>
            {learning > 0 && (
              <button type="button" style={button(theme.primaryFill, '#FFFFFF')} onClick={() => { startOver(deck, mastered, [...run.again]); }}>
                {`Go over the ${String(learning)} you found hard`}
              </button>
            )}
            <button
              type="button"
              style={learning > 0 ? button('transparent', theme.primary, theme.primary) : button(theme.primaryFill, '#FFFFFF')}
              onClick={() => { startOver(deck, mastered); }}
            >
              Shuffle and go again
            </button>
          </div>
        </div>
        {/* The burst is placed inside this screen's box, which is narrower than the window on a desktop. */}
        <ConfettiBurst fire={confetti} count={34} spread={200} origin={{ x: '50%', y: '22%' }} />
      </div>
    );
  }

  const stamps = stampOpacity(offset.dx);
  const flyX = flying === 'knew' ? window_.width + 120 : flying === 'again' ? -(window_.width + 120) : 0;
  const moveX = flying ? flyX : offset.dx;
  const moveY = flying ? 30 : offset.dy;
  const tilt = flying ? 0 : dragTilt(offset.dx, window_.width);
  const scale = entering ? 0.92 : 1;
  const transition = offset.dragging ? 'none' : flying ? `transform ${String(FLY_MS)}ms ease-in` : entering ? 'none' : `transform 380ms ${SPRING}`;
  const isMastered = Boolean(mastered[currentId]);

  const face = (side: 'question' | 'answer'): CSSProperties => ({
    position: 'absolute',
    inset: 0,
    display: 'flex',
    flexDirection: 'column',
    borderRadius: 22,
    overflow: 'hidden',
    background: theme.card,
    border: `1px solid ${theme.border}`,
    boxShadow: '0 10px 30px rgba(15, 23, 42, 0.12)',
    backfaceVisibility: 'hidden',
    WebkitBackfaceVisibility: 'hidden',
    transform: side === 'answer' ? 'rotateY(180deg)' : undefined,
    // The side turned away is also hidden outright, changing over as the card stands edge-on: a
    // web view that paints without 3D compositing (no GPU) ignores backface-visibility.
    visibility: (side === 'answer') === flipped ? 'visible' : 'hidden',
    transition: `visibility 0s linear ${String(EDGE_ON_MS)}ms`,
  });
  const renderFace = (side: 'question' | 'answer') => {
    const answer = side === 'answer';
    return (
      <div style={face(side)} aria-hidden={answer !== flipped}>
        <div style={{ height: 8, background: answer ? KNOWN : theme.primary }} />
        <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', padding: '14px 18px 0' }}>
          <span style={{ fontFamily: BOLD, fontSize: 12, letterSpacing: 1.2, color: answer ? KNOWN : theme.primary }}>{answer ? 'ANSWER' : 'QUESTION'}</span>
          {isMastered && (
            <span style={{ display: 'flex', alignItems: 'center', gap: 4, padding: '3px 9px', borderRadius: 10, background: 'rgba(22, 163, 74, 0.12)', color: KNOWN, fontFamily: SEMIBOLD, fontSize: 12 }}>
              <Icon name="star-outline" size={12} color={KNOWN} />
              Mastered
            </span>
          )}
        </div>
        <div style={{ flex: 1, minHeight: 0, overflowY: 'auto', display: 'flex', alignItems: 'safe center', justifyContent: 'center', padding: '12px 22px', textAlign: 'center' }}>
          <QuestionText content={(answer ? card?.answer : card?.question) as string | undefined} fontSize={answer ? 19 : 21} textColor={theme.text} style={{ textAlign: 'center' }} />
        </div>
        <p style={{ margin: 0, padding: '0 18px 16px', fontFamily: MEDIUM, fontSize: 13, color: theme.textSecondary, textAlign: 'center' }}>
          {answer ? 'Did you know it?' : 'Tap to see the answer'}
        </p>
      </div>
    );
  };
  const stamp = (colour: string, opacity: number, side: 'left' | 'right'): CSSProperties => ({
    position: 'absolute',
    top: 26,
    [side]: 22,
    padding: '4px 10px',
    border: `3px solid ${colour}`,
    borderRadius: 8,
    color: colour,
    fontFamily: BOLD,
    fontSize: 22,
    letterSpacing: 1,
    opacity,
    transform: `rotate(${side === 'left' ? '-14' : '14'}deg)`,
    pointerEvents: 'none',
    zIndex: 2,
  });

  return (
    <div style={page}>
      <ScreenHeader title="Flashcards" subtitle={headerSubtitle(offline, counts)} showBack onBack={back} />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto', display: 'flex', flexDirection: 'column', alignItems: 'center', padding: '16px 20px 24px', gap: 18 }}>
        <div style={{ width: '100%', maxWidth: 560, display: 'flex', flexDirection: 'column', gap: 8 }}>
          {bar(counts.progress, theme.primary, 'Cards done')}
          <div style={{ display: 'flex', justifyContent: 'space-between', fontFamily: MEDIUM, fontSize: 13 }}>
            <span style={{ color: theme.textSecondary }}>{`${String(counts.toGo)} to go`}</span>
            <span style={{ color: KNOWN }}>{`✓ ${String(counts.known)} known`}</span>
            <span style={{ color: AGAIN }}>{`↺ ${String(counts.learning)} learning`}</span>
          </div>
        </div>
        <div style={{ position: 'relative', width: size.width, height: size.height, flexShrink: 0 }}>
          {run.queue.length > 1 && (
            <div style={{ position: 'absolute', inset: 0, borderRadius: 22, background: theme.card, border: `1px solid ${theme.border}`, transform: 'translateY(10px) scale(0.95)', opacity: 0.7 }} />
          )}
          <div
            role="button"
            tabIndex={0}
            aria-label={flipped ? 'Show the question' : 'Show the answer'}
            onClick={onCardClick}
            onPointerDown={onPointerDown}
            onPointerMove={onPointerMove}
            onPointerUp={onPointerEnd}
            onPointerCancel={onPointerEnd}
            style={{
              position: 'absolute',
              inset: 0,
              cursor: 'grab',
              touchAction: 'pan-y',
              userSelect: 'none',
              transform: `translate(${String(moveX)}px, ${String(moveY)}px) rotate(${String(tilt)}deg) scale(${String(scale)})`,
              transition,
            }}
          >
            <span data-stamp="knew" style={stamp(KNOWN, stamps.knew, 'left')}>KNEW IT</span>
            <span data-stamp="again" style={stamp(AGAIN, stamps.again, 'right')}>AGAIN</span>
            <div style={{ position: 'absolute', inset: 0, perspective: 1200 }}>
              <div
                style={{
                  position: 'absolute',
                  inset: 0,
                  transformStyle: 'preserve-3d',
                  transform: `rotateY(${flipped ? '180' : '0'}deg)`,
                  transition: `transform ${String(FLIP_MS)}ms ${SPRING}`,
                }}
              >
                {renderFace('question')}
                {renderFace('answer')}
              </div>
            </div>
          </div>
        </div>
        <div style={{ width: '100%', maxWidth: size.width, display: 'flex', gap: 12 }}>
          {flipped ? (
            <>
              <button type="button" style={button('transparent', AGAIN, AGAIN)} onClick={() => { rate('again'); }}>
                Still learning
              </button>
              <button type="button" style={button(KNOWN_FILL, '#FFFFFF')} onClick={() => { rate('knew'); }}>
                I knew it
              </button>
            </>
          ) : (
            <button type="button" style={button(theme.primaryFill, '#FFFFFF')} onClick={flip}>
              Show answer
            </button>
          )}
        </div>
        <p style={{ margin: 0, fontFamily: REGULAR, fontSize: 13, color: theme.textSecondary, textAlign: 'center' }}>Swipe right if you knew it, left to see it again</p>
      </div>
    </div>
  );
}
