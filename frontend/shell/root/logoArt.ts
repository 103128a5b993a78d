// The logo's artwork in its 1,692-unit square. The monogram and the book are the application
// icon's own shapes (icons/icon.svg) fitted to their boxes, so the finished logo matches the icon.

export const DISC = { cx: 841.9, cy: 695.9, r: 454, rim: 466 };
export const RIM_COLOR = '#E5E7EB';
export const LETTER_COLOR = '#0A5CAE';
export const GRADIENT_STOPS: readonly (readonly [number, string])[] = [
  [0, '#2E3092'],
  [0.62, '#2B3396'],
  [0.86, '#233D9A'],
  [1, '#1565C0'],
];

/** "M" in 417-825 by 570-823, then "V" in 834-1267 by 570-823. */
export const MONOGRAM = [
  'M417 823 V570 H538.9 L621 672.4 L703.1 570 H825 V823 H724.3 V678.6 L639.5 784.3 H602.5 L517.7 678.6 V823 Z',
  'M834 570 H972.6 L1050.5 690.2 L1128.4 570 H1267 L1103.1 823 H997.9 Z',
] as const;

function sparkle(cx: number, cy: number, r: number): string {
  return `M${String(cx)} ${String(cy - r)} Q${String(cx)} ${String(cy)} ${String(cx + r)} ${String(cy)} Q${String(cx)} ${String(cy)} ${String(cx)} ${String(cy + r)} Q${String(cx)} ${String(cy)} ${String(cx - r)} ${String(cy)} Q${String(cx)} ${String(cy)} ${String(cx)} ${String(cy - r)} Z`;
}

/** Small, large, small, within 773-914 across and 451-503 down. */
export const SPARKLES = [sparkle(790, 477, 17), sparkle(843, 477, 26), sparkle(897, 477, 17)] as const;

/** The open book in 665-1021 by 902-1021: the cover's edge, then the two pages. */
export const BOOK = {
  edge: 'M843 1007.5 C799.9 985.1 742.5 980.6 665 989.6 V1003 C742.5 994.1 799.9 1000.8 843 1021 C886.1 1000.8 943.5 994.1 1021 1003 V989.6 C943.5 980.6 886.1 985.1 843 1007.5 Z',
  pages: [
    'M833 931.2 C794.2 908.7 745.4 902 682.2 908.7 V980.6 C745.4 973.8 794.2 980.6 833 1003 Z',
    'M853 931.2 C891.8 908.7 940.6 902 1003.8 908.7 V980.6 C940.6 973.8 891.8 980.6 853 1003 Z',
  ],
} as const;

/** U, T, M and E between 452 and 1240 across, 1256 and 1479 down. */
export const UTME = [
  'M452 1256 H502 V1399 Q502 1429 537 1429 Q572 1429 572 1399 V1256 H622 V1404 Q622 1479 537 1479 Q452 1479 452 1404 Z',
  'M658 1256 H828 V1304 H768 V1479 H718 V1304 H658 Z',
  'M864 1479 V1256 H914 L949 1350 L984 1256 H1034 V1479 H988 V1346 L962 1416 H936 L910 1346 V1479 Z',
  'M1070 1256 H1240 V1304 H1120 V1344 H1225 V1390 H1120 V1431 H1240 V1479 H1070 Z',
] as const;
