import { type CSSProperties, useEffect, useLayoutEffect, useRef } from 'react';
import { openLink } from '../../shell/outsideLinks';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { Icon } from '../../shell/widgets/Icon';
import { creditLine } from './guessGames';
import type { CarRecord } from './guessRules';
import { clampLines } from '../../shell/theme/clampLines';

export interface PhotoCreditsProps {
  /** The cars in table order; those without a photo have no credit to show. */
  cars: readonly CarRecord[];
  onClose: () => void;
}

const INTRO = 'The car photos come from Wikimedia Commons. Each is used under the licence shown; tap one to see the original. They have been cropped and resized.';

/** The full-screen list of the car photos' credits; a row opens the photo's page. */
export function PhotoCredits({ cars, onClose }: PhotoCreditsProps) {
  const { theme } = useTheme();
  const panel = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  useLayoutEffect(() => {
    closeRef.current = onClose;
  });
  useEffect(() => {
    const element = panel.current;
    if (element && typeof element.animate === 'function') {
      element.animate([{ transform: 'translateY(100%)' }, { transform: 'translateY(0)' }], { duration: 260, easing: 'ease-out' });
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
  }, []);

  const credited = cars.flatMap((car) => (car.credit ? [{ car, credit: car.credit }] : []));
  const row: CSSProperties = {
    display: 'block',
    width: '100%',
    padding: '12px 0',
    border: 'none',
    borderBottom: `1px solid ${theme.border}`,
    background: 'none',
    textAlign: 'left',
    cursor: 'pointer',
  };

  return (
    <div ref={panel} role="dialog" aria-modal="true" aria-labelledby="photo-credits-title" style={{ position: 'fixed', inset: 0, zIndex: 1000, background: theme.background, overflowY: 'auto' }}>
      <div style={{ maxWidth: 600, margin: '0 auto', padding: '16px 20px 32px', boxSizing: 'border-box' }}>
        <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between' }}>
          <h2 id="photo-credits-title" style={{ margin: 0, fontFamily: FONT.bold, fontSize: 22, color: theme.text }}>
            Photo credits
          </h2>
          <button type="button" aria-label="Close" onClick={onClose} style={{ display: 'flex', padding: 6, border: 'none', background: 'none', cursor: 'pointer' }}>
            <Icon name="close" size={26} color={theme.text} />
          </button>
        </div>
        <p style={{ margin: '10px 0 8px', fontFamily: FONT.regular, fontSize: 14, lineHeight: 1.45, color: theme.textSecondary }}>{INTRO}</p>
        {credited.map(({ car, credit }) => (
          <button
            key={car.id}
            type="button"
            style={row}
            onClick={() => {
              void openLink(credit.source, 'web');
            }}
          >
            <span style={{ display: 'block', fontFamily: FONT.semiBold, fontSize: 15, color: theme.text }}>{car.name}</span>
            <span style={{ ...clampLines(2), marginTop: 2, fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{creditLine(credit)}</span>
          </button>
        ))}
      </div>
    </div>
  );
}
