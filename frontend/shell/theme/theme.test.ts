import { describe, expect, it } from 'vitest';
import { darkTheme, lightTheme, statusColours, type ThemePalette, WHATSAPP_FILL } from './theme';

// The contrast ratio of two colours as WCAG defines it, from their relative luminance.
function luminance(hex: string): number {
  const channels = [1, 3, 5].map((at) => Number.parseInt(hex.slice(at, at + 2), 16) / 255);
  const [r, g, b] = channels.map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4)) as [number, number, number];
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: string, b: string): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (light + 0.05) / (dark + 0.05);
}

describe('contrast', () => {
  it.each([
    ['#FFFFFF', '#000000', 21],
    ['#777777', '#FFFFFF', 4.48],
    ['#2563EB', '#FFFFFF', 5.17],
  ])('of %s on %s is %d', (a, b, ratio) => {
    expect(contrast(a, b)).toBeCloseTo(ratio, 1);
  });
});

// Each pair of a colour drawn as small text (or an icon in its place) and what it is drawn on.
const pairs = (theme: ThemePalette): [string, string, string][] => {
  const status = statusColours(theme);
  const surfaces: [string, string][] = [
    ['background', theme.background],
    ['card', theme.card],
    ['tint', theme.tint],
  ];
  return [
    ...surfaces.flatMap(([name, surface]): [string, string, string][] => [
      [`text on ${name}`, theme.text, surface],
      [`secondary text on ${name}`, theme.textSecondary, surface],
      [`success on ${name}`, status.success, surface],
      [`warning on ${name}`, status.warning, surface],
      [`danger on ${name}`, status.danger, surface],
      [`caution on ${name}`, status.caution, surface],
    ]),
    ['primary on background', theme.primary, theme.background],
    ['primary on card', theme.primary, theme.card],
    ['primary on tint, in its own shade', theme.primaryOnTint, theme.tint],
    ['secondary text on the border colour (chips, tracks)', theme.textSecondary, theme.border],
    ['white on the primary fill', '#FFFFFF', theme.primaryFill],
    ['white on the WhatsApp fill', '#FFFFFF', WHATSAPP_FILL],
  ];
};

describe.each([
  ['light', lightTheme],
  ['dark', darkTheme],
])('the %s theme', (_name, theme) => {
  it.each(pairs(theme))('keeps %s at 4.5:1 or more', (_pair, foreground, background) => {
    expect(contrast(foreground, background)).toBeGreaterThanOrEqual(4.5);
  });
});
