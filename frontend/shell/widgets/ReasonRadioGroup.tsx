import { useTheme } from '../theme/ThemeContext';

export interface ReasonRadioGroupProps<K extends string> {
  /** The id given to the group's heading, which names it. */
  headingId: string;
  reasons: readonly { key: K; label: string }[];
  chosen: K;
  onChoose: (key: K) => void;
}

/** "What's wrong?" with one radio button per reason, as the report sheets ask it. */
export function ReasonRadioGroup<K extends string>({ headingId, reasons, chosen, onChoose }: ReasonRadioGroupProps<K>) {
  const { theme } = useTheme();
  return (
    <div role="radiogroup" aria-labelledby={headingId} style={{ marginTop: 14 }}>
      <p id={headingId} style={{ margin: '0 0 6px', fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 15 }}>
        {"What's wrong?"}
      </p>
      {reasons.map(({ key, label }) => {
        const on = chosen === key;
        return (
          <button
            key={key}
            type="button"
            role="radio"
            aria-checked={on}
            onClick={() => { onChoose(key); }}
            style={{ display: 'flex', alignItems: 'center', gap: 10, width: '100%', padding: '10px 4px', border: 'none', background: 'transparent', color: theme.text, fontFamily: 'inherit', fontSize: 15, textAlign: 'left', cursor: 'pointer' }}
          >
            <span style={{ width: 18, height: 18, borderRadius: 9, boxSizing: 'border-box', border: `2px solid ${on ? theme.primary : theme.border}`, background: on ? `radial-gradient(${theme.primary} 45%, transparent 50%)` : 'transparent' }} />
            {label}
          </button>
        );
      })}
    </div>
  );
}
