// Opening and closing the camera for the capture view.
import { announceCameraRequest } from '../../desktop/cameraAccess';
import { CAMERA_CONSTRAINTS, CAMERA_FAILURES, cameraFailureText } from './cameraRules';
import { PickerError } from './makeQuizRules';

export interface CameraMedia {
  /** The page's camera interface; null where it has none (an insecure page, an engine without it). */
  getUserMedia: ((constraints: MediaStreamConstraints) => Promise<MediaStream>) | null;
  /** Says the request is coming, where the platform wants to hear it first. */
  announce(): Promise<void>;
}

function browserMedia(): CameraMedia {
  const devices = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices as MediaDevices | undefined;
  return {
    getUserMedia: typeof devices?.getUserMedia === 'function' ? (constraints) => devices.getUserMedia(constraints) : null,
    announce: announceCameraRequest,
  };
}

/** The camera's live picture; fails with a `PickerError` in the student's words. */
export async function openCamera(media: CameraMedia = browserMedia()): Promise<MediaStream> {
  const { getUserMedia } = media;
  if (!getUserMedia) throw new PickerError(CAMERA_FAILURES.unavailable);
  try {
    await media.announce();
  } catch (error) {
    console.warn('[camera] The desktop would not let the camera open:', error);
    throw new PickerError(CAMERA_FAILURES.refused);
  }
  try {
    return await getUserMedia(CAMERA_CONSTRAINTS);
  } catch (error) {
    console.warn('[camera] The camera did not open:', error);
    throw new PickerError(cameraFailureText(error));
  }
}

/** Ends every track, so the camera (and its light) goes off. */
export function stopStream(stream: MediaStream | null | undefined): void {
  for (const track of stream?.getTracks() ?? []) track.stop();
}
