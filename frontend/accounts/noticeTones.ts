import type { IconName } from '../shell/widgets/Icon';
import type { NoticeTone } from './authErrors';

export interface ToneLook {
  background: string;
  border: string;
  text: string;
  icon: IconName;
}

export const NOTICE_TONES: Record<NoticeTone, ToneLook> = {
  error: { background: '#FEF2F2', border: '#FECACA', text: '#991B1B', icon: 'alert-circle' },
  warning: { background: '#FFFBEB', border: '#FDE68A', text: '#92400E', icon: 'cloud-offline' },
  info: { background: '#EFF6FF', border: '#BFDBFE', text: '#1E40AF', icon: 'information-circle' },
};

/** A tone from outside the known three shows as an error rather than unstyled. */
export function toneLook(tone: string | null | undefined): ToneLook {
  return Object.hasOwn(NOTICE_TONES, tone ?? '') ? NOTICE_TONES[tone as NoticeTone] : NOTICE_TONES.error;
}
