import { apiClient } from '../session/apiClient';
import { firstCharacters } from '../words';

export type AiReportKind = 'chat' | 'quiz' | 'explain';

export const AI_REPORT_REASONS = [
  { key: 'offensive', label: 'Offensive, hateful or harmful' },
  { key: 'inappropriate', label: 'Not suitable for students' },
  { key: 'wrong', label: 'Wrong or misleading' },
  { key: 'other', label: 'Something else' },
] as const;

export type AiReportReason = (typeof AI_REPORT_REASONS)[number]['key'];

/** A bot text a student reports, with what the bot was answering. */
export interface AiReport {
  kind: AiReportKind;
  content?: string | null;
  prompt?: string | null;
  reason: AiReportReason;
}

export const REPORT_CONTENT_LIMIT = 4000;
export const REPORT_PROMPT_LIMIT = 2000;
export const REPORT_TIMEOUT_MS = 15_000;

/** The text cut to its first `limit` characters; no text gives "". */
export function reportText(value: string | null | undefined, limit: number): string {
  return firstCharacters(value ?? '', limit);
}

/** Sends a report; true once the backend took it, false on any failure or after 15 s. */
export async function sendAiReport(report: AiReport): Promise<boolean> {
  try {
    await apiClient.post(
      '/vale/report',
      {
        kind: report.kind,
        reason: report.reason,
        content: reportText(report.content, REPORT_CONTENT_LIMIT),
        prompt: reportText(report.prompt, REPORT_PROMPT_LIMIT),
      },
      { timeoutMs: REPORT_TIMEOUT_MS },
    );
    return true;
  } catch {
    return false;
  }
}
