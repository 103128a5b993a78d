import type { AuthAction, AuthMessage } from './authErrors';
import { AuthMascotSheet } from './AuthMascotSheet';
import { AuthNotice } from './AuthNotice';

interface FeedbackProps {
  /** What to show; null shows nothing. */
  message: AuthMessage | null;
  onAction: (action: AuthAction) => void;
  onClose: () => void;
}

/** The banner above a sign-in form for the failure being shown. */
export function FeedbackNotice({ message, onAction, onClose }: FeedbackProps) {
  if (!message) return null;
  return <AuthNotice title={message.title} message={message.message} tone={message.tone} actions={message.actions} onAction={onAction} onDismiss={onClose} />;
}

/** The mascot sheet for a student stuck signing in. */
export function FeedbackSheet({ message, onAction, onClose }: FeedbackProps) {
  return (
    <AuthMascotSheet
      visible={message !== null}
      title={message?.title}
      message={message?.message}
      mood={message?.mood}
      actions={message?.actions}
      onAction={onAction}
      onClose={onClose}
    />
  );
}
