import { type InputHTMLAttributes, useId, useState } from 'react';
import { Icon, type IconName } from '../shell/widgets/Icon';
import { useTheme } from '../shell/theme/ThemeContext';

export const ERROR_RED = '#EF4444';

type KeyboardType = 'default' | 'email-address' | 'numeric' | 'phone-pad';
type AutoCapitalize = 'none' | 'sentences' | 'words' | 'characters';

const INPUT_MODE: Record<KeyboardType, InputHTMLAttributes<HTMLInputElement>['inputMode']> = {
  default: 'text',
  'email-address': 'email',
  numeric: 'numeric',
  'phone-pad': 'tel',
};

export interface AuthTextFieldProps
  extends Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'placeholder' | 'autoCapitalize' | 'type'> {
  value: string;
  onChangeText: (text: string) => void;
  placeholder?: string;
  label?: string;
  icon?: IconName;
  isPassword?: boolean;
  /** Text under the field; a single blank marks the field without saying why. */
  error?: string | null;
  hint?: string;
  onFocusChange?: (focused: boolean) => void;
  onRevealChange?: (revealed: boolean) => void;
  keyboardType?: KeyboardType;
  autoCapitalize?: AutoCapitalize;
}

export function AuthTextField({
  value,
  onChangeText,
  placeholder,
  label,
  icon,
  isPassword = false,
  error,
  hint,
  onFocusChange,
  onRevealChange,
  keyboardType = 'default',
  autoCapitalize = 'sentences',
  ...inputProps
}: AuthTextFieldProps) {
  const { theme } = useTheme();
  const [focused, setFocused] = useState(false);
  const [revealed, setRevealed] = useState(false);
  const inputId = useId();
  const noteId = useId();
  const hasError = Boolean(error);
  const errorText = error?.trim();
  const note = errorText || (!hasError ? hint : undefined);

  const borderColor = hasError ? ERROR_RED : focused ? theme.primary : theme.border;
  const iconColor = hasError ? ERROR_RED : focused ? theme.primary : theme.textSecondary;

  const flipReveal = () => {
    const next = !revealed;
    setRevealed(next);
    onRevealChange?.(next);
  };

  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>
      {label ? (
        <label htmlFor={inputId} style={{ color: theme.text, fontWeight: 600, fontSize: 14 }}>
          {label}
        </label>
      ) : null}
      <div
        data-testid="auth-field-box"
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 10,
          padding: '0 12px',
          minHeight: 48,
          borderRadius: 12,
          background: theme.card,
          border: `${hasError || focused ? '1.8' : '1.2'}px solid ${borderColor}`,
          transition: 'border-color 180ms',
        }}
      >
        {icon ? <Icon name={icon} size={19} color={iconColor} /> : null}
        <input
          {...inputProps}
          id={inputId}
          value={value}
          placeholder={placeholder}
          aria-label={label || placeholder}
          aria-invalid={hasError || undefined}
          aria-describedby={note ? noteId : undefined}
          type={isPassword && !revealed ? 'password' : keyboardType === 'email-address' ? 'email' : 'text'}
          inputMode={INPUT_MODE[keyboardType]}
          autoCapitalize={autoCapitalize}
          onChange={(event) => {
            onChangeText(event.target.value);
          }}
          onFocus={(event) => {
            setFocused(true);
            onFocusChange?.(true);
            inputProps.onFocus?.(event);
          }}
          onBlur={(event) => {
            setFocused(false);
            onFocusChange?.(false);
            inputProps.onBlur?.(event);
          }}
          style={{
            flex: 1,
            minWidth: 0,
            border: 'none',
            outline: 'none',
            background: 'transparent',
            color: theme.text,
            caretColor: theme.primary,
            accentColor: theme.primary,
            font: 'inherit',
            fontSize: 16,
            padding: '12px 0',
          }}
        />
        {isPassword ? (
          <button
            type="button"
            aria-label={revealed ? 'Hide password' : 'Show password'}
            onClick={flipReveal}
            style={{ background: 'none', border: 'none', padding: 12, margin: -12, cursor: 'pointer', display: 'flex' }}
          >
            <Icon name={revealed ? 'eye-outline' : 'eye-off-outline'} size={20} color={theme.textSecondary} />
          </button>
        ) : null}
      </div>
      {note ? (
        <div id={noteId} style={{ fontSize: 13, color: errorText ? ERROR_RED : theme.textSecondary }}>
          {note}
        </div>
      ) : null}
    </div>
  );
}
