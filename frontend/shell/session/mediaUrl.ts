import { ROOT_URL } from './config';
import { isRecord } from '../json';

const ABSOLUTE = ['http://', 'https://', 'file:', 'content:', 'data:'];

/** An absolute address for a media path from the backend (or a record with a `url`), or null. */
export function resolveMediaUrl(value: unknown, rootUrl: string = ROOT_URL): string | null {
  const raw = isRecord(value) ? value.url : value;
  if (typeof raw !== 'string') return null;
  const text = raw.trim();
  if (text === '') return null;
  if (ABSOLUTE.some((prefix) => text.startsWith(prefix))) return text;
  if (text.startsWith('//')) return `https:${text}`;
  if (text.startsWith('/')) return rootUrl + text;
  if (text.includes('cloudinary') || text.startsWith('www.')) return `https://${text}`;
  return `${rootUrl}/${text}`;
}
