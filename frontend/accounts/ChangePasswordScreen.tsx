import { type CSSProperties, useId, useState } from 'react';
import { authService } from '../shell/session/authService';
import { Icon } from '../shell/widgets/Icon';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { ScreenHeader } from '../shell/widgets/ScreenHeader';
import { useTheme } from '../shell/theme/ThemeContext';
import { useMounted } from '../shell/useMounted';
import { showToast } from '../shell/toast';
import { Spinner } from '../shell/widgets/Spinner';
import { passwordChangeFailure, passwordChangeProblem } from './profileRules';

/** Changes the password; the backend sends new tokens, which the account service keeps. */
export function ChangePasswordScreen({ navigation }: ScreenProps<'ChangePassword'>) {
  const { theme } = useTheme();
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [busy, setBusy] = useState(false);
  const mounted = useMounted();

  async function update() {
    if (busy) return;
    const problem = passwordChangeProblem(current, next, confirmation);
    if (problem) {
      showToast({ type: 'error', text1: 'Error', text2: problem });
      return;
    }
    setBusy(true);
    try {
      await authService.changePassword(current, next);
      showToast({ type: 'success', text1: 'Success', text2: 'Password updated successfully' });
      if (mounted.current) navigation.goBack();
    } catch (error) {
      showToast({ type: 'error', text1: 'Error', text2: passwordChangeFailure(error) });
    } finally {
      if (mounted.current) setBusy(false);
    }
  }

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background, color: theme.text, fontFamily: 'DMSans-Regular, system-ui, sans-serif' }}>
      <ScreenHeader title="Change Password" showBack onBack={() => { navigation.goBack(); }} />
      <form
        id="change-password"
        style={{ flex: 1, overflowY: 'auto', padding: '20px 20px 24px' }}
        onSubmit={(event) => {
          event.preventDefault();
          void update();
        }}
      >
        <PasswordField label="Current Password" placeholder="Enter current password" value={current} onChangeText={setCurrent} autoComplete="current-password" />
        <hr style={{ margin: '8px 0 20px', border: 'none', borderTop: `1px solid ${theme.border}` }} />
        <PasswordField label="New Password" placeholder="Enter new password" value={next} onChangeText={setNext} autoComplete="new-password" />
        <PasswordField label="Confirm New Password" placeholder="Re-enter new password" value={confirmation} onChangeText={setConfirmation} autoComplete="new-password" />
        <p style={{ margin: '4px 0 0', color: theme.textSecondary, fontSize: 13 }}>Password must be at least 8 characters long and include numbers and symbols.</p>
      </form>
      <footer style={{ padding: '12px 20px 20px', borderTop: `1px solid ${theme.border}`, background: theme.card }}>
        <button
          type="submit"
          form="change-password"
          disabled={busy}
          aria-label="Update Password"
          style={{ display: 'flex', justifyContent: 'center', alignItems: 'center', width: '100%', height: 52, border: 'none', borderRadius: 14, background: theme.primaryFill, color: '#FFFFFF', fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 16, cursor: 'pointer', opacity: busy ? 0.7 : 1 }}
        >
          {busy ? <Spinner label="Updating the password" /> : 'Update Password'}
        </button>
      </footer>
    </div>
  );
}

interface PasswordFieldProps {
  label: string;
  placeholder: string;
  value: string;
  onChangeText: (text: string) => void;
  autoComplete: string;
}

function PasswordField({ label, placeholder, value, onChangeText, autoComplete }: PasswordFieldProps) {
  const { theme } = useTheme();
  const id = useId();
  const [shown, setShown] = useState(false);
  const [focused, setFocused] = useState(false);
  // The box shows the focus, as the sign-in fields do, so the input inside it draws no ring.
  const box: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    gap: 10,
    height: 48,
    padding: '0 12px',
    borderRadius: 12,
    border: focused ? `1.8px solid ${theme.primary}` : `1.2px solid ${theme.border}`,
    background: theme.card,
  };
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 6, marginBottom: 16 }}>
      <label htmlFor={id} style={{ fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 14 }}>
        {label}
      </label>
      <div style={box}>
        <Icon name="lock-closed" size={18} color={theme.textSecondary} />
        <input
          id={id}
          type={shown ? 'text' : 'password'}
          value={value}
          placeholder={placeholder}
          autoComplete={autoComplete}
          autoCapitalize="none"
          spellCheck={false}
          onChange={(event) => { onChangeText(event.currentTarget.value); }}
          onFocus={() => { setFocused(true); }}
          onBlur={() => { setFocused(false); }}
          style={{ flex: 1, minWidth: 0, border: 'none', outline: 'none', background: 'transparent', color: theme.text, caretColor: theme.primary, fontSize: 15, fontFamily: 'DMSans-Regular, system-ui, sans-serif' }}
        />
        <button
          type="button"
          aria-label={shown ? `Hide ${label.toLowerCase()}` : `Show ${label.toLowerCase()}`}
          onClick={() => { setShown(!shown); }}
          style={{ display: 'flex', padding: 10, margin: -10, border: 'none', background: 'transparent', cursor: 'pointer' }}
        >
          <Icon name={shown ? 'eye-off-outline' : 'eye-outline'} size={20} color={theme.textSecondary} />
        </button>
      </div>
    </div>
  );
}
