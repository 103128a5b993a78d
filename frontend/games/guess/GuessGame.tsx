import { type CSSProperties, type ReactNode, useEffect, useState } from 'react';
import { type BusyToken, setBusy } from '../../shell/session/presence';
import { signedInStore } from '../../shell/storage/owned';
import type { ItemStore } from '../../shell/storage/storage';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { thousands } from '../../shell/words';
import { SETUP_FAN_FLAGS } from '../data/countries';
import { sourcesLine } from '../data/pictureSources';
import { gameService } from '../gameService';
import type { GameResult } from '../gameTypes';
import {
  accentGradient,
  type CarSettings,
  type CountrySettings,
  DEFAULT_SETTINGS,
  GUESS_GAMES,
  type GuessGameKey,
  LEVEL_CHOICES,
  nextBestToBeat,
  resultRecord,
  settingsKey,
  storedSettings,
} from './guessGames';
import { GuessResults } from './GuessResults';
import { GuessRound } from './GuessRound';
import { buildCarRound, buildCountryRound, CAR_GROUPS, type CarRecord, CARS, COUNTRY_CLUES, COUNTRY_REGIONS, type GuessQuestion, type GuessResult } from './guessRules';
import { PhotoCredits } from './PhotoCredits';
import { SourceCredits } from './SourceCredits';
import { clampLines } from '../../shell/theme/clampLines';

export interface GuessGameProps {
  game: GuessGameKey;
  /** The game's best score so far. */
  best?: number;
  onNewBest?: (score: number) => void;
  onExit: () => void;
  /** The signed-in student's own values: the settings chosen last are theirs. */
  store?: Pick<ItemStore, 'getItem' | 'setItem'>;
  record?: (result: GameResult) => Promise<boolean>;
  markBusy?: (token: BusyToken, on: boolean) => void;
  random?: () => number;
  cars?: readonly CarRecord[];
  now?: () => number;
}

type Phase = 'setup' | 'playing' | 'done';

const SETUP_CAR = 'lamborghini-aventador';
const RULES = ['10 questions, 15 seconds each', '100 points a right answer, up to +50 for speed', '3 in a row: points ×1.5. 5 in a row: ×2'];

/** A guess game: its set-up, the round and the results, keeping the best to beat and recording each round. */
export function GuessGame({
  game,
  best = 0,
  onNewBest,
  onExit,
  store = signedInStore,
  record = (result) => gameService.recordResult(result),
  markBusy = setBusy,
  random = Math.random,
  cars = CARS,
  now = Date.now,
}: GuessGameProps) {
  const { theme } = useTheme();
  const info = GUESS_GAMES[game];
  const [countrySettings, setCountrySettings] = useState<CountrySettings>(DEFAULT_SETTINGS.country);
  const [carSettings, setCarSettings] = useState<CarSettings>(DEFAULT_SETTINGS.car);
  const [phase, setPhase] = useState<Phase>('setup');
  const [round, setRound] = useState<{ questions: GuessQuestion[]; key: number }>({ questions: [], key: 0 });
  const [lastResult, setLastResult] = useState<GuessResult | null>(null);
  const [bestToBeat, setBestToBeat] = useState(0);
  const [creditsOpen, setCreditsOpen] = useState(false);
  const [emptyRound, setEmptyRound] = useState(false);
  const run = useLatestRequest();

  useEffect(() => {
    void run(
      () => store.getItem(settingsKey(game)),
      (text) => {
        if (game === 'country') setCountrySettings((current) => ({ ...current, ...storedSettings('country', text) }));
        else setCarSettings((current) => ({ ...current, ...storedSettings('car', text) }));
      },
      () => undefined,
    );
  }, [run, store, game]);

  useEffect(() => {
    if (phase !== 'playing') return;
    markBusy('guess', true);
    return () => {
      markBusy('guess', false);
    };
  }, [phase, markBusy]);

  const save = (settings: CountrySettings | CarSettings) => {
    store.setItem(settingsKey(game), JSON.stringify(settings)).catch(() => undefined);
  };
  const chooseCountry = (change: Partial<CountrySettings>) => {
    const next = { ...countrySettings, ...change };
    setCountrySettings(next);
    save(next);
  };
  const chooseCar = (change: Partial<CarSettings>) => {
    const next = { ...carSettings, ...change };
    setCarSettings(next);
    save(next);
  };

  const play = () => {
    const { questions } = game === 'country' ? buildCountryRound(countrySettings, random) : buildCarRound(carSettings, random, cars);
    // Only a setting the set-up never offers leaves a round empty; the set-up stays.
    setEmptyRound(questions.length === 0);
    if (questions.length === 0) return;
    setBestToBeat((soFar) => nextBestToBeat(best, lastResult?.score ?? null, soFar));
    setLastResult(null);
    setRound((previous) => ({ questions, key: previous.key + 1 }));
    setPhase('playing');
  };

  const finish = (result: GuessResult) => {
    setLastResult(result);
    setPhase('done');
    if (result.score > bestToBeat) onNewBest?.(result.score);
    void record(resultRecord(game, result));
  };

  if (phase === 'playing') {
    return (
      <GuessRound
        key={round.key}
        game={game}
        questions={round.questions}
        accent={info.accent}
        onFinish={finish}
        onQuit={() => {
          setPhase('setup');
        }}
        now={now}
      />
    );
  }

  if (phase === 'done' && lastResult) {
    return (
      <GuessResults
        game={game}
        title={info.title}
        result={lastResult}
        previousBest={bestToBeat}
        accent={info.accent}
        onAgain={play}
        onChangeMode={() => {
          setPhase('setup');
        }}
        onDone={onExit}
      />
    );
  }

  const shownBest = Math.max(best, bestToBeat, lastResult?.score ?? 0);
  const level = game === 'country' ? countrySettings.level : carSettings.level;
  const label: CSSProperties = { margin: '18px 0 8px', fontFamily: FONT.semiBold, fontSize: 14, color: theme.textSecondary };
  const pill: CSSProperties = { display: 'inline-flex', alignItems: 'center', gap: 5, padding: '5px 12px', borderRadius: 999, background: 'rgba(255, 255, 255, 0.22)', fontFamily: FONT.semiBold, fontSize: 13 };

  return (
    <div style={{ height: '100%', display: 'flex', flexDirection: 'column', background: theme.background }}>
      <div style={{ flex: 1, overflowY: 'auto' }}>
        <div style={{ maxWidth: 600, margin: '0 auto', padding: '16px 16px 24px', boxSizing: 'border-box' }}>
          <div style={{ position: 'relative', padding: 18, borderRadius: 24, background: accentGradient(info.accent), color: '#FFFFFF' }}>
            <button type="button" aria-label="Back to games" onClick={onExit} style={{ display: 'flex', padding: 4, border: 'none', background: 'none', cursor: 'pointer' }}>
              <Icon name="arrow-back" size={24} color="#FFFFFF" />
            </button>
            <div style={{ display: 'flex', justifyContent: 'center', margin: '6px 0 10px' }}>{game === 'country' ? <FlagFan /> : <CarPicture cars={cars} />}</div>
            <h1 style={{ margin: 0, fontFamily: FONT.bold, fontSize: 26 }}>{info.title}</h1>
            <p style={{ margin: '6px 0 12px', fontFamily: FONT.regular, fontSize: 15, lineHeight: 1.4, opacity: 0.95 }}>{info.blurb}</p>
            <div style={{ display: 'flex', gap: 8, flexWrap: 'wrap' }}>
              <span style={pill}>{info.count}</span>
              <span style={pill}>
                <Icon name="trophy" size={14} color="#FFFFFF" />
                {shownBest > 0 ? `Best ${thousands(shownBest)}` : 'No best yet'}
              </span>
            </div>
          </div>

          {game === 'country' ? (
            <>
              <p id="guess-clue-label" style={label}>
                Guess from
              </p>
              <div role="radiogroup" aria-labelledby="guess-clue-label" style={chipRow}>
                {COUNTRY_CLUES.map((clue) => (
                  <ChoiceChip
                    key={clue.key}
                    on={countrySettings.clue === clue.key}
                    color={info.accent.strong}
                    onPress={() => {
                      chooseCountry({ clue: clue.key });
                    }}
                  >
                    <Icon name={clue.icon} size={16} color={countrySettings.clue === clue.key ? '#FFFFFF' : theme.text} />
                    {clue.label}
                  </ChoiceChip>
                ))}
              </div>
              <p id="guess-region-label" style={label}>
                Where in the world
              </p>
              <div role="radiogroup" aria-labelledby="guess-region-label" style={chipRow}>
                {COUNTRY_REGIONS.map((region) => (
                  <ChoiceChip
                    key={region}
                    on={countrySettings.region === region}
                    color={info.accent.strong}
                    onPress={() => {
                      chooseCountry({ region });
                    }}
                  >
                    {region === 'World' && <Icon name="earth" size={16} color={countrySettings.region === region ? '#FFFFFF' : theme.text} />}
                    {region}
                  </ChoiceChip>
                ))}
              </div>
            </>
          ) : (
            <>
              <p id="guess-group-label" style={label}>
                Which cars
              </p>
              <div role="radiogroup" aria-labelledby="guess-group-label" style={chipRow}>
                {CAR_GROUPS.map((group) => (
                  <ChoiceChip
                    key={group.key}
                    on={carSettings.group === group.key}
                    color={info.accent.strong}
                    onPress={() => {
                      chooseCar({ group: group.key });
                    }}
                  >
                    <Icon name={group.icon} size={16} color={carSettings.group === group.key ? '#FFFFFF' : theme.text} />
                    {group.label}
                  </ChoiceChip>
                ))}
              </div>
            </>
          )}

          <p id="guess-level-label" style={label}>
            How hard
          </p>
          <div role="radiogroup" aria-labelledby="guess-level-label" style={{ display: 'flex', gap: 8 }}>
            {LEVEL_CHOICES.map((choice) => {
              const on = level === choice.key;
              return (
                <button
                  key={choice.key}
                  type="button"
                  role="radio"
                  aria-checked={on}
                  onClick={() => {
                    if (game === 'country') chooseCountry({ level: choice.key });
                    else chooseCar({ level: choice.key });
                  }}
                  style={{
                    flex: 1,
                    padding: '12px 10px',
                    borderRadius: 16,
                    border: `2px solid ${on ? info.accent.strong : theme.border}`,
                    background: on ? info.accent.soft : theme.card,
                    textAlign: 'left',
                    cursor: 'pointer',
                  }}
                >
                  <span style={{ display: 'block', fontFamily: FONT.bold, fontSize: 15, color: on ? info.accent.ink : theme.text }}>{choice.label}</span>
                  <span data-testid="level-note" style={{ ...clampLines(2), marginTop: 2, fontFamily: FONT.regular, fontSize: 12, color: on ? info.accent.ink : theme.textSecondary }}>
                    {choice.note[game]}
                  </span>
                </button>
              );
            })}
          </div>

          <div style={{ marginTop: 18, padding: 14, borderRadius: 16, background: theme.card, border: `1px solid ${theme.border}` }}>
            {RULES.map((line) => (
              <p key={line} style={{ margin: '2px 0', fontFamily: FONT.regular, fontSize: 14, color: theme.text }}>
                {line}
              </p>
            ))}
          </div>

          {game === 'car' ? (
            <button
              type="button"
              onClick={() => {
                setCreditsOpen(true);
              }}
              style={{ ...creditsLink, marginTop: 14, fontSize: 14, color: theme.primary }}
            >
              Photo credits
            </button>
          ) : (
            <p style={{ marginTop: 14, fontFamily: FONT.regular, fontSize: 12, lineHeight: 1.5, color: theme.textSecondary }}>
              {`${sourcesLine()}. `}
              <button
                type="button"
                onClick={() => {
                  setCreditsOpen(true);
                }}
                style={{ ...creditsLink, color: theme.primary }}
              >
                Credits and licences
              </button>
            </p>
          )}
          {emptyRound && <p style={{ marginTop: 12, fontFamily: FONT.medium, fontSize: 14, color: '#DC2626' }}>No questions for this choice. Pick another.</p>}
        </div>
      </div>

      <div style={{ borderTop: `1px solid ${theme.border}`, background: theme.card }}>
        <div style={{ maxWidth: 600, margin: '0 auto', padding: '12px 16px', boxSizing: 'border-box' }}>
          <button
            type="button"
            onClick={play}
            style={{ display: 'block', width: '100%', padding: '14px 16px', border: 'none', borderRadius: 14, background: info.accent.strong, color: '#FFFFFF', fontFamily: FONT.bold, fontSize: 16, cursor: 'pointer' }}
          >
            Play
          </button>
        </div>
      </div>

      {creditsOpen &&
        (game === 'car' ? (
          <PhotoCredits
            cars={cars}
            onClose={() => {
              setCreditsOpen(false);
            }}
          />
        ) : (
          <SourceCredits
            onClose={() => {
              setCreditsOpen(false);
            }}
          />
        ))}
    </div>
  );
}

function ChoiceChip({ on, color, onPress, children }: { on: boolean; color: string; onPress: () => void; children: ReactNode }) {
  const { theme } = useTheme();
  return (
    <button
      type="button"
      role="radio"
      aria-checked={on}
      onClick={onPress}
      style={{
        display: 'inline-flex',
        alignItems: 'center',
        gap: 6,
        padding: '8px 14px',
        borderRadius: 999,
        border: `1px solid ${on ? color : theme.border}`,
        background: on ? color : theme.card,
        color: on ? '#FFFFFF' : theme.text,
        fontFamily: FONT.medium,
        fontSize: 14,
        whiteSpace: 'nowrap',
        cursor: 'pointer',
      }}
    >
      {children}
    </button>
  );
}

/** Six flags fanned out, the middle two in front. */
function FlagFan() {
  return (
    <div aria-hidden="true" style={{ position: 'relative', width: 6 + 36 * 5 + 64 + 6, height: 18 + 48 + 8 }}>
      {SETUP_FAN_FLAGS.map((flag, at) => (
        <img
          key={flag.uri}
          src={flag.uri}
          alt=""
          width={64}
          height={48}
          style={{
            position: 'absolute',
            left: 6 + 36 * at,
            top: at % 2 === 0 ? 4 : 18,
            transform: `rotate(${String(7 * (at - 2.5))}deg)`,
            zIndex: at === 2 || at === 3 ? 2 : 1,
            border: '2px solid #FFFFFF',
            borderRadius: 6,
            objectFit: 'cover',
            boxShadow: '0 2px 6px rgba(15, 23, 42, 0.25)',
          }}
        />
      ))}
    </div>
  );
}

function CarPicture({ cars }: { cars: readonly CarRecord[] }) {
  const car = cars.find((entry) => entry.id === SETUP_CAR) ?? cars[0];
  const image = car?.image;
  if (!image) return null;
  return <img src={image.uri} alt="" style={{ height: 130, maxWidth: '100%', objectFit: 'contain' }} />;
}

const chipRow: CSSProperties = { display: 'flex', flexWrap: 'wrap', gap: 8 };
const creditsLink: CSSProperties = { padding: 0, border: 'none', background: 'none', fontFamily: FONT.semiBold, fontSize: 12, textDecoration: 'underline', cursor: 'pointer' };
