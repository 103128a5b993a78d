import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { CurrentChallenge } from './homeCardRules';
import { WeeklyChallengeCard } from './WeeklyChallengeCard';

const NOW = new Date(2025, 11, 10, 9, 0).getTime();
const HOUR = 60 * 60 * 1000;

const reply = (status: string, endsIn: number, mine: CurrentChallenge['mine'] = null): CurrentChallenge => ({
  challenge: {
    id: 'w1',
    status,
    title: 'December sprint',
    questionCount: 40,
    durationMinutes: 30,
    participants: 212,
    startsAt: new Date(2025, 11, 15, 18, 0).toISOString(),
    endsAt: new Date(NOW + endsIn).toISOString(),
  },
  mine,
});

function renderCard(data: CurrentChallenge | null) {
  const onOpen = vi.fn();
  const view = render(<WeeklyChallengeCard data={data} onOpen={onOpen} now={() => NOW} />);
  return { ...view, onOpen };
}

describe('WeeklyChallengeCard', () => {
  it.each<[string, CurrentChallenge | null]>([
    ['no reply', null],
    ['a challenge switched off', reply('off', HOUR)],
  ])('draws nothing for %s', (_name, data) => {
    expect(renderCard(data).container.firstChild).toBeNull();
  });

  it.each<[string, CurrentChallenge, string, string]>([
    ['live, 47 hours 59 minutes left', reply('live', 48 * HOUR - 60_000), 'WEEKLY CHALLENGE · 47H LEFT', 'Take it'],
    ['live, 48 hours left', reply('live', 48 * HOUR), 'WEEKLY CHALLENGE · 2 DAYS LEFT', 'Take it'],
    ['upcoming', reply('upcoming', 8 * 24 * HOUR), 'WEEKLY CHALLENGE · OPENS MON 15 DEC', 'See the details'],
    ['done and ranked', reply('closed', -HOUR, { status: 'done', score: 31, total: 40, rank: 12, outOf: 40 }), 'WEEKLY CHALLENGE · CLOSED', 'You scored 31/40 · 12th of 40'],
  ])('%s: one button that opens the challenge', (_name, data, eyebrow, action) => {
    const { onOpen } = renderCard(data);
    expect(screen.getByText(eyebrow)).toBeTruthy();
    expect(screen.getByText('40 questions · 30 min · 212 taking part')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: `December sprint. ${action}` }));
    expect(onOpen).toHaveBeenCalledTimes(1);
  });
});
