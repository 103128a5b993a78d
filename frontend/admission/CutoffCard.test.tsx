import { fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { MASCOT_COPY } from '../shell/mascot/mascotCopy';
import type { CutoffData, CutoffResult } from './admissionService';
import { CutoffCard, type CutoffCardProps } from './CutoffCard';

const links = vi.hoisted(() => ({ openLink: vi.fn(() => Promise.resolve(true)) }));
vi.mock('../shell/outsideLinks', () => links);

const figures = (extra: Partial<CutoffData> = {}): CutoffData => ({
  jambCutoff: 250,
  postUtmeCutoff: null,
  aggregateCutoff: null,
  year: 2025,
  courseName: 'Law',
  source: { name: null, url: null },
  ...extra,
});
const verified = (extra: Partial<CutoffData> = {}, from: 'api' | 'cache' = 'api'): CutoffResult => ({ status: 'verified', data: figures(extra), source: from });

function open(props: Partial<CutoffCardProps>) {
  render(<CutoffCard universityName="University of Lagos" courseName="Law" {...props} />);
}

const SAVED = "Vale has saved your target either way, and will show you the mark the moment it's confirmed.";

beforeEach(() => {
  links.openLink.mockClear();
});

describe('CutoffCard', () => {
  it('shows a spinner while the lookup runs', () => {
    open({ result: undefined });
    expect(screen.getByText('Looking up your target…')).toBeTruthy();
    expect(screen.getByRole('progressbar')).toBeTruthy();
  });

  it('shows the verified mark with its course line, year, the other marks and the mascot line', () => {
    open({ result: verified({ postUtmeCutoff: 60, aggregateCutoff: 68.5 }) });
    expect(screen.getByText('Law · University of Lagos')).toBeTruthy();
    expect(screen.getByText('250')).toBeTruthy();
    expect(screen.getByText('UTME mark')).toBeTruthy();
    expect(screen.getByText('2025 admissions')).toBeTruthy();
    expect(screen.getByText('60')).toBeTruthy();
    expect(screen.getByText('Post-UTME')).toBeTruthy();
    expect(screen.getByText('68.5')).toBeTruthy();
    expect(screen.getByText('Aggregate')).toBeTruthy();
    expect(screen.getByText(MASCOT_COPY.target.body.verified)).toBeTruthy();
    expect(screen.queryByText(/Verified from/)).toBeNull();
    expect(screen.queryByText('Showing the last figure saved to your phone.')).toBeNull();
  });

  it('leaves out what the figures do not have: the year, the other marks, the university, the mark itself', () => {
    render(<CutoffCard result={verified({ year: null, jambCutoff: null, postUtmeCutoff: 55 })} courseName="Law" />);
    expect(screen.getByText('Law')).toBeTruthy();
    expect(screen.getByText('—')).toBeTruthy();
    expect(screen.queryByText(/admissions/)).toBeNull();
    expect(screen.getByText('Post-UTME')).toBeTruthy();
    expect(screen.queryByText('Aggregate')).toBeNull();
  });

  it.each<[string, CutoffData['source'], string, boolean]>([
    ['a name and an address', { name: 'UNILAG admissions brochure', url: 'https://unilag.example/cutoffs' }, 'Verified from UNILAG admissions brochure — tap to read it', true],
    ['an address without a name', { name: null, url: 'https://unilag.example/cutoffs' }, 'Verified from the published source — tap to read it', true],
    ['a name without an address', { name: 'JAMB brochure', url: null }, 'Verified from JAMB brochure', false],
  ])('names the source with %s', (_name, source, text, opens) => {
    open({ result: verified({ source }) });
    const line = screen.getByText(text);
    const button = line.closest('button');
    expect(button !== null).toBe(opens);
    if (button) {
      fireEvent.click(button);
      expect(links.openLink).toHaveBeenCalledWith(source.url, 'web');
    }
  });

  it('says when the figure came from the copy on the phone', () => {
    open({ result: verified({}, 'cache') });
    expect(screen.getByText('Showing the last figure saved to your phone.')).toBeTruthy();
  });

  it.each<[string, number, string, string]>([
    ['behind', 55, '30 marks between you and 250', 'flag-outline'],
    ['close', 60, '10 marks to go', 'flag-outline'],
    ['ahead', 70, "You're tracking above 250", 'trending-up'],
  ])('shows the gap card when the practice average is known: %s', (_name, average, headline, icon) => {
    open({ result: verified(), practiceAveragePercent: average });
    const card = screen.getByRole('region', { name: 'How close you are' });
    expect(card.textContent).toContain(headline);
    expect(card.textContent).toContain('Worked out from your practice scores so far — not a predicted UTME result.');
    expect(card.querySelector(`[data-icon="${icon}"]`)).not.toBeNull();
  });

  it('shows no gap card without a practice average', () => {
    open({ result: verified(), practiceAveragePercent: undefined });
    expect(screen.queryByRole('region', { name: 'How close you are' })).toBeNull();
    expect(screen.queryByText(/not a predicted UTME result/)).toBeNull();
  });

  it.each<[string, CutoffResult, string, string]>([
    ['unverified', { status: 'unverified', data: null }, MASCOT_COPY.target.body.unverified, 'hourglass-outline'],
    ['offline', { status: 'offline', data: null }, MASCOT_COPY.target.body.offline, 'cloud-offline-outline'],
    ['unavailable', { status: 'unavailable', data: null, reason: 'local_row' }, MASCOT_COPY.target.body.unavailable, 'help-circle-outline'],
    ['verified without figures', { status: 'verified', data: null }, MASCOT_COPY.target.body.unavailable, 'help-circle-outline'],
  ])('explains a missing mark: %s', (_name, result, text, icon) => {
    open({ result, practiceAveragePercent: 60 });
    const card = screen.getByRole('region', { name: 'Your cut-off mark' });
    expect(card.textContent).toContain('Law · University of Lagos');
    expect(card.textContent).toContain(text);
    expect(card.querySelector(`[data-icon="${icon}"]`)).not.toBeNull();
    expect(screen.getByText(SAVED)).toBeTruthy();
    expect(screen.queryByRole('region', { name: 'How close you are' })).toBeNull();
  });

  it('offers "Try again" only when offline with onRetry, and calls it', () => {
    const onRetry = vi.fn();
    const { rerender } = render(<CutoffCard result={{ status: 'offline', data: null }} courseName="Law" onRetry={onRetry} />);
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(onRetry).toHaveBeenCalledTimes(1);
    rerender(<CutoffCard result={{ status: 'offline', data: null }} courseName="Law" />);
    expect(screen.queryByRole('button', { name: 'Try again' })).toBeNull();
    rerender(<CutoffCard result={{ status: 'unverified', data: null }} courseName="Law" onRetry={onRetry} />);
    expect(screen.queryByRole('button', { name: 'Try again' })).toBeNull();
  });
});
