// The camera step of notes to quiz: what is asked of the camera, the capture view's words and what
// a failure says to the student.

/**
 * The camera alone, never the microphone; as sharp a picture as the camera gives up to full HD (a
 * page's small print stays legible after the photo is brought down to its sending size), from the
 * camera that faces away from the student where there are two.
 */
export const CAMERA_CONSTRAINTS: MediaStreamConstraints = {
  audio: false,
  video: { width: { ideal: 1920 }, height: { ideal: 1080 }, facingMode: 'environment' },
};

export const CAMERA_TEXTS = {
  title: 'Take a photo',
  starting: 'Starting the camera…',
  live: 'What the camera sees',
  shutter: 'Take the photo',
  still: 'The photo you took',
  use: 'Use this photo',
  again: 'Take another',
  cancel: 'Cancel',
} as const;

export const CAMERA_FAILURES = {
  unavailable: 'The camera cannot be used here. Choose a photo of the page instead.',
  none: 'No camera was found on this computer. Choose a photo of the page instead.',
  refused: 'Mentorvale was not allowed to use the camera. Allow it and try again, or choose a photo instead.',
  busy: 'The camera could not be started: another program may be using it. Close that program and try again, or choose a photo instead.',
  stopped: 'The camera stopped. Try again, or choose a photo instead.',
  other: 'The camera could not be started. Try again, or choose a photo instead.',
} as const;

// The names under which browsers report why the camera did not open (older engines' own names too).
const FAILURE_BY_NAME: Readonly<Record<string, string>> = {
  NotAllowedError: CAMERA_FAILURES.refused,
  PermissionDeniedError: CAMERA_FAILURES.refused,
  SecurityError: CAMERA_FAILURES.refused,
  NotFoundError: CAMERA_FAILURES.none,
  DevicesNotFoundError: CAMERA_FAILURES.none,
  OverconstrainedError: CAMERA_FAILURES.none,
  NotReadableError: CAMERA_FAILURES.busy,
  TrackStartError: CAMERA_FAILURES.busy,
  AbortError: CAMERA_FAILURES.busy,
};

/** What the student is told when the camera did not open. */
export function cameraFailureText(error: unknown): string {
  const name = typeof error === 'object' && error !== null ? (error as { name?: unknown }).name : undefined;
  return (typeof name === 'string' ? FAILURE_BY_NAME[name] : undefined) ?? CAMERA_FAILURES.other;
}
