// Question reports go to a WhatsApp chat with a prepared message; the number is a backend setting.
import { openExternalUrl } from '../desktop/openExternalUrl';
import { apiClient } from '../shell/session/apiClient';
import type { Id } from '../shell/ids';
import { errorText, isRecord } from '../shell/json';
import { type KeyValueStore, storage } from '../shell/storage/storage';
import { characterCount, firstCharacters } from '../shell/words';

export const REPORT_REASONS = [
  { key: 'answer', label: 'The marked answer is wrong' },
  { key: 'typo', label: 'A typo or unclear wording' },
  { key: 'options', label: 'An option is wrong or missing' },
  { key: 'image', label: 'A picture is missing or wrong' },
  { key: 'other', label: 'Something else' },
] as const;

export type ReportReason = (typeof REPORT_REASONS)[number]['key'];

export interface QuestionReport {
  questionId: Id | null;
  subjectName: string | null;
  year: number | null;
  position?: number | null;
  total?: number | null;
  questionText?: string | null;
  reason: ReportReason | (string & {});
}

export const REPORT_NUMBER_KEY = 'questionReportWhatsapp';
export const REPORT_SETTINGS_PATH = '/settings/question-reports';
export const REPORT_NUMBER_TTL_MS = 3_600_000;
export const REPORT_NUMBER_TIMEOUT_MS = 8000;
/** WhatsApp's public click-to-chat address; the number follows it. */
export const WHATSAPP_CHAT_BASE = 'https://wa.me/';
const QUOTE_LIMIT = 160;

/**
 * A chat number as digits only. The number ends up in an address, so nothing but digits may reach
 * it; a value without any digit is no number.
 */
export function reportNumberDigits(value: unknown): string | null {
  if (typeof value !== 'string' && typeof value !== 'number') return null;
  const digits = String(value).replace(/\D/g, '');
  return digits === '' ? null : digits;
}

interface NumberSourceDeps {
  fetchSetting: () => Promise<unknown>;
  store: Pick<KeyValueStore, 'getItem' | 'setItem'>;
  now: () => number;
}

/** The report number, remembered for an hour in this page, with the stored copy as fallback. */
export function createReportNumberSource({ fetchSetting, store, now }: NumberSourceDeps) {
  let remembered: { number: string | null; at: number } | null = null;
  return async function getReportNumber(): Promise<string | null> {
    if (remembered && now() - remembered.at < REPORT_NUMBER_TTL_MS) return remembered.number;
    let reply: unknown;
    try {
      reply = await fetchSetting();
    } catch (error) {
      console.warn('[questionReport] Could not fetch the report number:', errorText(error));
      try {
        return reportNumberDigits(await store.getItem(REPORT_NUMBER_KEY));
      } catch {
        return null;
      }
    }
    const number = reportNumberDigits(isRecord(reply) ? reply.whatsappNumber : undefined);
    remembered = { number, at: now() };
    await store.setItem(REPORT_NUMBER_KEY, number ?? '').catch(() => undefined);
    return number;
  };
}

export const getReportNumber = createReportNumberSource({
  fetchSetting: async () => (await apiClient.get(REPORT_SETTINGS_PATH, undefined, { timeoutMs: REPORT_NUMBER_TIMEOUT_MS })).data,
  store: storage,
  now: () => Date.now(),
});

/** The question text as one short line: no dollar signs, no TeX commands, blanks collapsed. */
export function shortenQuestionText(text: string): string {
  const plain = text
    .replace(/\$+/g, '')
    .replace(/\\[A-Za-z]+/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  // Cut by characters: half of one cannot be written into the chat address at all.
  return characterCount(plain) > QUOTE_LIMIT ? `${firstCharacters(plain, QUOTE_LIMIT - 1)}…` : plain;
}

const present = (value: unknown): boolean => value !== null && value !== undefined && value !== '';

export function buildReportMessage(report: QuestionReport): string {
  const label = REPORT_REASONS.find((reason) => reason.key === report.reason)?.label ?? 'Something else';
  const subject = present(report.subjectName) ? String(report.subjectName) : 'unknown';
  const lines = [
    "Hello Mentorvale, I'm reporting a problem with a question.",
    '',
    `Question ID: ${present(report.questionId) ? String(report.questionId) : 'unknown'}`,
    `Subject: ${subject}${present(report.year) ? `, ${String(report.year)}` : ''}`,
  ];
  if (present(report.position)) {
    lines.push(`Question ${String(report.position)}${present(report.total) ? ` of ${String(report.total)}` : ''} in my paper`);
  }
  const quoted = typeof report.questionText === 'string' ? shortenQuestionText(report.questionText) : '';
  if (quoted !== '') lines.push(`"${quoted}"`);
  lines.push('', `Problem: ${label}`, 'Details: ');
  return lines.join('\n');
}

export function reportChatUrl(number: string, text: string, base: string = WHATSAPP_CHAT_BASE): string {
  return `${base}${number}?text=${encodeURIComponent(text)}`;
}

/** Opens the chat; true only once the link was handed on. */
export async function sendReport(number: string | null | undefined, text: string, open: (url: string) => Promise<void> = openExternalUrl): Promise<boolean> {
  const digits = reportNumberDigits(number);
  if (digits === null) return false;
  try {
    await open(reportChatUrl(digits, text));
    return true;
  } catch (error) {
    console.warn('[questionReport] Could not open WhatsApp:', errorText(error));
    return false;
  }
}
