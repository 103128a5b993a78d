// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { CourseRow, UniversityRow } from '../admission/admissionTables';
import { VALE_VOICES } from '../shell/mascot/voices';
import {
  canGoBack,
  currentStep,
  doneTexts,
  finishPlan,
  finishRoute,
  firstNameOf,
  initialOnboarding,
  mainButton,
  type OnboardingAction,
  onboardingReducer,
  type OnboardingState,
  overlayVoices,
  progressSegments,
  showsSkip,
  stepsFor,
  universityStepTexts,
  universitySublabel,
} from './onboardingRules';

const UNILAG: UniversityRow = { id: 12, name: 'University of Lagos', shortName: 'UNILAG', state: 'Lagos', city: 'Akoka', ownership: 'federal' };
const LOCAL_UNI: UniversityRow = { id: -61, name: 'University of Lagos', shortName: 'UNILAG', state: 'Lagos', city: 'Akoka', ownership: 'federal' };
const FCT_UNI: UniversityRow = { id: 40, name: 'University of Abuja', shortName: '', state: 'Federal Capital Territory', city: 'Abuja', ownership: 'federal' };
const LAW: CourseRow = { id: 7, name: 'Law', slug: 'law', category: 'Law' };
const LOCAL_LAW: CourseRow = { id: -52, name: 'Law', slug: 'law', category: 'Law' };

const START = initialOnboarding(new Date(2026, 11, 16));
const run = (...actions: OnboardingAction[]): OnboardingState => actions.reduce(onboardingReducer, START);
const at = (state: OnboardingState, index: number): OnboardingState => ({ ...state, index });

const next: OnboardingAction = { type: 'next' };
const back: OnboardingAction = { type: 'back' };
const yes: OnboardingAction = { type: 'fork', answer: 'yes' };
const no: OnboardingAction = { type: 'fork', answer: 'no' };
const toAdmission: OnboardingAction[] = [next, next, { type: 'motivation', key: 'scores' }, next, next];
const withTarget: OnboardingAction[] = [...toAdmission, yes, { type: 'state', name: 'Lagos' }, next, { type: 'university', row: UNILAG }, next, { type: 'course', row: LAW }, next];

describe('the steps', () => {
  it.each([
    ['undecided', ['welcome', 'voice', 'motivation', 'weakSubjects', 'admission', 'done']],
    ['no', ['welcome', 'voice', 'motivation', 'weakSubjects', 'admission', 'done']],
    ['yes', ['welcome', 'voice', 'motivation', 'weakSubjects', 'admission', 'state', 'university', 'course', 'target', 'done']],
  ] as const)('with the fork %s', (fork, steps) => {
    expect(stepsFor(fork)).toEqual(steps);
  });

  it('starts on the welcome with no choices, the voice "friendly" and the first target year', () => {
    expect(START).toMatchObject({ index: 0, motivation: null, weakSubjects: [], voice: 'friendly', fork: 'undecided', state: null, targetYear: 2027 });
  });

  it.each([
    ['yes leads to the state', [...toAdmission, yes], 'state', 'yes', 10],
    ['no leads to done', [...toAdmission, no], 'done', 'no', 6],
    ['back on "state" returns to the fork, undecided', [...toAdmission, yes, back], 'admission', 'undecided', 6],
    ['back elsewhere goes one step back', [...withTarget, back], 'course', 'yes', 10],
    ['back from done after no returns to the fork, whose answers set it again', [...toAdmission, no, back], 'admission', 'no', 6],
    ['no, back, then yes', [...toAdmission, no, back, yes], 'state', 'yes', 10],
  ])('%s', (_name, actions, step, fork, segments) => {
    const state = run(...actions);
    expect(currentStep(state)).toBe(step);
    expect(state.fork).toBe(fork);
    expect(progressSegments(state)).toHaveLength(segments);
  });

  it('fills the progress up to the current step', () => {
    expect(progressSegments(run(next, next))).toEqual([true, true, true, false, false, false]);
  });

  it('stays put where a step lacks what it needs, on the first step going back, and on the last step going on', () => {
    const onMotivation = run(next, next);
    expect(onboardingReducer(onMotivation, next)).toBe(onMotivation);
    expect(onboardingReducer(START, back)).toBe(START);
    const done = run(...toAdmission, no);
    expect(onboardingReducer(done, next)).toBe(done);
    // The fork's answers belong to the fork's step only.
    expect(onboardingReducer(START, yes)).toBe(START);
  });

  it('shows back from the second step on and Skip everywhere but done', () => {
    expect([canGoBack(START), canGoBack(run(next))]).toEqual([false, true]);
    expect([showsSkip(START), showsSkip(run(...withTarget)), showsSkip(run(...withTarget, next))]).toEqual([true, true, false]);
  });
});

describe('the main button', () => {
  const yesState = run(...toAdmission, yes);
  it.each<[string, OnboardingState, string | null, boolean]>([
    ['welcome', START, 'Nice to meet you', true],
    ['voice', at(START, 1), 'Talk to me like this', true],
    ['motivation without one', at(START, 2), 'Continue', false],
    ['motivation with one', at({ ...START, motivation: 'admission' }, 2), 'Continue', true],
    ['weak subjects, none picked', at(START, 3), 'Continue', true],
    ['admission', at(START, 4), null, false],
    ['state without one', yesState, 'Continue', false],
    ['state with one', { ...yesState, state: 'Oyo' }, 'Continue', true],
    ['university without one', at(yesState, 6), 'Continue', false],
    ['university with one', at({ ...yesState, university: UNILAG }, 6), 'Continue', true],
    ['course without one', at(yesState, 7), 'Show me the mark', false],
    ['course with one', at({ ...yesState, course: LAW }, 7), 'Show me the mark', true],
    ['target', at(yesState, 8), 'Got it', true],
    ['done', at(yesState, 9), 'Start studying', true],
  ])('on %s', (_name, state, label, enabled) => {
    const button = mainButton(state);
    expect(button?.label ?? null).toBe(label);
    if (button) expect(button.enabled).toBe(enabled);
  });
});

describe('choices', () => {
  it('keeps weak subjects in the order picked, a second press taking one out', () => {
    const toggle = (key: string): OnboardingAction => ({ type: 'toggleSubject', key });
    expect(run(toggle('Physics'), toggle('English'), toggle('Biology'), toggle('English')).weakSubjects).toEqual(['Physics', 'Biology']);
  });

  it.each<[string, OnboardingAction, Partial<OnboardingState>]>([
    ['a new state clears the university and the course and searches the state again', { type: 'state', name: 'Oyo' }, { state: 'Oyo', university: null, course: null, searchAll: false }],
    ['another university clears the course', { type: 'university', row: FCT_UNI }, { state: 'Lagos', university: FCT_UNI, course: null }],
    ['the scope link clears the university with its course', { type: 'toggleScope' }, { searchAll: true, university: null, course: null }],
  ])('%s', (_name, action, expected) => {
    const chosen = { ...run(...withTarget), searchAll: action.type === 'state' };
    expect(onboardingReducer(chosen, action)).toMatchObject(expected);
  });
});

describe('finishing', () => {
  const NO_GOAL_CHOICES = { motivation: null, weakSubjects: [], valeCharacter: 'friendly' };
  it.each<[string, OnboardingState, ReturnType<typeof finishPlan>]>([
    // A voice never chosen is no answer: the account keeps its own.
    ['Skip on the first step', START, { choices: { ...NO_GOAL_CHOICES, valeCharacter: null }, goal: null }],
    ['Skip on the voice step without a voice pressed', run({ type: 'next' }), { choices: { ...NO_GOAL_CHOICES, valeCharacter: null }, goal: null }],
    ['Skip on the voice step after pressing one', run({ type: 'next' }, { type: 'voice', key: 'calm' }), { choices: { ...NO_GOAL_CHOICES, valeCharacter: 'calm' }, goal: null }],
    ['Skip after going on from the voice step', run({ type: 'next' }, { type: 'next' }), { choices: NO_GOAL_CHOICES, goal: null }],
    ['yes, then Skip on "state"', run(...toAdmission, yes), { choices: { ...NO_GOAL_CHOICES, motivation: 'scores' }, goal: null }],
    ['no, with a state chosen before going back', { ...run(...toAdmission, no), state: 'Lagos' }, { choices: { ...NO_GOAL_CHOICES, motivation: 'scores' }, goal: null }],
    [
      'a state only',
      run(...toAdmission, yes, { type: 'state', name: 'Kano' }),
      { choices: { ...NO_GOAL_CHOICES, motivation: 'scores' }, goal: { state: 'Kano', universityId: null, universityName: null, courseId: null, courseName: null, targetYear: 2027 } },
    ],
    [
      'everything chosen',
      run({ type: 'voice', key: 'coach' }, { type: 'toggleSubject', key: 'Physics' }, ...withTarget, { type: 'year', year: 2028 }),
      {
        choices: { motivation: 'scores', weakSubjects: ['Physics'], valeCharacter: 'coach' },
        goal: { state: 'Lagos', universityId: 12, universityName: 'University of Lagos', courseId: 7, courseName: 'Law', targetYear: 2028 },
      },
    ],
    [
      'built-in rows, whose ids the account does not know',
      { ...run(...withTarget), university: LOCAL_UNI, course: LOCAL_LAW },
      { choices: { ...NO_GOAL_CHOICES, motivation: 'scores' }, goal: { state: 'Lagos', universityId: null, universityName: 'University of Lagos', courseId: null, courseName: 'Law', targetYear: 2027 } },
    ],
  ])('%s', (_name, state, plan) => {
    expect(finishPlan(state)).toEqual(plan);
  });

  it.each([
    ['a session with a token', { token: 'tok', name: 'Ada' }, 'MainTabs'],
    ['a stored user without a token', { name: 'Ada' }, 'Welcome'],
    ['no session', null, 'Welcome'],
  ] as const)('with %s ends on %s', (_name, session, route) => {
    expect(finishRoute(session)).toBe(route);
  });
});

describe('texts', () => {
  it.each([
    ['the first word of the name', { name: '  Chiamaka Obi ', fullName: 'Someone Else' }, 'Chiamaka'],
    ['else of the full name', { name: ' ', fullName: 'Tunde Bakare' }, 'Tunde'],
    ['none without either', {}, null],
    ['none signed out', null, null],
  ])('the first name: %s', (_name, user, first) => {
    expect(firstNameOf(user)).toBe(first);
  });

  it.each([
    ["one state's list", UNILAG, false, 'Akoka'],
    ['every university, with the state as shown', FCT_UNI, true, 'Abuja · FCT (Abuja)'],
    ['every university, a row without a city', { ...UNILAG, city: '' }, true, 'Lagos'],
  ])('the university sub-label: %s', (_name, row, searchAll, label) => {
    expect(universitySublabel(row, searchAll)).toBe(label);
  });

  it.each([
    [false, { title: 'Universities in FCT (Abuja)', placeholder: 'Search', emptyHint: 'Try searching every university instead.', scopeLabel: 'Search every university', scopeIcon: 'globe-outline' }],
    [true, { title: 'Find your university', placeholder: 'Search all universities', scopeLabel: 'Back to FCT (Abuja)', scopeIcon: 'location' }],
  ])('the university step while searching everything is %s', (searchAll, texts) => {
    expect(universityStepTexts('Federal Capital Territory', searchAll)).toMatchObject(texts);
  });

  it('the done texts name the student, the voice, the subjects and the aim', () => {
    const state = { ...run({ type: 'voice', key: 'strict' }, { type: 'toggleSubject', key: 'Physics' }, { type: 'toggleSubject', key: 'CRK' }, ...withTarget) };
    expect(doneTexts(state, { name: 'Ada Obi' }, VALE_VOICES)).toEqual({
      title: "You're set, Ada",
      line: 'Good. Now the real work starts. No excuses.',
      focusing: 'Physics · CRK',
      aimingFor: 'Law at UNILAG',
    });
    expect(doneTexts({ ...START, university: FCT_UNI }, null, VALE_VOICES)).toEqual({ title: "You're all set", line: "I'll be with you every step. Let's get started.", focusing: null, aimingFor: null });
    expect(doneTexts({ ...state, university: FCT_UNI }, null, VALE_VOICES).aimingFor).toBe('Law at University of Abuja');
  });
});

describe('the voices from the server', () => {
  const keys = (voices: { key: string; name: string }[]) => voices.map((voice) => `${voice.key}:${voice.name}`);

  it('renames a voice in place, keeping the set and the order, and ignores other keys', () => {
    const voices = overlayVoices(VALE_VOICES, { characters: [{ key: 'ghost', name: 'Ghost' }, { key: 'coach', name: 'Coach Bola', sample: 'Again!' }] });
    expect(keys(voices)).toEqual(['friendly:Friendly', 'strict:Strict', 'sarcastic:Nigerian sarcastic', 'calm:Calm', 'coach:Coach Bola']);
    expect(voices[4]).toEqual({ ...VALE_VOICES[4], name: 'Coach Bola', sample: 'Again!' });
  });

  it('keeps the built-in values where the server sends unusable ones', () => {
    const [friendly] = overlayVoices(VALE_VOICES, { characters: [{ key: 'friendly', name: '', mood: 'furious', outfit: 'cape', reaction: 'dance', blurb: 3 }] });
    expect(friendly).toEqual(VALE_VOICES[0]);
    const [calm] = overlayVoices([VALE_VOICES[3] as (typeof VALE_VOICES)[number]], { characters: [{ key: 'calm', mood: 'happy', outfit: null, reaction: 'cheer' }] });
    expect(calm).toMatchObject({ mood: 'happy', outfit: null, reaction: 'cheer' });
  });

  it.each([['no list', { characters: 'none' }], ['not an object', null], ['a bare list', [{ key: 'coach', name: 'X' }]]])('leaves the built-in voices with %s', (_name, reply) => {
    expect(overlayVoices(VALE_VOICES, reply)).toEqual(VALE_VOICES);
  });
});
