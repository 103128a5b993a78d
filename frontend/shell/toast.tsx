import { Toaster, toast } from 'sonner';

export type ToastType = 'success' | 'error' | 'info';

export interface ToastMessage {
  type?: ToastType;
  text1: string;
  text2?: string;
  /** How long the toast stays up; the toast host's default otherwise. */
  durationMs?: number;
}

const TEXT = { fontFamily: 'DMSans-Regular, system-ui, sans-serif', fontSize: 16 } as const;

/** The global toast; screens report failures and successes through it. */
export function showToast({ type = 'info', text1, text2, durationMs }: ToastMessage): void {
  const options = {
    ...(text2 ? { description: <span style={TEXT}>{text2}</span> } : {}),
    ...(durationMs === undefined ? {} : { duration: durationMs }),
  };
  if (type === 'success') toast.success(text1, options);
  else if (type === 'error') toast.error(text1, options);
  else toast.info(text1, options);
}

/** Where toasts appear: once, at the root. */
export function ToastHost() {
  return <Toaster position="top-center" closeButton={false} toastOptions={{ style: TEXT }} />;
}
