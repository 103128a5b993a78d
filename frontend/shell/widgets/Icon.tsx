import type { CSSProperties } from 'react';
import { ICON_SOURCES, type IconName } from './iconSet';

export type { IconName } from './iconSet';

const masks = new Map<IconName, string>();

/**
 * The icon's picture as a CSS mask. The set's pictures rely on the set's own stylesheet classes
 * for fill and stroke; here those become plain attributes, so the picture stands alone and the
 * mask takes the caller's colour.
 */
export function iconMask(name: IconName): string {
  const known = masks.get(name);
  if (known !== undefined) return known;
  const svg = ICON_SOURCES[name]
    .replace(/^data:image\/svg\+xml;utf8,/, '')
    .replace(/class='([^']*)'/g, (_match, classes: string) => {
      const list = classes.split(' ');
      const attributes: string[] = [];
      if (list.includes('ionicon')) attributes.push("stroke='#000'");
      if (list.includes('ionicon-fill-none')) attributes.push("fill='none'");
      if (list.includes('ionicon-stroke-width')) attributes.push("stroke-width='32'");
      return attributes.join(' ');
    });
  const mask = `url("data:image/svg+xml,${encodeURIComponent(svg)}")`;
  masks.set(name, mask);
  return mask;
}

export interface IconProps {
  name: IconName;
  /** Width and height in pixels. */
  size?: number;
  color?: string;
  /** Names the icon for assistive technology; without one the icon is decoration. */
  label?: string;
  style?: CSSProperties;
}

export function Icon({ name, size = 24, color = 'currentColor', label, style }: IconProps) {
  const mask = iconMask(name);
  const look: CSSProperties = {
    display: 'inline-block',
    flexShrink: 0,
    width: size,
    height: size,
    backgroundColor: color,
    WebkitMaskImage: mask,
    maskImage: mask,
    WebkitMaskSize: 'contain',
    maskSize: 'contain',
    WebkitMaskRepeat: 'no-repeat',
    maskRepeat: 'no-repeat',
    WebkitMaskPosition: 'center',
    maskPosition: 'center',
    ...style,
  };
  return label ? (
    <span role="img" aria-label={label} data-icon={name} style={look} />
  ) : (
    <span aria-hidden="true" data-icon={name} style={look} />
  );
}
