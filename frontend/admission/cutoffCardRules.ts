// The texts of the cut-off card, worked out from a lookup's outcome.
import { getGapMessage, type GapMessage } from '../shell/mascot/mascotCopy';
import { analyseGap, type CutoffData, type CutoffSource } from './admissionService';

/** "{course} · {university}", or the one of the two that is known. */
export function courseLine(courseName: string | null | undefined, universityName: string | null | undefined): string {
  return [courseName, universityName].filter((part): part is string => typeof part === 'string' && part.trim() !== '').join(' · ');
}

export interface SourceLine {
  text: string;
  /** The publication's address, opened through the outside-link helper when pressed. */
  url: string | null;
}

/** The "Verified from …" line; null when the source has neither a name nor an address. */
export function sourceLine(source: CutoffSource | null | undefined): SourceLine | null {
  const name = source?.name?.trim() || null;
  const url = source?.url?.trim() || null;
  if (name === null && url === null) return null;
  const text = `Verified from ${name ?? 'the published source'}${url === null ? '' : ' — tap to read it'}`;
  return { text, url };
}

/** The gap card's message; null without figures or a practice average. */
export function gapMessageFor(data: CutoffData | null, practiceAveragePercent: number | null | undefined, courseName: string | null | undefined): GapMessage | null {
  if (data === null || practiceAveragePercent === null || practiceAveragePercent === undefined) return null;
  return getGapMessage(analyseGap({ cutoff: data, practiceAveragePercent }), courseName);
}

export const GAP_CAVEAT = 'Worked out from your practice scores so far — not a predicted UTME result.';
export const CACHE_NOTE = 'Showing the last figure saved to your phone.';
