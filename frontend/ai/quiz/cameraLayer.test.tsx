import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CAMERA_FAILURES } from './cameraRules';
import { takePhotoWithCamera } from './cameraLayer';
import { PickerError } from './makeQuizRules';

/** A camera stream whose one track notes when it is stopped and can end by itself. */
function fakeStream() {
  let ended: (() => void) | undefined;
  const track = {
    stop: vi.fn(),
    addEventListener: (type: string, listener: () => void) => {
      if (type === 'ended') ended = listener;
    },
  };
  const stream = { getTracks: () => [track], getVideoTracks: () => [track] } as unknown as MediaStream;
  return { stream, track, end: () => ended?.() };
}

/** An opener the test answers when it likes, once the view has asked. */
function pendingOpen() {
  let answer: { resolve: (stream: MediaStream) => void; reject: (error: unknown) => void } | undefined;
  const open = vi.fn(() => new Promise<MediaStream>((resolve, reject) => { answer = { resolve, reject }; }));
  const asked = async () => {
    await waitFor(() => { expect(answer).toBeDefined(); });
    return answer as NonNullable<typeof answer>;
  };
  return {
    open,
    asked,
    give: async (stream: MediaStream) => {
      const { resolve } = await asked();
      await act(async () => { resolve(stream); await Promise.resolve(); });
    },
    fail: async (error: unknown) => {
      const { reject } = await asked();
      await act(async () => { reject(error); await Promise.resolve(); });
    },
  };
}

const drawImage = vi.fn();
const view = () => screen.queryByRole('dialog', { name: 'Take a photo' });
const video = () => screen.getByLabelText<HTMLVideoElement>('What the camera sees');

/** The live picture gets its size, as a real camera's does once it runs. */
function pictureArrives(width = 1280, height = 720) {
  Object.defineProperty(video(), 'videoWidth', { configurable: true, value: width });
  Object.defineProperty(video(), 'videoHeight', { configurable: true, value: height });
  fireEvent.loadedMetadata(video());
}

beforeEach(() => {
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({ drawImage } as unknown as CanvasRenderingContext2D);
});

afterEach(async () => {
  await waitFor(() => { expect(document.getElementById('mv-camera')).toBeNull(); });
  vi.restoreAllMocks();
  drawImage.mockClear();
});

describe('the capture view', () => {
  it('shows the live picture, takes a photo, takes another and gives the one used at the camera\'s size, with the camera off', async () => {
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    const { open, give } = pendingOpen();
    const camera = fakeStream();
    let taken: Awaited<ReturnType<typeof takePhotoWithCamera>> | undefined;
    let offWhenGiven = false;
    void takePhotoWithCamera(open).then((photo) => {
      taken = photo;
      offWhenGiven = camera.track.stop.mock.calls.length > 0;
    });

    await screen.findByRole('progressbar', { name: 'Starting the camera…' });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Cancel' }));
    await give(camera.stream);
    expect(video().srcObject).toBe(camera.stream);
    const shutter = screen.getByRole<HTMLButtonElement>('button', { name: 'Take the photo' });
    expect(shutter.disabled).toBe(true);
    pictureArrives();
    expect(shutter.disabled).toBe(false);
    expect(document.activeElement).toBe(shutter);

    fireEvent.click(shutter);
    const still = screen.getByRole<HTMLCanvasElement>('img', { name: 'The photo you took' });
    expect(drawImage).toHaveBeenLastCalledWith(video(), 0, 0, 1280, 720);
    expect([still.width, still.height]).toEqual([1280, 720]);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Use this photo' }));

    // Another, on the same live picture: the camera is not opened again.
    fireEvent.click(screen.getByRole('button', { name: 'Take another' }));
    fireEvent.click(screen.getByRole('button', { name: 'Take the photo' }));
    expect(drawImage).toHaveBeenCalledTimes(2);
    expect(open).toHaveBeenCalledOnce();
    expect(camera.track.stop).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: 'Use this photo' }));
    await waitFor(() => { expect(taken).toBeDefined(); });
    expect(taken).toMatchObject({ image: still, width: 1280, height: 720 });
    expect(offWhenGiven).toBe(true);
    await waitFor(() => { expect(view()).toBeNull(); });
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });

  it.each([
    ['Cancel while the picture is live', () => { fireEvent.click(screen.getByRole('button', { name: 'Cancel' })); }],
    ['Escape on the photo taken', () => {
      fireEvent.click(screen.getByRole('button', { name: 'Take the photo' }));
      fireEvent.keyDown(screen.getByRole('button', { name: 'Use this photo' }), { key: 'Escape' });
    }],
  ])('gives none with the camera off after %s', async (_case, leave) => {
    const { open, give } = pendingOpen();
    const camera = fakeStream();
    const taking = takePhotoWithCamera(open);
    await screen.findByRole('progressbar', { name: 'Starting the camera…' });
    await give(camera.stream);
    pictureArrives();
    leave();
    await expect(taking).resolves.toBeNull();
    expect(camera.track.stop).toHaveBeenCalled();
  });

  it('turns off a camera that opens only after the view was cancelled', async () => {
    const { open, asked, give } = pendingOpen();
    const camera = fakeStream();
    const taking = takePhotoWithCamera(open);
    await asked();
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await expect(taking).resolves.toBeNull();
    await give(camera.stream);
    expect(camera.track.stop).toHaveBeenCalled();
  });

  it.each([
    ['a camera that does not open', async (opener: ReturnType<typeof pendingOpen>) => { await opener.fail(new PickerError(CAMERA_FAILURES.none)); }, CAMERA_FAILURES.none],
    ['a camera that stops by itself', async (opener: ReturnType<typeof pendingOpen>, camera: ReturnType<typeof fakeStream>) => {
      await opener.give(camera.stream);
      act(() => { camera.end(); });
      expect(camera.track.stop).toHaveBeenCalled();
    }, CAMERA_FAILURES.stopped],
  ])('fails in the student\'s words for %s', async (_case, happen, text) => {
    const opener = pendingOpen();
    const camera = fakeStream();
    const taking = takePhotoWithCamera(opener.open);
    const failed = expect(taking).rejects.toMatchObject({ name: 'PickerError', message: text });
    await screen.findByRole('progressbar', { name: 'Starting the camera…' });
    await happen(opener, camera);
    await failed;
    await waitFor(() => { expect(view()).toBeNull(); });
  });
});
