import { type CSSProperties, useEffect, useRef, useState } from 'react';
import { Mascot, type MascotHandle } from '../shell/mascot/Mascot';
import { MASCOT_NAME } from '../shell/mascot/mascotCopy';
import { type TutorVoice, VALE_VOICES, voiceOf } from '../shell/mascot/voices';
import { useReducedMotion } from '../shell/reducedMotion';
import { apiClient } from '../shell/session/apiClient';
import { FONT } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { useLatestRequest } from '../shell/useLatestRequest';
import { Chip } from '../shell/widgets/Chip';
import { overlayVoices } from './onboardingRules';
import { useTimers } from './useTimers';
import { haptic } from '../shell/haptics';

export const TYPING_STEP_MS = 18;
export const TYPING_STEP_CHARS = 2;
export const REACTION_DELAY_MS = 60;

export interface VoicePickerProps {
  /** The chosen voice's key. */
  value: string;
  onChange: (key: string) => void;
}

/** The text typing itself in: two more characters every 18 ms, or all of it at once. */
function useTyping(text: string, instant: boolean): { shown: string; complete: boolean } {
  const characters = Array.from(text);
  const total = characters.length;
  const [typed, setTyped] = useState({ text, count: 0 });
  // A new text starts empty again.
  const count = instant ? total : typed.text === text ? Math.min(typed.count, total) : 0;
  const complete = count >= total;
  useEffect(() => {
    if (complete) return undefined;
    const timer = setInterval(() => {
      setTyped((current) => ({ text, count: (current.text === text ? current.count : 0) + TYPING_STEP_CHARS }));
    }, TYPING_STEP_MS);
    return () => {
      clearInterval(timer);
    };
  }, [text, complete]);
  return { shown: characters.slice(0, count).join(''), complete };
}

/** Each of Vale's voices, heard on a worked mistake, with a chip to choose it. */
export function VoicePicker({ value, onChange }: VoicePickerProps) {
  const { theme } = useTheme();
  const reduced = useReducedMotion();
  const [voices, setVoices] = useState<readonly TutorVoice[]>(VALE_VOICES);
  const mascot = useRef<MascotHandle>(null);
  const timers = useTimers();
  const run = useLatestRequest();

  useEffect(() => {
    // Asked without the session's token: this runs before sign-in, and a refusal must not end guest mode.
    void run(
      () => apiClient.get('/vale/characters/list', undefined, { anonymous: true }),
      ({ data }) => {
        setVoices(overlayVoices(VALE_VOICES, data));
      },
      () => undefined,
    );
  }, [run]);

  const voice = voices.find((entry) => entry.key === value) ?? voiceOf(value);
  const { shown, complete } = useTyping(voice.sample, reduced);

  const choose = (next: TutorVoice) => {
    if (next.key === value) return;
    onChange(next.key);
    haptic('light');
    const { reaction } = next;
    if (reaction) timers.later(() => mascot.current?.[reaction](), REACTION_DELAY_MS);
  };

  const small: CSSProperties = { margin: 0, fontFamily: FONT.regular, fontSize: 14, color: theme.textSecondary, textAlign: 'center' };
  return (
    <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 14 }}>
      <p style={{ ...small, fontFamily: FONT.medium }}>Say you get a Chemistry question wrong. I&apos;d say:</p>
      <div
        aria-live="polite"
        data-part="sample"
        style={{ alignSelf: 'stretch', minHeight: 72, padding: '14px 16px', borderRadius: 18, background: theme.tint, border: `1px solid ${theme.border}`, color: theme.text, fontFamily: FONT.medium, fontSize: 16, lineHeight: 1.45 }}
      >
        {shown}
        {!complete && (
          <span aria-hidden="true" style={{ color: theme.primary }}>
            ▍
          </span>
        )}
      </div>
      <Mascot ref={mascot} size={132} mood={voice.mood} outfit={voice.outfit} />
      <div role="radiogroup" aria-label={`${MASCOT_NAME}'s voice`} style={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'center', gap: 8 }}>
        {voices.map((entry) => (
          <Chip key={entry.key} kind="radio" label={entry.name} on={entry.key === voice.key} onPress={() => { choose(entry); }} />
        ))}
      </div>
      <p style={{ ...small, color: theme.text, fontSize: 15 }}>{voice.blurb}</p>
      <p style={{ ...small, fontSize: 13 }}>Only how I talk changes, never how carefully I check things. Change it any time in Settings.</p>
    </div>
  );
}
