import { invokeHost, isDesktopHost } from './hostBridge';

/** The host's command by which the page's top frame says it is about to ask for the camera. */
export const CAMERA_REQUEST_COMMAND = 'core:camera|request_access';

/**
 * In the desktop window the host opens the camera only for the application's top frame, which
 * says so first; the one request that follows is let through. A plain browser asks the student
 * itself, so there is nothing to say.
 */
export async function announceCameraRequest(): Promise<void> {
  if (isDesktopHost()) await invokeHost(CAMERA_REQUEST_COMMAND);
}
