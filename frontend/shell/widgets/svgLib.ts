// Vector drawing for the few components that draw shapes (the logo, the result rings, the
// countdown). The page draws SVG itself; the switch exists so a build without it draws none.

export const svgInThisBuild = true;

const SVG_ELEMENTS = {
  Svg: 'svg',
  G: 'g',
  Defs: 'defs',
  LinearGradient: 'linearGradient',
  RadialGradient: 'radialGradient',
  Stop: 'stop',
  Path: 'path',
  Circle: 'circle',
  Ellipse: 'ellipse',
  Rect: 'rect',
  Line: 'line',
  Polygon: 'polygon',
  Text: 'text',
} as const;

export type SvgLib = typeof SVG_ELEMENTS;

function vectorDrawing(on: boolean): SvgLib | null {
  return on ? SVG_ELEMENTS : null;
}

/** The drawing elements, or null when this build has no vector drawing. */
export const svgLib = vectorDrawing(svgInThisBuild);
