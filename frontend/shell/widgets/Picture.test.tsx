import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Picture } from './Picture';

describe('Picture', () => {
  it('leaves its place blank when it fails to load, and tries a new address afresh', () => {
    const { rerender } = render(<Picture src="/media/a.png" alt="A diagram" style={{ height: 300 }} />);
    const picture = screen.getByRole('img', { name: 'A diagram' });
    expect(picture.style.visibility).toBe('visible');
    fireEvent.error(picture);
    expect(picture.style.visibility).toBe('hidden');
    expect(picture.style.height).toBe('300px');
    rerender(<Picture src="/media/b.png" alt="A diagram" style={{ height: 300 }} />);
    expect(picture.style.visibility).toBe('visible');
  });
});
