// Ids arrive as numbers from some replies and as texts from others; they are compared and stored as text.

export type Id = string | number;

export function idText(id: Id): string {
  return typeof id === 'number' ? String(id) : id;
}

export function sameId(a: Id | null | undefined, b: Id | null | undefined): boolean {
  return a !== null && a !== undefined && b !== null && b !== undefined && idText(a) === idText(b);
}

/** An id as one encoded path segment, so it can never change the path around it. */
export function pathId(id: Id): string {
  return encodeURIComponent(idText(id));
}
