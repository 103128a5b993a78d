import { render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DatabaseProvider, useDatabase } from './DatabaseContext';
import { isOldQuestionCache } from './localLists';
import { storage } from './storage';
import { failStorage, resetLocalState, storedEntries } from '../testing/localState';

function Lists() {
  const { subjects, videos, activities, loading } = useDatabase();
  return <p>{loading ? 'loading' : `${subjects.map((subject) => subject.title).join(',')} | ${String(videos.length)} | ${String(activities.length)}`}</p>;
}

beforeEach(resetLocalState);

describe('DatabaseProvider', () => {
  it('seeds the four lists once and removes the older layout caches', async () => {
    await storage.multiSet([
      ['questions_3_2019', '[1]'],
      ['questions_12_2020', '[2]'],
      ['questions_x_2019', 'kept'],
      ['questions', '[]'],
    ]);
    render(<DatabaseProvider><Lists /></DatabaseProvider>);
    await screen.findByText('Mathematics,Chemistry,Physics,English | 1 | 0');
    const stored = await storedEntries();
    expect(Object.keys(stored).sort()).toEqual(['activities', 'is_seeded', 'questions', 'questions_x_2019', 'subjects', 'videos']);
    expect(JSON.parse(stored.subjects ?? '')).toContainEqual({ key: 'physics', title: 'Physics', icon: 'magnet', color: '#FF5722' });
    expect(JSON.parse(stored.videos ?? '')).toMatchObject([{ id: 'math1', title: 'Mathematics Video 1', subject: 'mathematics' }]);
  });

  it('leaves lists alone once seeded, and reads a missing or broken list as empty', async () => {
    await storage.multiSet([
      ['is_seeded', 'true'],
      ['subjects', JSON.stringify([{ key: 'biology', title: 'Biology', icon: 'leaf', color: '#4CAF50' }])],
      ['activities', '{broken'],
    ]);
    render(<DatabaseProvider><Lists /></DatabaseProvider>);
    await screen.findByText('Biology | 0 | 0');
  });

  it('ends loading with empty lists when storage fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    failStorage('getAllKeys');
    render(<DatabaseProvider><Lists /></DatabaseProvider>);
    await screen.findByText('| 0 | 0');
    await waitFor(() => {
      expect(error).toHaveBeenCalledWith('[DatabaseProvider] Failed to initialize database:', expect.any(Error));
    });
  });
});

it.each([
  ['questions_3_2019', true],
  ['questions_12_1', true],
  ['questions_3', false],
  ['questions_3_2019_x', false],
  ['my_questions_3_2019', false],
  ['questions', false],
])('%s is an old question cache: %s', (key, old) => {
  expect(isOldQuestionCache(key)).toBe(old);
});
