import { type CSSProperties, type InputHTMLAttributes, useEffect, useId, useRef, useState } from 'react';
import { showDialog } from '../desktop/dialogShim';
import { useAuth } from '../shell/session/AuthContext';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { ScreenHeader } from '../shell/widgets/ScreenHeader';
import { statusColours } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { showToast } from '../shell/toast';
import { useMounted } from '../shell/useMounted';
import { Spinner } from '../shell/widgets/Spinner';
import { deleteAccount, type DeletionTexts } from './accountDeletion';
import { CONNECTION_HINT, failureText } from './authErrors';
import { avatarLetter, profileSaveFailure } from './profileRules';
import { profileService } from './profileService';

const DANGER = '#DC2626';

const DELETION_TEXTS: DeletionTexts = {
  failureTitle: 'Delete Failed',
  failureText: (error) =>
    failureText(error, {
      offline: `Your account was not deleted: Mentorvale could not be reached. ${CONNECTION_HINT}`,
      fallback: 'Could not delete account. Please try again.',
    }),
  successTitle: 'Account Deleted',
  successText: 'Your account has been permanently removed.',
};

/** Edits the student's name and phone number, and deletes the account. */
export function EditProfileScreen({ navigation }: ScreenProps<'EditProfile'>) {
  const { theme } = useTheme();
  const auth = useAuth();
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [phone, setPhone] = useState('');
  const [saving, setSaving] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const mounted = useMounted();
  // A slow load must not overwrite what the student has already typed.
  const edited = useRef({ name: false, phone: false });

  useEffect(() => {
    void profileService.load().then((fields) => {
      if (!mounted.current || !fields) return;
      if (!edited.current.name) setName(fields.name);
      setEmail(fields.email);
      if (!edited.current.phone) setPhone(fields.phone);
    });
  }, [mounted]);

  const busy = saving || deleting;

  async function save() {
    if (busy) return;
    setSaving(true);
    try {
      await profileService.save(name, phone);
      // The context's user (the side navigation's name, every greeting) follows the saved profile.
      await auth.refreshProfile();
      showToast({ type: 'success', text1: 'Success', text2: 'Profile updated successfully' });
      if (mounted.current) navigation.goBack();
    } catch (error) {
      console.warn('[EditProfileScreen] Could not save the profile:', error);
      showToast({ type: 'error', ...profileSaveFailure(error) });
    } finally {
      if (mounted.current) setSaving(false);
    }
  }

  async function removeAccount() {
    setDeleting(true);
    const deleted = await deleteAccount({ auth, navigation, texts: DELETION_TEXTS, caller: 'EditProfileScreen' });
    if (!deleted && mounted.current) setDeleting(false);
  }

  const confirmDeletion = () => {
    if (busy) return;
    showDialog(
      'Delete Account',
      'Are you absolutely sure? This action is permanent and all your progress, scores and saved work will be lost forever.',
      [
        { text: 'Cancel', style: 'cancel' },
        { text: 'Delete Permanently', style: 'destructive', onPress: () => void removeAccount() },
      ],
    );
  };

  const page: CSSProperties = { flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background, color: theme.text, fontFamily: 'DMSans-Regular, system-ui, sans-serif' };
  const button: CSSProperties = {
    display: 'flex',
    justifyContent: 'center',
    alignItems: 'center',
    width: '100%',
    height: 52,
    border: 'none',
    borderRadius: 14,
    color: '#FFFFFF',
    fontFamily: 'DMSans-Bold, system-ui, sans-serif',
    fontSize: 16,
    cursor: 'pointer',
  };

  return (
    <div style={page}>
      <ScreenHeader title="Edit Profile" showBack onBack={() => { navigation.goBack(); }} />
      <div style={{ flex: 1, overflowY: 'auto', padding: '20px 20px 24px' }}>
        <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 8, marginBottom: 24 }}>
          <div aria-hidden="true" style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 88, height: 88, borderRadius: 44, background: theme.primaryFill, color: '#FFFFFF', fontSize: 36, fontFamily: 'DMSans-Bold, system-ui, sans-serif' }}>
            {avatarLetter(name)}
          </div>
          <span style={{ color: theme.primary, fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 14 }}>Change Photo</span>
        </div>

        <ProfileField label="Full Name" value={name} onChangeText={(text) => { edited.current.name = true; setName(text); }} placeholder="Enter your full name" autoComplete="name" autoCapitalize="words" />
        <ProfileField label="Email Address" value={email} placeholder="Enter your email" readOnly />
        <ProfileField label="Phone Number" value={phone} onChangeText={(text) => { edited.current.phone = true; setPhone(text); }} placeholder="Enter your phone number" type="tel" inputMode="tel" autoComplete="tel" />

        <section aria-label="Danger Zone" style={{ marginTop: 28, padding: 16, borderRadius: 14, border: '1px solid #FECACA', background: theme.mode === 'light' ? '#FEF2F2' : 'transparent' }}>
          <h2 style={{ margin: '0 0 12px', color: statusColours(theme).danger, fontSize: 15, fontFamily: 'DMSans-Bold, system-ui, sans-serif' }}>Danger Zone</h2>
          <button type="button" onClick={confirmDeletion} disabled={busy} style={{ ...button, height: 46, background: DANGER, opacity: busy ? 0.6 : 1 }}>
            {deleting ? <Spinner label="Deleting the account" /> : 'Delete My Account'}
          </button>
        </section>
      </div>
      <footer style={{ padding: '12px 20px 20px', borderTop: `1px solid ${theme.border}`, background: theme.card }}>
        <button type="button" onClick={() => void save()} disabled={busy} aria-label="Save Changes" style={{ ...button, background: theme.primaryFill, opacity: busy ? 0.7 : 1 }}>
          {saving ? <Spinner label="Saving" /> : 'Save Changes'}
        </button>
      </footer>
    </div>
  );
}

interface ProfileFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange'> {
  label: string;
  value: string;
  onChangeText?: (text: string) => void;
}

function ProfileField({ label, value, onChangeText, readOnly, ...input }: ProfileFieldProps) {
  const { theme } = useTheme();
  const id = useId();
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 6, marginBottom: 16 }}>
      <label htmlFor={id} style={{ fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 14 }}>
        {label}
      </label>
      <input
        id={id}
        value={value}
        readOnly={readOnly}
        aria-readonly={readOnly}
        onChange={(event) => onChangeText?.(event.currentTarget.value)}
        style={{
          height: 48,
          padding: '0 14px',
          borderRadius: 12,
          border: `1.2px solid ${theme.border}`,
          background: theme.card,
          color: theme.text,
          caretColor: theme.primary,
          fontSize: 15,
          fontFamily: 'DMSans-Regular, system-ui, sans-serif',
          opacity: readOnly ? 0.6 : 1,
        }}
        {...input}
      />
    </div>
  );
}
