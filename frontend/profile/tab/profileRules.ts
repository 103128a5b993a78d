// The Profile tab's rules: who is shown, which rows stand in which group, and the tab's words.
import { isRecord, nonEmptyText } from '../../shell/json';
import type { RouteName } from '../../shell/navigation/routes';
import type { IconName } from '../../shell/widgets/Icon';

export interface ShownIdentity {
  name: string;
  email: string;
  initials: string;
}

/** The first letters of the name's first two words, in capitals; "S" without any. */
export function initialsOf(name: string): string {
  const letters = name
    .trim()
    .split(/\s+/)
    .filter((word) => word !== '')
    .slice(0, 2)
    .map((word) => Array.from(word)[0] ?? '')
    .join('')
    .toUpperCase();
  return letters === '' ? 'S' : letters;
}

/** The name and e-mail of a user record or stored session: its own fields, else its nested `user`'s. */
export function shownIdentity(record: unknown): ShownIdentity {
  const own = isRecord(record) ? record : {};
  const nested = isRecord(own.user) ? own.user : {};
  const name = nonEmptyText(own.name) ?? nonEmptyText(nested.name) ?? 'Student';
  const email = nonEmptyText(own.email) ?? nonEmptyText(nested.email) ?? '';
  return { name, email, initials: initialsOf(name) };
}

export type RowSetting = 'news' | 'aiSharing' | 'cameo' | 'darkMode';
export type RowAction = 'deleteAccount' | 'privacy' | 'terms' | 'rate';

export type RowKind =
  | { kind: 'link'; route: RouteName }
  | { kind: 'action'; action: RowAction }
  | { kind: 'switch'; setting: RowSetting; spoken: string }
  | { kind: 'info' };

export type ProfileRow = { key: string; icon: IconName; title: string; subtitle?: string } & RowKind;

export interface RowGroup {
  title: string;
  rows: ProfileRow[];
}

export interface RowContext {
  isGuest: boolean;
  /** Whether a route has its screen yet; rows to a screen that is not there are left out. */
  canOpen: (route: RouteName) => boolean;
  privacyUrl: string;
  termsUrl: string;
  storeUrl: string;
  version: string;
}

export const aboutLine = (version: string): string => `Mentorvale UTME · version ${version}`;

const link = (key: string, icon: IconName, title: string, route: RouteName, subtitle?: string): ProfileRow => ({
  key,
  icon,
  title,
  kind: 'link',
  route,
  ...(subtitle === undefined ? {} : { subtitle }),
});

const STUDY_ROWS: readonly ProfileRow[] = [
  link('performance', 'bar-chart-outline', 'My performance', 'Performance', 'Accuracy and marks lost, subject by subject'),
  link('admissionGoal', 'school-outline', 'My admission goal', 'AdmissionGoal', 'Course, university and the mark to beat'),
  link('valeCharacter', 'chatbubbles-outline', 'How Vale talks to you', 'ValeCharacter', 'Friendly, strict, Naija sarcastic and more'),
  link('offline', 'download-outline', 'Offline downloads', 'OfflineDownloads', 'Practise and sit mock exams without data'),
  link('studyGroups', 'people-outline', 'Study groups', 'StudyGroups', 'WhatsApp groups for your field'),
  link('referral', 'wallet-outline', 'Earn with Mentorvale', 'ReferralProgram', 'Share your code, earn from every payment'),
];

const ACCOUNT_ROWS: readonly ProfileRow[] = [
  link('editProfile', 'person', 'Edit profile', 'EditProfile', 'Name and phone number'),
  link('changePassword', 'lock-closed', 'Change password', 'ChangePassword'),
  { key: 'deleteAccount', icon: 'trash-outline', title: 'Delete my account', subtitle: 'Permanently delete your account and personal study data', kind: 'action', action: 'deleteAccount' },
];

const NEWS_ROW: ProfileRow = { key: 'news', icon: 'notifications-outline', title: 'News and offers', subtitle: 'Occasional Mentorvale news and offers by notification', kind: 'switch', setting: 'news', spoken: 'News and offers notifications' };
const AI_ROW: ProfileRow = { key: 'aiSharing', icon: 'sparkles', title: 'Vale AI data sharing', subtitle: 'Lets Vale use your messages and notes to answer you', kind: 'switch', setting: 'aiSharing', spoken: 'Vale AI data sharing' };
const CAMEO_ROW: ProfileRow = { key: 'cameo', icon: 'flash-outline', title: 'Vale drops by', subtitle: 'Now and then Vale pops in for a little dance', kind: 'switch', setting: 'cameo', spoken: 'Vale drops by now and then' };
const DARK_ROW: ProfileRow = { key: 'darkMode', icon: 'moon-outline', title: 'Dark mode', kind: 'switch', setting: 'darkMode', spoken: 'Dark mode' };

/** The tab's groups, top to bottom; a group whose rows are all left out is left out too. */
export function profileGroups(context: RowContext): RowGroup[] {
  const { isGuest, canOpen } = context;
  const support: (ProfileRow | false)[] = [
    context.privacyUrl !== '' && { key: 'privacy', icon: 'shield-checkmark', title: 'Privacy Policy', kind: 'action', action: 'privacy' },
    context.termsUrl !== '' && { key: 'terms', icon: 'document-text-outline', title: 'Terms of Use', kind: 'action', action: 'terms' },
    link('help', 'help-circle-outline', 'Help & support', 'HelpSupport'),
    !isGuest && context.storeUrl !== '' && { key: 'rate', icon: 'star-outline', title: 'Rate Mentorvale', subtitle: 'Opens your app store', kind: 'action', action: 'rate' },
    { key: 'about', icon: 'information-circle-outline', title: 'About', subtitle: aboutLine(context.version), kind: 'info' },
  ];
  const groups: RowGroup[] = isGuest
    ? [
        { title: 'PREFERENCES', rows: [DARK_ROW] },
        { title: 'SUPPORT', rows: support.filter((row) => row !== false) },
      ]
    : [
        { title: 'STUDY', rows: [...STUDY_ROWS] },
        { title: 'ACCOUNT', rows: [...ACCOUNT_ROWS] },
        { title: 'PREFERENCES', rows: [NEWS_ROW, AI_ROW, CAMEO_ROW, DARK_ROW] },
        { title: 'SUPPORT', rows: support.filter((row) => row !== false) },
      ];
  return groups
    .map((group) => ({ ...group, rows: group.rows.filter((row) => row.kind !== 'link' || canOpen(row.route)) }))
    .filter((group) => group.rows.length > 0);
}

export interface ConfirmWords {
  title: string;
  message: string;
  cancel: string;
  confirm: string;
}

export const DELETE_WORDS: ConfirmWords = {
  title: 'Delete your account?',
  message: 'Your Mentorvale account and personal study data will be deleted. Some payment records may be retained in anonymised form for accounting.',
  cancel: 'Cancel',
  confirm: 'Delete account',
};

export const SIGN_OUT_WORDS: ConfirmWords = {
  title: 'Sign out',
  message: 'You will need your password to sign back in.',
  cancel: 'Cancel',
  confirm: 'Sign out',
};

export const EXIT_GUEST_WORDS: ConfirmWords = {
  title: 'Leave guest mode?',
  message: 'You can continue browsing later, or sign in to unlock all Mentorvale features.',
  cancel: 'Stay as guest',
  confirm: 'Exit guest mode',
};

export const OFFLINE_CHIP = 'Offline — showing your saved details';

export const GUEST_WORDS = {
  title: 'Guest mode',
  subtitle: 'Browsing without an account',
  pill: 'GUEST',
  cardTitle: 'Get the full Mentorvale experience',
  cardText:
    'As a guest you can explore Home, watch available videos and try free practice questions. Create an account to unlock full CBT practice, study materials, progress tracking, Vale AI and other member features.',
  signUp: 'Create an account',
  signIn: 'I already have an account · Sign in',
} as const;

export const newsToast = (on: boolean): string => (on ? 'News and offers on' : 'News and offers off');
