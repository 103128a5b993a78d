// Whether the side navigation announces a newer desktop release.
import { isRecord } from '../json';

export interface DesktopRelease {
  enabled: unknown;
  downloadUrl: unknown;
  version: unknown;
}

function parts(version: string): [number, number, number] {
  const pieces = version.split(/[.+-]/);
  const at = (i: number) => {
    const value = Number(pieces[i]);
    return pieces[i] !== undefined && pieces[i] !== '' && Number.isFinite(value) ? value : 0;
  };
  return [at(0), at(1), at(2)];
}

/** Compares the first three parts as numbers; a part that is not a number, or is missing, counts as 0. */
export function isNewerVersion(candidate: string, current: string): boolean {
  const a = parts(candidate);
  const b = parts(current);
  for (let i = 0; i < 3; i += 1) {
    const x = a[i] ?? 0;
    const y = b[i] ?? 0;
    if (x !== y) return x > y;
  }
  return false;
}

/** The release to announce, or null when the record is missing, switched off or not newer. */
export function dueRelease(record: unknown, appVersion: string): { downloadUrl: string; version: string } | null {
  if (!isRecord(record)) return null;
  const { enabled, downloadUrl, version } = record;
  if (enabled !== true || typeof downloadUrl !== 'string' || downloadUrl === '' || typeof version !== 'string') return null;
  return isNewerVersion(version, appVersion) ? { downloadUrl, version } : null;
}
