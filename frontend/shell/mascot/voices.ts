// The voices (personalities) a student can choose for Vale.
import type { MascotMood, MascotOutfit } from './mascotLook';

export interface TutorVoice {
  key: string;
  name: string;
  /** One line that describes the voice. */
  blurb: string;
  /** What Vale says in this voice about a worked mistake. */
  sample: string;
  outfit: MascotOutfit | null;
  mood: MascotMood;
  /** The figure's move when the voice is chosen. */
  reaction: 'encourage' | 'cheer' | null;
  /** Vale's last line at the end of onboarding. */
  doneLine: string;
}

export const VALE_VOICES: readonly TutorVoice[] = [
  {
    key: 'friendly',
    name: 'Friendly',
    blurb: 'Warm and patient. Explains without making you feel slow.',
    sample: "Close — you used the right method, just slipped on the sign. Let's redo that line.",
    outfit: null,
    mood: 'happy',
    reaction: 'encourage',
    doneLine: "I'll be with you every step. Let's get started.",
  },
  {
    key: 'strict',
    name: 'Strict',
    blurb: 'No sugar. Tells you plainly what you got wrong and what to fix.',
    sample: 'Wrong. You ignored the sign on the second line. Do it again, properly this time.',
    outfit: 'mortarboard',
    mood: 'thinking',
    reaction: 'encourage',
    doneLine: 'Good. Now the real work starts. No excuses.',
  },
  {
    key: 'sarcastic',
    name: 'Nigerian sarcastic',
    blurb: 'Dry wit, Naija style. Will drag you a little, then teach you properly.',
    sample: "Ah ah. You wrote +2 for sulphur in H₂SO₄? Oxygen alone is carrying −8. Let's count again, slowly.",
    outfit: 'fila',
    mood: 'celebrating',
    reaction: 'cheer',
    doneLine: 'Oya, we move. No dulling this time o.',
  },
  {
    key: 'calm',
    name: 'Calm',
    blurb: 'Steady and unhurried. Good when the exam pressure is getting to you.',
    sample: 'That is a common slip, and it is fixable. Take it one line at a time — start with the oxygen.',
    outfit: 'leaf',
    mood: 'sleepy',
    reaction: null,
    doneLine: "We're ready. One step at a time.",
  },
  {
    key: 'coach',
    name: 'Coach',
    blurb: 'High energy. Pushes you for one more set, every time.',
    sample: "That's 3 in a row on oxidation numbers. You've got this one — give me five more and we move to bonding.",
    outfit: 'headband',
    mood: 'encouraging',
    reaction: 'cheer',
    doneLine: "Warm-up done. Let's get the first set in!",
  },
];

export const DEFAULT_VOICE = 'friendly';

/** The voice with the key, else the first ("friendly"). */
export function voiceOf(key: string | null | undefined): TutorVoice {
  return VALE_VOICES.find((voice) => voice.key === key) ?? (VALE_VOICES[0] as TutorVoice);
}
