// What the searchable picker shows for a search text: pure, so the filter is tested without a DOM.

export interface PickerExtractors<Row> {
  labelExtractor: (row: Row) => string;
  sublabelExtractor?: (row: Row) => string | null | undefined;
  badgeExtractor?: (row: Row) => string | null | undefined;
}

export interface VisibleRows<Row> {
  rows: Row[];
  /** How many matching rows were cut by the cap. */
  hidden: number;
}

/** The row's key: its `id`, else its `name`, as text. */
export function defaultKey(row: unknown): string {
  if (typeof row !== 'object' || row === null) return String(row);
  const { id, name } = row as { id?: unknown; name?: unknown };
  if (typeof id === 'number' || typeof id === 'string') return String(id);
  return typeof name === 'string' || typeof name === 'number' ? String(name) : '';
}

export function defaultLabel(row: unknown): string {
  const name = typeof row === 'object' && row !== null ? (row as { name?: unknown }).name : undefined;
  return typeof name === 'string' ? name : '';
}

/** A row's `capital`, when it has one: states are found by their capital city as well. */
function capitalOf(row: unknown): string | undefined {
  const capital = typeof row === 'object' && row !== null ? (row as { capital?: unknown }).capital : undefined;
  return typeof capital === 'string' ? capital : undefined;
}

/** Whether the row's label, second line, badge or capital contains the text (already trimmed and in lower case). */
export function rowMatches<Row>(row: Row, needle: string, { labelExtractor, sublabelExtractor, badgeExtractor }: PickerExtractors<Row>): boolean {
  const texts = [labelExtractor(row), sublabelExtractor?.(row), badgeExtractor?.(row), capitalOf(row)];
  return texts.some((text) => typeof text === 'string' && text.toLowerCase().includes(needle));
}

/**
 * The rows to draw: all of them when the owner searches (`ownerSearches`) or the text is blank,
 * else the matching ones; at most `maxVisible`, with the count of those left out.
 */
export function visibleRows<Row>(items: readonly Row[], search: string, extractors: PickerExtractors<Row>, { ownerSearches = false, maxVisible = 80 } = {}): VisibleRows<Row> {
  const needle = search.trim().toLowerCase();
  const matching = ownerSearches || needle === '' ? items : items.filter((row) => rowMatches(row, needle, extractors));
  const cap = Math.max(0, Math.floor(maxVisible));
  return { rows: matching.slice(0, cap), hidden: Math.max(0, matching.length - cap) };
}

export const moreRowsText = (hidden: number): string => `${String(hidden)} more — search to narrow it down`;
