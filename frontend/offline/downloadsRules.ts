// The rules of the downloads screen: its rows and their states, and the texts it shows.
import { dateText } from '../shell/dates';
import { type Id, idText } from '../shell/ids';
import { displaySubjectName } from '../shell/subjects';
import type { IconName } from '../shell/widgets/Icon';
import type { FlushReport, RefusedEntry } from './offlineQuizRules';
import { formatSize, OFFLINE_PACK_FORMAT_VERSION, type OfflinePackEntry, type PackIndex, sameVersion } from './packRules';
import type { AvailablePack, DownloadProgress } from './packStore';
import { plural } from '../shell/words';

export type RowProgress = DownloadProgress | { stage: 'waiting' };

/** Subject id (as text) to the progress of its waiting or running download. */
export type ProgressMap = Readonly<Record<string, RowProgress>>;

export type RowState = 'busy' | 'update' | 'ready' | 'none';

export interface DownloadRow {
  subjectId: number;
  name: string;
  count: number;
  version: string | number | null;
  entry: OfflinePackEntry | undefined;
  state: RowState;
}

function stateOf(entry: OfflinePackEntry | undefined, offered: AvailablePack | undefined, busy: boolean): RowState {
  if (busy) return 'busy';
  if (!entry) return 'none';
  if (entry.formatVersion !== OFFLINE_PACK_FORMAT_VERSION) return 'update';
  if (offered && !sameVersion(entry.version, offered.version)) return 'update';
  return 'ready';
}

/**
 * One row per subject the backend offers, then one per stored pack it no longer names, so every
 * stored pack can still be removed. Names follow the app's one display rule.
 */
export function downloadRows(available: readonly AvailablePack[], index: PackIndex, progress: ProgressMap): DownloadRow[] {
  const offered = new Map(available.map((pack) => [idText(pack.subjectId), pack]));
  const rows: DownloadRow[] = available.map((pack) => ({ ...pack, name: displaySubjectName(pack.name), entry: undefined, state: 'none' }));
  for (const [subjectId, entry] of Object.entries(index)) {
    if (!offered.has(subjectId)) {
      rows.push({ subjectId: Number(subjectId), name: displaySubjectName(entry.name), count: entry.count, version: entry.version, entry: undefined, state: 'none' });
    }
  }
  return rows.map((row) => {
    const key = idText(row.subjectId);
    const entry = index[key];
    return { ...row, entry, state: stateOf(entry, offered.get(key), Object.hasOwn(progress, key)) };
  });
}

/** Rows that "Download all" would queue. */
export const rowsToDownload = (rows: readonly DownloadRow[]) => rows.filter((row) => row.state === 'none' || row.state === 'update');

export function stageText(progress: RowProgress): string {
  switch (progress.stage) {
    case 'waiting':
      return 'Waiting…';
    case 'questions':
      return 'Downloading questions…';
    case 'equations':
      return progress.done < progress.total ? 'Preparing offline equations…' : 'Offline equations ready';
    case 'pictures': {
      if (progress.total < 1) return 'Saving…';
      const failed = progress.failed ?? 0;
      const text = `Saving diagrams ${String(progress.done)} of ${String(progress.total)}`;
      return failed > 0 ? `${text} · ${String(failed)} not saved` : text;
    }
  }
}

/** Pictures of the stored pack that could not be kept, as the row and the toast say it. */
const notSaved = (entry: OfflinePackEntry) => {
  const count = Number(entry.imagesNotSaved);
  return Number.isInteger(count) && count > 0 ? count : 0;
};

/** The row's one-line note, and whether it is the amber "new questions" note. */
export function rowNote(row: DownloadRow, progress: RowProgress | undefined): { text: string; amber: boolean } {
  if (row.state === 'busy' && progress) return { text: stageText(progress), amber: false };
  if (row.state === 'update' && row.entry) {
    return row.entry.formatVersion !== OFFLINE_PACK_FORMAT_VERSION
      ? { text: 'Update required for offline equations and full question coverage', amber: false }
      : { text: 'New questions available', amber: true };
  }
  if (row.entry) {
    const missing = notSaved(row.entry);
    const text = `Downloaded · ${formatSize(row.entry.bytes)}`;
    return { text: missing > 0 ? `${text} · ${plural(missing, 'diagram', 'diagrams')} not saved` : text, amber: false };
  }
  return { text: 'Not downloaded', amber: false };
}

/** The picture stage's filled share in whole per cent (pictures tried), or null when no bar is shown. */
export function pictureShare(progress: RowProgress | undefined): number | null {
  if (progress?.stage !== 'pictures' || progress.total < 1) return null;
  return Math.round((100 * (progress.done + (progress.failed ?? 0))) / progress.total);
}

/** The toast of a finished download; it says so when some diagrams could not be kept. */
export function readyToast(name: string, entry: OfflinePackEntry | undefined): { type: 'success' | 'info'; text1: string; text2?: string } {
  const missing = entry ? notSaved(entry) : 0;
  if (missing === 0) return { type: 'success', text1: `${name} is ready offline` };
  const verb = missing === 1 ? 'was' : 'were';
  return { type: 'info', text1: `${name} is ready offline`, text2: `${plural(missing, 'diagram', 'diagrams')} ${verb} not saved and will show only online.` };
}

export function storedLine(index: PackIndex): string {
  const entries = Object.values(index);
  if (entries.length === 0) return 'Nothing downloaded yet. Download your subjects on Wi-Fi, then practise anywhere.';
  const bytes = entries.reduce((sum, entry) => sum + (Number.isFinite(entry.bytes) ? entry.bytes : 0), 0);
  return `${plural(entries.length, 'subject', 'subjects')} on this phone · ${formatSize(bytes)}`;
}

export const pendingText = (count: number) => `${plural(count, 'offline quiz', 'offline quizzes')} to save · Save now`;

/** What "Save now" says of its send, in the words of what happened. */
export function savedToast(report: FlushReport): { type: 'success' | 'info' | 'error'; text1: string; text2?: string } {
  if (report.accepted > 0) return { type: 'success', text1: `${plural(report.accepted, 'offline quiz', 'offline quizzes')} saved to your account` };
  if (report.refused > 0) return { type: 'error', text1: 'Not saved to your account', text2: `The server refused ${report.refused === 1 ? 'it' : 'them'}. The reason is shown on this screen.` };
  const notYet = (text2: string) => ({ type: 'info' as const, text1: 'Not saved yet', text2 });
  switch (report.failure) {
    case 'offline':
      return notYet('Connect to the internet and try again.');
    case 'server':
      return notYet('The server could not take them just now. They are sent again by themselves, or press Save now later.');
    case 'signedOut':
      return notYet('Sign in again, and they are sent.');
    case 'device':
      return notYet('This computer could not read them just now. Try again.');
    case null:
      return { type: 'info', text1: 'Nothing left to save', text2: 'Your offline quizzes are already on your account.' };
  }
}

/** What the "Works without data" card lists: only what this build has (its car game needs the car photos). */
export function worksOffline(carGame: boolean): [IconName, string][] {
  return [
    ['school-outline', 'Practice and mock exams, in downloaded subjects'],
    ['albums-outline', 'Flashcards you have opened before'],
    ['earth-outline', carGame ? 'Guess the Country and Guess the Car' : 'Guess the Country'],
    ['calculator-outline', 'The calculator'],
  ];
}

export const emptyListText = (online: boolean) =>
  online ? 'No subjects have questions yet.' : 'Connect to the internet to see subjects you can download.';

export const progressKey = (subjectId: Id) => idText(subjectId);

export function unknownAccountText(count: number): string {
  const one = count === 1;
  return `${plural(count, 'offline quiz', 'offline quizzes')} ${one ? 'was' : 'were'} finished with no account signed in. ${one ? 'It stays' : 'They stay'} on this device and ${one ? 'is' : 'are'} not sent to any account.`;
}

/** "Mock exam · Mathematics, Physics · 5 Jan 2026" for a refused quiz. */
export function refusedTitle(entry: RefusedEntry, index: PackIndex): string {
  const names = (Array.isArray(entry.subjects) ? entry.subjects : []).map((subject) => {
    const key = idText(subject.subjectId);
    return displaySubjectName(entry.names?.[key] ?? index[key]?.name ?? 'Subject');
  });
  const parts = [entry.mode === 'exam' ? 'Mock exam' : 'Practice', names.join(', ')];
  parts.push(dateText(entry.endedAt));
  return parts.filter((part) => part !== '').join(' · ');
}
