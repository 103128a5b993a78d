/**
 * A queue without the entries a send took away. An entry is known by its stored text, one queued
 * copy for each one taken, so entries queued while the send was on its way stay behind (and a cap
 * that trimmed the head meanwhile cannot make a count from the head take unsent ones with it).
 */
export function withoutSent<T>(queue: readonly T[], sent: readonly T[]): T[] {
  const pending = sent.map((entry) => JSON.stringify(entry));
  return queue.filter((entry) => {
    const index = pending.indexOf(JSON.stringify(entry));
    if (index === -1) return true;
    pending.splice(index, 1);
    return false;
  });
}
