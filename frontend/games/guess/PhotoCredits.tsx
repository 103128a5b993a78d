import type { CSSProperties } from 'react';
import { openLink } from '../../shell/outsideLinks';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { clampLines } from '../../shell/theme/clampLines';
import { CreditsSheet } from './CreditsSheet';
import { creditLine } from './guessGames';
import type { CarRecord } from './guessRules';

export interface PhotoCreditsProps {
  /** The cars in table order; those without a photo have no credit to show. */
  cars: readonly CarRecord[];
  onClose: () => void;
}

const INTRO = 'The car photos come from Wikimedia Commons. Each is used under the licence shown; tap one to see the original. They have been cropped and resized.';

/** The full-screen list of the car photos' credits; a row opens the photo's page. */
export function PhotoCredits({ cars, onClose }: PhotoCreditsProps) {
  const { theme } = useTheme();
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
    // An author's user name can be one long word.
    overflowWrap: 'anywhere',
  };

  return (
    <CreditsSheet title="Photo credits" onClose={onClose}>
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
    </CreditsSheet>
  );
}
