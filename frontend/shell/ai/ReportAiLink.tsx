import type { CSSProperties } from 'react';
import { Icon } from '../widgets/Icon';

export interface ReportAiLinkProps {
  onPress: () => void;
  color: string;
  style?: CSSProperties;
}

/** The small "Report" link under a text the study bot wrote. */
export function ReportAiLink({ onPress, color, style }: ReportAiLinkProps) {
  const link: CSSProperties = {
    display: 'inline-flex',
    alignItems: 'center',
    gap: 4,
    // The padding widens the touch area by 8 on every side; the margin keeps the layout.
    padding: 8,
    margin: -8,
    border: 'none',
    background: 'transparent',
    color,
    fontFamily: 'DMSans-Medium, system-ui, sans-serif',
    fontSize: 12,
    cursor: 'pointer',
    ...style,
  };
  return (
    <button type="button" aria-label="Report what Vale wrote" style={link} onClick={onPress}>
      <Icon name="flag-outline" size={12} color={color} />
      Report
    </button>
  );
}
