import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { PictureSource } from '../data/pictureSources';
import { SourceCredits } from './SourceCredits';

/** A licence load the test answers itself. */
function pending() {
  let answer: (text: string) => void = () => undefined;
  let refuse: (error: unknown) => void = () => undefined;
  const load = vi.fn(
    () =>
      new Promise<string>((resolve, reject) => {
        answer = resolve;
        refuse = reject;
      }),
  );
  return { load, answer: (text: string) => act(async () => { answer(text); await Promise.resolve(); }), refuse: (error: unknown) => act(async () => { refuse(error); await Promise.resolve(); }) };
}

const source = (part: string, licence: string, loadLicence: () => Promise<string>): PictureSource => ({
  packageName: `${part.toLowerCase()}-package`,
  part,
  about: `About the ${part.toLowerCase()}.`,
  licence,
  licenceShort: licence.split(' ')[0] ?? licence,
  sourceName: `${part.toLowerCase()}-package`,
  loadLicence,
});

const tap = (name: string) => {
  fireEvent.click(screen.getByRole('button', { name }));
};

describe('SourceCredits', () => {
  it('says the licence is opening, and on a failure says so and tries again', async () => {
    const flags = pending();
    render(<SourceCredits sources={[source('Flags', 'Flag licence', flags.load)]} onClose={vi.fn()} />);
    tap('Read the Flag licence');
    expect(screen.getByText('Opening the licence…')).toBeTruthy();
    await flags.refuse(new TypeError('Failed to fetch dynamically imported module'));
    expect(screen.getByRole('alert').textContent).toContain("The licence didn't open.");
    tap('Try again');
    expect(flags.load).toHaveBeenCalledTimes(2);
    expect(screen.queryByRole('alert')).toBeNull();
    await flags.answer('Flag licence text,\nin two lines.\n\nSecond paragraph.');
    expect([...screen.getByTestId('licence-text').children].map((paragraph) => paragraph.textContent)).toEqual(['Flag licence text, in two lines.', 'Second paragraph.']);
  });

  it('drops a licence that arrives after the student moved on to another', async () => {
    const flags = pending();
    const maps = pending();
    render(<SourceCredits sources={[source('Flags', 'Flag licence', flags.load), source('Maps', 'Map licence', maps.load)]} onClose={vi.fn()} />);
    tap('Read the Flag licence');
    tap('Back to credits');
    tap('Read the Map licence');
    await maps.answer('Map licence text.');
    await flags.answer('Flag licence text.');
    const sheet = screen.getByRole('dialog', { name: 'Map licence' });
    expect(within(sheet).getByTestId('licence-text').textContent).toBe('Map licence text.');
  });

  it('closes from the list and from a licence', () => {
    const onClose = vi.fn();
    render(<SourceCredits sources={[source('Flags', 'Flag licence', () => Promise.resolve('Text.'))]} onClose={onClose} />);
    tap('Close');
    tap('Read the Flag licence');
    tap('Close');
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
