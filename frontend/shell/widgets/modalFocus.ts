import { type KeyboardEvent, type RefObject, useEffect, useLayoutEffect, useRef } from 'react';

/**
 * The keyboard of a modal panel. As it opens the focus goes where `focusFirst` puts it, and back
 * where it was when the panel closes; meanwhile it stays inside: whatever takes it behind the panel
 * (a screen that draws meanwhile) gives it back through `focusFirst`. The key handler, for the
 * panel's `onKeyDown`, keeps keys from the screen underneath, takes Escape as `onEscape` and moves
 * Tab and Shift+Tab round the panel's buttons that can be pressed.
 */
export function useModalFocus(panel: RefObject<HTMLElement | null>, focusFirst: () => void, onEscape: () => void): (event: KeyboardEvent<HTMLElement>) => void {
  const latest = useRef({ focusFirst, onEscape });
  useLayoutEffect(() => {
    latest.current = { focusFirst, onEscape };
  });

  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const element = panel.current;
    latest.current.focusFirst();
    const keepFocus = (event: FocusEvent) => {
      if (element && event.target instanceof Node && !element.contains(event.target)) latest.current.focusFirst();
    };
    document.addEventListener('focusin', keepFocus);
    return () => {
      document.removeEventListener('focusin', keepFocus);
      if (before?.isConnected) before.focus();
    };
  }, [panel]);

  return (event) => {
    event.stopPropagation();
    if (event.key === 'Escape') {
      event.preventDefault();
      latest.current.onEscape();
      return;
    }
    if (event.key !== 'Tab') return;
    const choices = [...(panel.current?.querySelectorAll<HTMLButtonElement>('button:not([disabled])') ?? [])];
    if (choices.length === 0) return;
    event.preventDefault();
    const at = choices.indexOf(document.activeElement as HTMLButtonElement);
    const step = event.shiftKey ? -1 : 1;
    const next = at === -1 ? 0 : (at + step + choices.length) % choices.length;
    choices[next]?.focus();
  };
}
