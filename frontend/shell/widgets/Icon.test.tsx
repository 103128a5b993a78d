import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Icon, iconMask } from './Icon';
import { ICON_SOURCES, type IconName } from './iconSet';

function maskPicture(name: IconName): Document {
  const match = /^url\("data:image\/svg\+xml,(.*)"\)$/.exec(iconMask(name));
  if (!match?.[1]) throw new Error(`not a data address: ${iconMask(name)}`);
  return new DOMParser().parseFromString(decodeURIComponent(match[1]), 'image/svg+xml');
}

describe('iconMask', () => {
  it.each(Object.keys(ICON_SOURCES) as IconName[])('%s stands alone without the set’s stylesheet', (name) => {
    const picture = maskPicture(name);
    expect(picture.querySelector('parsererror')).toBeNull();
    expect(picture.documentElement.localName).toBe('svg');
    expect(picture.querySelector('[class]')).toBeNull();
  });

  it('keeps outlines as strokes and filled shapes as fills', () => {
    const outline = maskPicture('home-outline');
    expect(outline.documentElement.getAttribute('stroke')).toBe('#000');
    for (const path of outline.querySelectorAll('path')) {
      expect(path.getAttribute('fill')).toBe('none');
      expect(path.getAttribute('stroke-width')).toBe('32');
    }
    const filled = maskPicture('home');
    expect(filled.querySelectorAll('[fill="none"]')).toHaveLength(0);
  });
});

describe('Icon', () => {
  it('is a named image with a label and hidden decoration without one', () => {
    render(
      <>
        <Icon name="lock-closed" label="Locked" />
        <Icon name="arrow-back" />
      </>,
    );
    expect(screen.getByRole('img', { name: 'Locked' }).dataset.icon).toBe('lock-closed');
    expect(screen.queryAllByRole('img')).toHaveLength(1);
  });

  it('takes its size and colour from the caller', () => {
    const { container } = render(<Icon name="checkmark" size={18} color="#ffffff" />);
    const icon = container.firstElementChild as HTMLElement;
    expect([icon.style.width, icon.style.height, icon.style.backgroundColor]).toEqual(['18px', '18px', 'rgb(255, 255, 255)']);
  });
});
