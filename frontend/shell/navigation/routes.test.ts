// @vitest-environment node
import { expect, it } from 'vitest';
import { ROUTE_NAMES, ROUTES } from './routes';

it('lists every route in stack order, Splash first', () => {
  expect(ROUTE_NAMES).toHaveLength(45);
  expect(ROUTE_NAMES[0]).toBe('Splash');
});

it.each([
  ['Games', 'Games'],
  ['ExamCategory', 'UTME practice'],
  ['StudyMaterials', 'Study Materials'],
  ['StudyMaterialDetail', 'Study materials'],
  ['ReferralProgram', 'Referral programme'],
  ['ValeChat', 'Vale AI'],
  ['Duel', 'Quiz duels'],
  ['Welcome', null],
  ['GuestPractice', null],
  ['HelpSupport', null],
  ['VideoPlayer', null],
  ['Onboarding', null],
] as const)('the gate title of %s is %s', (name, gate) => {
  expect(ROUTES[name].gate).toBe(gate);
});

it('draws only the main tabs, the quiz and the PDF reader at full width', () => {
  expect(ROUTE_NAMES.filter((name) => ROUTES[name].card === 'full')).toEqual(['MainTabs', 'Quiz', 'PDFViewer']);
});

it('turns the back gesture off only for onboarding and the duel', () => {
  expect(ROUTE_NAMES.filter((name) => 'gestureBack' in ROUTES[name])).toEqual(['Onboarding', 'Duel']);
});
