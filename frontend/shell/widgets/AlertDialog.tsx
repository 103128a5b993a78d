import { useId, useLayoutEffect, useRef } from 'react';
import { FONT, type ThemePalette } from '../theme/theme';
import { useModalFocus } from './modalFocus';
import { modalButton, modalPanel, modalScrim } from './modalLook';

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

  const onKeyDown = useModalFocus(
    panel,
    () => panel.current?.querySelectorAll<HTMLButtonElement>('button')[cancelIndex]?.focus(),
    () => { press(cancelIndex); },
  );

  const scrim = modalScrim(0.55);
  const look = { ...modalPanel(theme, 440), padding: '22px 22px 18px' };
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
                style={modalButton(role, button.style === 'destructive', theme)}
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
