// The games menu's rules: which subject is chosen, and the stat lines of its cards.
import { type Id, sameId } from '../shell/ids';
import type { Subject } from '../shell/subjects';
import { plural, thousands } from '../shell/words';
import { GAME_TYPES, type GameStats } from './gameTypes';
import type { RevisionGameType } from './revision/revisionRules';

export const SUBJECT_KEY = 'games.subjectId';

/** The stored subject id, read back as a number; anything else is nothing stored. */
export function storedSubjectId(text: string | null): number | undefined {
  if (text === null || text.trim() === '') return undefined;
  const id = Number(text);
  return Number.isFinite(id) ? id : undefined;
}

/**
 * The subject to select: the current choice (at first the route's) when there is one, else the
 * stored one; whichever it is, a subject of the list with that id, else the list's first.
 */
export function chosenSubject(subjects: readonly Subject[], current: Id | undefined, stored: number | undefined): Subject | undefined {
  const wanted = current ?? stored;
  return (wanted === undefined ? undefined : subjects.find((subject) => sameId(subject.id, wanted))) ?? subjects[0];
}

/** A revision card's stat: a blank before the statistics, "Not played yet", or the best. */
export function revisionStat(stats: GameStats | null, type: RevisionGameType): string {
  if (!stats) return ' ';
  const { played, bestScore } = stats[type];
  if (played === 0 && bestScore === 0) return 'Not played yet';
  return `Best ${String(bestScore)}${type === GAME_TYPES.BEAT_THE_CLOCK ? ' right' : ' in a row'}`;
}

/** Brain Ladder's stat: its wins, when there are any. */
export function ladderStat(stats: GameStats | null): string | null {
  const wins = stats?.[GAME_TYPES.MILLIONAIRE].wins ?? 0;
  return wins > 0 ? plural(wins, 'win') : null;
}

/** A guess card's stat: the best with a trophy, else the game's count line. */
export function guessStat(stats: GameStats | null, type: typeof GAME_TYPES.COUNTRY | typeof GAME_TYPES.CAR, countLine: string): string {
  const best = stats?.[type].bestScore ?? 0;
  return best > 0 ? `\u{1F3C6} ${thousands(best)}` : countLine;
}

/** What a guess card says when this app has no pictures for its game: what is missing, and what to play instead. */
export const PICTURES_MISSING = { line: "Car pictures aren't included in this app.", hint: 'Try Guess the Country instead.' } as const;

/**
 * A guess card's two lines: its card line and stat line, or for a game without its pictures what
 * is missing and what to play instead (never a count of pictures it cannot show).
 */
export function guessCardLines(available: boolean, line: string, stat: string): { line: string; stat: string } {
  return available ? { line, stat } : { line: PICTURES_MISSING.line, stat: PICTURES_MISSING.hint };
}

export const onlineText = (online: number) => (online === 1 ? '1 student online' : `${String(online)} students online`);

/** A revision card's accessibility label: the title, the selected subject when there is one, the body. */
export function revisionCardLabel(title: string, subjectName: string | undefined, body: string): string {
  return `${title}${subjectName ? `, ${subjectName}` : ''}. ${body}`;
}

export type LadderAvailability = 'probing' | 'available' | 'unavailable';

/** What the Brain Ladder probe's answer means: a failure still lets the game show its own error. */
export function ladderAvailability(probe: { ok: true; count: number } | { ok: false }): LadderAvailability {
  return !probe.ok || probe.count > 0 ? 'available' : 'unavailable';
}
