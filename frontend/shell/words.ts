// Counted words and ordinals, written the same way on every screen, and texts cut to a length.

/** "1 day", "2 days"; `many` for words whose plural is not the word with an "s". */
export function plural(count: number, one: string, many = `${one}s`): string {
  return `${String(count)} ${count === 1 ? one : many}`;
}

/** 1st, 2nd, 3rd, 4th … 11th, 12th, 13th … 21st, 101st, 111th. */
export function ordinal(n: number): string {
  const whole = Math.trunc(n);
  const lastTwo = Math.abs(whole) % 100;
  const last = Math.abs(whole) % 10;
  const suffix = lastTwo >= 11 && lastTwo <= 13 ? 'th' : last === 1 ? 'st' : last === 2 ? 'nd' : last === 3 ? 'rd' : 'th';
  return `${String(whole)}${suffix}`;
}

/** A whole number with a comma between each group of three digits: 1250 → "1,250". */
export function thousands(n: number): string {
  const whole = Math.trunc(n);
  const digits = String(Math.abs(whole)).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  return whole < 0 ? `-${digits}` : digits;
}

/**
 * "a Physics duel", "an English duel": the article a subject's name takes. A leading "u" keeps
 * "a", as in "a Use of English duel".
 */
export function withArticle(word: string): string {
  return `${/^[aeio]/i.test(word) ? 'an' : 'a'} ${word}`;
}

/** The first letter of a name in capitals, as avatars show it; "?" without a name. */
export const initialOf = (name: string | null | undefined): string => name?.trim().charAt(0).toUpperCase() || '?';

/** How many characters the text holds, counted as the backend counts them: by code point. */
export function characterCount(text: string): number {
  let count = 0;
  for (let at = 0; at < text.length; at += (text.codePointAt(at) ?? 0) > 0xffff ? 2 : 1) count += 1;
  return count;
}

/**
 * The text's first `limit` characters, counted by code point, so that no emoji or other character
 * outside the basic plane is cut in half: half of one is no text at all, and a request that holds
 * it is refused as unreadable.
 */
export function firstCharacters(text: string, limit: number): string {
  if (text.length <= limit) return text;
  let count = 0;
  let at = 0;
  for (; at < text.length && count < limit; count += 1) at += (text.codePointAt(at) ?? 0) > 0xffff ? 2 : 1;
  return text.slice(0, at);
}
