import { type CSSProperties, type KeyboardEvent, useEffect, useId, useLayoutEffect, useRef } from 'react';
import { FONT, statusColours, type ThemePalette } from '../theme/theme';

export interface DialogButton {
  text: string;
  /** "cancel" marks the button that Escape stands for. */
  style?: 'default' | 'cancel' | 'destructive';
  onPress?: () => void;
}

export interface AlertDialogProps {
  title: string;
  message: string;
  /** At least one; drawn in this order. */
  buttons: readonly DialogButton[];
  /** The button that Escape presses and that holds the focus first. */
  cancelIndex: number;
  /** Called with the index of the pressed button, at most once per dialog. */
  onAnswer: (index: number) => void;
  theme: ThemePalette;
}

// The fill of a destructive main choice, under white text.
const DANGER = '#DC2626';
/** Above the desktop scroll buttons, the only other layer fixed over the page. */
export const DIALOG_LAYER_Z = 2147483001;

function buttonLook(role: 'cancel' | 'main' | 'other', danger: boolean, theme: ThemePalette): CSSProperties {
  const base: CSSProperties = {
    minHeight: 44,
    padding: '10px 16px',
    borderRadius: 12,
    fontFamily: FONT.semiBold,
    fontSize: 15,
    cursor: 'pointer',
    border: '1px solid transparent',
    background: 'transparent',
    color: theme.text,
  };
  if (role === 'cancel') return { ...base, borderColor: theme.border, background: theme.background };
  if (role === 'main') {
    const fill = danger ? DANGER : theme.primaryFill;
    return { ...base, borderColor: fill, background: fill, color: '#FFFFFF', fontFamily: FONT.bold };
  }
  return { ...base, color: danger ? statusColours(theme).danger : theme.primary };
}

/**
 * A small modal question in the page itself, so its buttons carry the caller's own words. The
 * focus stays inside while it is open and goes back where it was when it closes; Escape presses
 * the cancel button. The last button that is not the cancel one is drawn as the main choice.
 */
export function AlertDialog({ title, message, buttons, cancelIndex, onAnswer, theme }: AlertDialogProps) {
  const titleId = useId();
  const messageId = useId();
  const panel = useRef<HTMLDivElement>(null);
  const answered = useRef(false);
  const answer = useRef(onAnswer);
  useLayoutEffect(() => {
    answer.current = onAnswer;
  });

  const press = (index: number) => {
    if (answered.current) return;
    answered.current = true;
    answer.current(index);
  };

  const mainIndex = cancelIndex === buttons.length - 1 ? buttons.length - 2 : buttons.length - 1;

  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const element = panel.current;
    const focusCancel = () => element?.querySelectorAll<HTMLButtonElement>('button')[cancelIndex]?.focus();
    focusCancel();
    // Whatever takes the focus behind the dialog (a screen that draws meanwhile) gives it back.
    const keepFocus = (event: FocusEvent) => {
      if (element && event.target instanceof Node && !element.contains(event.target)) focusCancel();
    };
    document.addEventListener('focusin', keepFocus);
    return () => {
      document.removeEventListener('focusin', keepFocus);
      if (before?.isConnected) before.focus();
    };
    // The first focus goes once, when the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Keys stay with the dialog: the screen underneath never sees them.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    event.stopPropagation();
    if (event.key === 'Escape') {
      event.preventDefault();
      press(cancelIndex);
      return;
    }
    if (event.key !== 'Tab') return;
    const choices = [...(panel.current?.querySelectorAll<HTMLButtonElement>('button') ?? [])];
    if (choices.length === 0) return;
    event.preventDefault();
    const at = choices.indexOf(document.activeElement as HTMLButtonElement);
    const step = event.shiftKey ? -1 : 1;
    const next = at === -1 ? 0 : (at + step + choices.length) % choices.length;
    choices[next]?.focus();
  };

  const scrim: CSSProperties = {
    position: 'fixed',
    inset: 0,
    zIndex: DIALOG_LAYER_Z,
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    padding: 20,
    boxSizing: 'border-box',
    background: 'rgba(2, 6, 23, 0.55)',
  };
  const look: CSSProperties = {
    width: '100%',
    maxWidth: 440,
    maxHeight: '100%',
    overflowY: 'auto',
    boxSizing: 'border-box',
    padding: '22px 22px 18px',
    borderRadius: 16,
    background: theme.card,
    color: theme.text,
    border: `1px solid ${theme.border}`,
    boxShadow: '0 18px 48px rgba(0, 0, 0, 0.35)',
    fontFamily: FONT.regular,
  };
  const hasTitle = title !== '';
  const hasMessage = message !== '';

  return (
    // A press on the scrim keeps the focus in the dialog and answers nothing.
    <div style={scrim} onMouseDown={(event) => { if (event.target === event.currentTarget) event.preventDefault(); }}>
      <div
        ref={panel}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={hasTitle ? titleId : undefined}
        aria-label={hasTitle ? undefined : message}
        aria-describedby={hasTitle && hasMessage ? messageId : undefined}
        style={look}
        onKeyDown={onKeyDown}
      >
        {hasTitle && (
          <h2 id={titleId} style={{ margin: 0, fontFamily: FONT.bold, fontSize: 19, lineHeight: 1.3 }}>
            {title}
          </h2>
        )}
        {hasMessage && (
          <p id={messageId} style={{ margin: hasTitle ? '10px 0 0' : 0, color: theme.textSecondary, fontSize: 15, lineHeight: 1.5, whiteSpace: 'pre-line' }}>
            {message}
          </p>
        )}
        <div style={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'flex-end', gap: 10, marginTop: 20 }}>
          {buttons.map((button, index) => {
            const role = index === cancelIndex && buttons.length > 1 ? 'cancel' : index === mainIndex || buttons.length === 1 ? 'main' : 'other';
            return (
              <button
                // Buttons are fixed for the dialog's life.
                key={index}
                type="button"
                style={buttonLook(role, button.style === 'destructive', theme)}
                onClick={() => { press(index); }}
              >
                {button.text}
              </button>
            );
          })}
        </div>
      </div>
    </div>
  );
}
