import { type ReactNode, useLayoutEffect, useRef } from 'react';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useSlideUpSheet } from '../../shell/widgets/BottomSheet';
import { Icon } from '../../shell/widgets/Icon';

export interface CreditsSheetProps {
  title: string;
  onClose: () => void;
  /** While set, a back button stands before the title, and the close request goes back instead of closing. */
  back?: { label: string; onPress: () => void };
  children: ReactNode;
}

const TITLE_ID = 'credits-sheet-title';

/** A full-screen sheet that slides up over a guess game's set-up, for its credits. */
export function CreditsSheet({ title, onClose, back, children }: CreditsSheetProps) {
  const { theme } = useTheme();
  const panel = useRef<HTMLDivElement>(null);
  useSlideUpSheet(panel, back?.onPress ?? onClose);

  // A new page of the sheet (a licence, or the list again) starts at its top.
  useLayoutEffect(() => {
    if (panel.current) panel.current.scrollTop = 0;
  }, [title]);

  const iconButton = { display: 'flex', flexShrink: 0, padding: 6, border: 'none', background: 'none', cursor: 'pointer' } as const;
  return (
    <div ref={panel} role="dialog" aria-modal="true" aria-labelledby={TITLE_ID} style={{ position: 'fixed', inset: 0, zIndex: 1000, background: theme.background, overflowY: 'auto' }}>
      <div style={{ maxWidth: 600, margin: '0 auto', padding: '16px 20px 32px', boxSizing: 'border-box', overflowWrap: 'anywhere' }}>
        <div style={{ display: 'flex', alignItems: 'center', gap: 4 }}>
          {back && (
            <button type="button" aria-label={back.label} onClick={back.onPress} style={{ ...iconButton, marginLeft: -6 }}>
              <Icon name="arrow-back" size={24} color={theme.text} />
            </button>
          )}
          <h2 id={TITLE_ID} style={{ flex: 1, minWidth: 0, margin: 0, fontFamily: FONT.bold, fontSize: 22, color: theme.text }}>
            {title}
          </h2>
          <button type="button" aria-label="Close" onClick={onClose} style={iconButton}>
            <Icon name="close" size={26} color={theme.text} />
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}
