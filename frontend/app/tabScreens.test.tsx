import { render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { TabName } from '../shell/navigation/routes';
import type { Navigation } from '../shell/navigation/StackNavigator';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../shell/testing/scriptedFetch';
import { TAB_SCREENS } from './tabScreens';

vi.mock('../shell/toast', () => ({ showToast: vi.fn() }));

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('the main tabs', () => {
  it.each<[TabName, string, unknown, string]>([
    ['Study', '/study-materials/categories', [{ id: 'c1', name: 'Further Mathematics', materialCount: 12 }], 'Further Mathematics'],
    ['Videos', '/video-subjects', [{ id: 1, name: 'Physics', videoCount: 1, topicCount: 1 }], '1 free lesson on YouTube'],
  ])('the %s tab shows its screen, drawn as a tab', async (tab, path, reply, shown) => {
    backend.on('GET', path, { json: reply });
    const Screen = TAB_SCREENS[tab];
    expect(Screen).toBeDefined();
    const navigation = { navigate: vi.fn(), goBack: vi.fn(), canGoBack: () => true } as unknown as Navigation;
    render(<Suspense fallback={null}>{Screen && <Screen navigation={navigation} onOpenTab={vi.fn()} hasTab={() => true} />}</Suspense>);
    expect(await screen.findByText(shown)).toBeTruthy();
    // A tab is a base of its own: no way back, even with screens underneath.
    expect(screen.queryByRole('button', { name: 'Go back' })).toBeNull();
  });
});
