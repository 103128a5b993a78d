import { chartBars, chartLabel } from './performanceRules';

export interface MiniBarChartProps {
  /** Percentages, oldest first. */
  values: readonly number[];
  color?: string;
  trackColor?: string;
  height?: number;
  /** Draws every bar but the last faded, so the latest stands out. */
  highlightLast?: boolean;
}

/** A row of bottom-aligned bars over full-height tracks. */
export function MiniBarChart({ values, color = '#2563EB', trackColor = '#E2E8F0', height = 40, highlightLast = true }: MiniBarChartProps) {
  if (values.length === 0) return null;
  const bars = chartBars(values, height, highlightLast);
  return (
    <div role="img" aria-label={chartLabel(values)} style={{ display: 'flex', alignItems: 'flex-end', gap: 3, height }}>
      {bars.map((bar, at) => (
        // A bar has no identity beyond its place in the row.
        <div key={at} style={{ position: 'relative', flex: '1 1 0', minWidth: 4, height, borderRadius: 2, background: trackColor, overflow: 'hidden' }}>
          <div data-bar style={{ position: 'absolute', left: 0, right: 0, bottom: 0, height: bar.height, borderRadius: 2, background: color, opacity: bar.opacity }} />
        </div>
      ))}
    </div>
  );
}
