// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { decideSplashRoute, type SplashChecks, splashLogoSize } from './splashRules';

const answer = (value: boolean | Error) => vi.fn(() => (value instanceof Error ? Promise.reject(value) : Promise.resolve(value)));

function checks(onboardingDue: boolean | Error, guestMode: boolean | Error, hasSession: boolean | Error, signedOutNotice: boolean | Error) {
  return { onboardingDue: answer(onboardingDue), guestMode: answer(guestMode), hasSession: answer(hasSession), signedOutNotice: answer(signedOutNotice) } satisfies SplashChecks;
}

describe('decideSplashRoute', () => {
  it.each([
    ['onboarding due', checks(true, true, true, true), 'Onboarding'],
    ['guest mode', checks(false, true, false, true), 'MainTabs'],
    ['a stored session', checks(false, false, true, true), 'MainTabs'],
    ['a signed-out notice', checks(false, false, false, true), 'Login'],
    ['nothing', checks(false, false, false, false), 'Welcome'],
    ['a failing onboarding check', checks(new Error('db'), false, true, false), 'Welcome'],
    ['a failing session read', checks(false, false, new Error('keyring'), false), 'Welcome'],
  ])('with %s goes to %s', async (_name, given, route) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(decideSplashRoute(given)).resolves.toBe(route);
  });

  it('asks no further once a check decides', async () => {
    const given = checks(false, true, true, true);
    await decideSplashRoute(given);
    expect(given.hasSession).not.toHaveBeenCalled();
    expect(given.signedOutNotice).not.toHaveBeenCalled();
  });

  it('logs a failed check', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const failure = new Error('db');
    await decideSplashRoute(checks(failure, false, false, false));
    expect(warn).toHaveBeenCalledWith('[SplashScreen] Session check failed:', failure);
  });
});

it.each([
  [1280, 200],
  [364, 200],
  [300, 165],
  [101, 56],
])('in a window %i wide the logo is %i wide', (width, size) => {
  expect(splashLogoSize(width)).toBe(size);
});
