// Shared by the Node benchmarks: their statistics, and one clear line when a run could not finish.

/** The middle value (the upper of the two middle ones of an even count). */
export function median(values) {
  if (values.length === 0) throw new Error('no samples were taken');
  return [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
}

/** The nearest-rank percentile `p` (0.95 for p95) of the values. */
export function percentile(values, p) {
  if (values.length === 0) throw new Error('no samples were taken');
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(p * sorted.length) - 1))];
}

/**
 * Makes a failure anywhere in the benchmark (a server that does not start, a page that never shows
 * what is measured, a missing browser) end it with "<name> could not run: <reason>" on standard
 * error (then where it failed) and exit status 1, after its own clean-up has run, rather than
 * with a bare stack or, worse, figures of a run that measured nothing.
 */
export function failLoudly(name) {
  const fail = (error) => {
    const reason = error instanceof Error ? error.message : String(error);
    console.error(`${name} could not run: ${reason}`);
    // Where it failed, for whoever mends it.
    if (error instanceof Error && error.stack) console.error(error.stack.split('\n').slice(1).join('\n'));
    process.exit(1);
  };
  process.on('uncaughtException', fail);
  process.on('unhandledRejection', fail);
}
