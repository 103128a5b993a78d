import { afterEach, describe, expect, it, vi } from 'vitest';
import { announceCameraRequest } from '../../desktop/cameraAccess';
import { type CameraMedia, openCamera } from './camera';
import { CAMERA_FAILURES } from './cameraRules';

afterEach(() => {
  delete window.__MENTORVALE__;
  vi.restoreAllMocks();
});

const STREAM = { getTracks: () => [] } as unknown as MediaStream;

/** The page's camera interface and the desktop host's page interface, each noting what it was asked. */
function desktopWith(getUserMedia: CameraMedia['getUserMedia'], hostAnswer: () => Promise<unknown> = () => Promise.resolve(null)) {
  const asked: string[] = [];
  window.__MENTORVALE__ = {
    invoke: (command) => {
      asked.push(command);
      return hostAnswer();
    },
  };
  const media: CameraMedia = {
    getUserMedia: getUserMedia && ((constraints) => {
      asked.push('getUserMedia');
      return getUserMedia(constraints);
    }),
    announce: announceCameraRequest,
  };
  return { asked, media };
}

describe('openCamera', () => {
  it('tells the desktop host first, then asks for the camera alone', async () => {
    const getUserMedia = vi.fn<NonNullable<CameraMedia['getUserMedia']>>(() => Promise.resolve(STREAM));
    const { asked, media } = desktopWith(getUserMedia);
    await expect(openCamera(media)).resolves.toBe(STREAM);
    expect(asked).toEqual(['core:camera|request_access', 'getUserMedia']);
    expect(getUserMedia.mock.calls[0]?.[0]).toMatchObject({ audio: false, video: { facingMode: 'environment' } });
  });

  it.each([
    ['a page without the camera interface', null, undefined, CAMERA_FAILURES.unavailable, []],
    ['the host refusing', () => Promise.resolve(STREAM), () => Promise.reject(new Error('This command is not allowed by the window\'s permissions.')), CAMERA_FAILURES.refused, ['core:camera|request_access']],
    ['no camera', () => Promise.reject(new DOMException('none', 'NotFoundError')), undefined, CAMERA_FAILURES.none, ['core:camera|request_access', 'getUserMedia']],
    ['a refusal', () => Promise.reject(new DOMException('no', 'NotAllowedError')), undefined, CAMERA_FAILURES.refused, ['core:camera|request_access', 'getUserMedia']],
  ])('fails in the student\'s words for %s', async (_case, getUserMedia: CameraMedia['getUserMedia'], hostAnswer, text, asked) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const desktop = desktopWith(getUserMedia, hostAnswer);
    await expect(openCamera(desktop.media)).rejects.toMatchObject({ name: 'PickerError', message: text });
    expect(desktop.asked).toEqual(asked);
  });

  it('asks the browser straight away outside the desktop host', async () => {
    const getUserMedia = vi.fn(() => Promise.resolve(STREAM));
    await expect(openCamera({ getUserMedia, announce: announceCameraRequest })).resolves.toBe(STREAM);
    expect(getUserMedia).toHaveBeenCalledOnce();
  });
});
