import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPickers, type PickerPlatform } from './pickers';
import { PDFS_UNSUPPORTED, PHOTOS_UNSUPPORTED } from './makeQuizRules';

afterEach(() => {
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

/** A platform whose chooser gives `file` and whose canvas records what is drawn and how it is encoded. */
function platform(file: File | null, size = { width: 4000, height: 3000 }, overrides: Partial<PickerPlatform> = {}) {
  const drawn: { width: number; height: number; encoded?: [string, number] } = { width: 0, height: 0 };
  const closed = vi.fn();
  const canvas = {
    width: 0,
    height: 0,
    getContext: () =>
      ({
        drawImage: (_image: CanvasImageSource, _x: number, _y: number, width: number, height: number) => {
          drawn.width = width;
          drawn.height = height;
        },
      }) as unknown as Pick<CanvasRenderingContext2D, 'drawImage'>,
    toDataURL: (type: string, quality: number) => {
      drawn.encoded = [type, quality];
      return 'data:image/jpeg;base64,QUJD';
    },
  };
  const chooseFile = vi.fn<(accept: string) => Promise<File | null>>(() => Promise.resolve(file));
  const given: PickerPlatform = {
    chooseFile,
    takePhoto: () => Promise.resolve(null),
    decodeImage: () => Promise.resolve({ image: {} as CanvasImageSource, ...size, close: closed }),
    createCanvas: () => canvas,
    objectUrl: () => 'blob:notes',
    ...overrides,
  };
  return { pickers: createPickers(given), drawn, closed, canvas, chooseFile };
}

const image = new File(['x'], 'page.png', { type: 'image/png' });

describe('pickPhoto', () => {
  it.each([
    [4000, 3000, 1600, 1200],
    [1200, 3000, 640, 1600],
    [1000, 800, 1000, 800],
  ])('draws a %i × %i image at %i × %i and encodes it as JPEG of quality 0.7', async (width, height, sentWidth, sentHeight) => {
    const { pickers, drawn, closed, canvas, chooseFile } = platform(image, { width, height });
    const photo = await pickers.pickPhoto();
    expect(chooseFile).toHaveBeenCalledWith('image/*');
    expect([canvas.width, canvas.height, drawn.width, drawn.height]).toEqual([sentWidth, sentHeight, sentWidth, sentHeight]);
    expect(drawn.encoded).toEqual(['image/jpeg', 0.7]);
    expect(photo).toEqual({ uri: 'data:image/jpeg;base64,QUJD', base64: 'QUJD', mimeType: 'image/jpeg', width: sentWidth, height: sentHeight });
    expect(closed).toHaveBeenCalled();
  });

  it('gives nothing when the chooser is closed without a file', async () => {
    await expect(platform(null).pickers.pickPhoto()).resolves.toBeNull();
  });

  it('brings a photo from the camera to its sending size, as a chosen one, and gives nothing for a cancelled one', async () => {
    const closed = vi.fn();
    const still = { image: {} as CanvasImageSource, width: 1920, height: 1080, close: closed };
    const takePhoto = vi.fn<PickerPlatform['takePhoto']>(() => Promise.resolve(still));
    const { pickers, drawn, chooseFile } = platform(image, undefined, { takePhoto });
    await expect(pickers.pickPhoto({ camera: true })).resolves.toEqual({ uri: 'data:image/jpeg;base64,QUJD', base64: 'QUJD', mimeType: 'image/jpeg', width: 1600, height: 900 });
    expect([drawn.width, drawn.height, drawn.encoded]).toEqual([1600, 900, ['image/jpeg', 0.7]]);
    expect(closed).toHaveBeenCalled();
    expect(chooseFile).not.toHaveBeenCalled();

    takePhoto.mockResolvedValueOnce(null);
    await expect(pickers.pickPhoto({ camera: true })).resolves.toBeNull();
  });

  it('refuses a file the page cannot read as an image with no text of its own', async () => {
    const { pickers } = platform(image, undefined, { decodeImage: () => Promise.reject(new DOMException('The source image could not be decoded.')) });
    await expect(pickers.pickPhoto()).rejects.toMatchObject({ name: 'PickerError', message: '' });
  });

  it('says photos need a newer app where the page has no canvas to draw on', async () => {
    const { pickers, chooseFile } = platform(image, undefined, { createCanvas: () => null });
    await expect(pickers.pickPhoto()).rejects.toThrow(PHOTOS_UNSUPPORTED);
    expect(chooseFile).not.toHaveBeenCalled();
  });
});

describe('pickPdf', () => {
  const pdfOf = (bytes: number, name = 'biology.pdf', type = 'application/pdf') => {
    const file = new File([], name, { type });
    Object.defineProperty(file, 'size', { value: bytes });
    return file;
  };

  it('accepts exactly 30 MB and refuses one byte more', async () => {
    const { pickers, chooseFile } = platform(pdfOf(31_457_280));
    await expect(pickers.pickPdf()).resolves.toMatchObject({ name: 'biology.pdf', size: 31_457_280, mimeType: 'application/pdf', uri: 'blob:notes' });
    expect(chooseFile).toHaveBeenCalledWith('application/pdf');
    await expect(platform(pdfOf(31_457_281)).pickers.pickPdf()).rejects.toThrow('That PDF is 30.1 MB. The most is 30 MB: upload just the chapter you need.');
  });

  it('names a nameless file and types an untyped one', async () => {
    const picked = await platform(pdfOf(1000, '', '')).pickers.pickPdf();
    expect(picked).toMatchObject({ name: 'notes.pdf', mimeType: 'application/pdf' });
  });

  it('says PDFs need a newer app where the page cannot send a file', async () => {
    vi.stubGlobal('FormData', undefined);
    await expect(platform(pdfOf(10)).pickers.pickPdf()).rejects.toThrow(PDFS_UNSUPPORTED);
    vi.unstubAllGlobals();
  });
});

describe('the window file chooser', () => {
  it('opens a file input for the type and gives the chosen file, or nothing when cancelled', async () => {
    const click = vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(() => undefined);
    const { pickPdf } = createPickers();
    const picking = pickPdf();
    await Promise.resolve();
    const input = document.querySelector('input[type="file"]') as HTMLInputElement;
    expect(input.accept).toBe('application/pdf');
    expect(click).toHaveBeenCalled();
    const file = new File(['%PDF'], 'notes.pdf', { type: 'application/pdf' });
    Object.defineProperty(input, 'files', { value: [file] });
    input.dispatchEvent(new Event('change'));
    await expect(picking).resolves.toMatchObject({ name: 'notes.pdf', size: 4, file });
    expect(document.querySelector('input[type="file"]')).toBeNull();

    const cancelled = pickPdf();
    await Promise.resolve();
    document.querySelector('input[type="file"]')?.dispatchEvent(new Event('cancel'));
    await expect(cancelled).resolves.toBeNull();
  });
});
