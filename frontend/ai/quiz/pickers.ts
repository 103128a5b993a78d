// A page of notes: a photo taken with the camera (the capture view), or an image or a PDF from the
// window's file chooser. A photo, taken or chosen, is brought down to its sending size and encoded
// as JPEG in the page, on a canvas.
import { takePhotoWithCamera } from './cameraLayer';
import { fitPhotoSize, MAX_PDF_BYTES, pdfTooLargeMessage, PDFS_UNSUPPORTED, PHOTO_QUALITY, PHOTOS_UNSUPPORTED, PickerError } from './makeQuizRules';

export interface PickedPhoto {
  /** The resized image as a data address, for showing it. */
  uri: string;
  /** The JPEG bytes in standard Base64, without the data-address prefix. */
  base64: string;
  mimeType: 'image/jpeg';
  width: number;
  height: number;
}

export interface PickedPdf {
  /** An object address of the file, released by `releasePdf`; empty where the page cannot make one. */
  uri: string;
  name: string;
  /** Bytes; null when unknown. */
  size: number | null;
  mimeType: string;
  file: File | null;
}

export interface DecodedImage {
  image: CanvasImageSource;
  width: number;
  height: number;
  close(): void;
}

interface DrawingCanvas {
  width: number;
  height: number;
  getContext(kind: '2d'): Pick<CanvasRenderingContext2D, 'drawImage'> | null;
  toDataURL(type: string, quality: number): string;
}

export interface PickerPlatform {
  /** Opens the file chooser; the chosen file, or null when it was closed without one. */
  chooseFile(accept: string): Promise<File | null>;
  /** Opens the capture view; the photo taken, or null when it was cancelled. */
  takePhoto(): Promise<DecodedImage | null>;
  decodeImage(file: File): Promise<DecodedImage>;
  createCanvas(): DrawingCanvas | null;
  objectUrl(file: File): string;
}

// Engines without the input's cancel event: the window gets its focus back when the chooser
// closes, and a chosen file has arrived well within this time.
const CHOOSER_CLOSED_GRACE_MS = 1000;

function chooseFile(accept: string): Promise<File | null> {
  if (typeof document === 'undefined') return Promise.reject(new PickerError(''));
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.style.display = 'none';
    let settled = false;
    const onFocus = () => {
      setTimeout(() => {
        finish(input.files?.[0] ?? null);
      }, CHOOSER_CLOSED_GRACE_MS);
    };
    function finish(file: File | null) {
      if (settled) return;
      settled = true;
      window.removeEventListener('focus', onFocus);
      input.remove();
      resolve(file);
    }
    input.addEventListener('change', () => {
      finish(input.files?.[0] ?? null);
    });
    input.addEventListener('cancel', () => {
      finish(null);
    });
    document.body.append(input);
    input.click();
    window.addEventListener('focus', onFocus);
  });
}

async function decodeImage(file: File): Promise<DecodedImage> {
  if (typeof createImageBitmap === 'function') {
    const bitmap = await createImageBitmap(file);
    return { image: bitmap, width: bitmap.width, height: bitmap.height, close: () => { bitmap.close(); } };
  }
  const address = URL.createObjectURL(file);
  const image = new Image();
  image.src = address;
  try {
    await image.decode();
  } catch (error) {
    URL.revokeObjectURL(address);
    throw error;
  }
  return { image, width: image.naturalWidth, height: image.naturalHeight, close: () => { URL.revokeObjectURL(address); } };
}

const BROWSER: PickerPlatform = {
  chooseFile,
  takePhoto: () => takePhotoWithCamera(),
  decodeImage,
  createCanvas: () => (typeof document === 'undefined' ? null : document.createElement('canvas')),
  objectUrl: (file) => (typeof URL.createObjectURL === 'function' ? URL.createObjectURL(file) : ''),
};

export function createPickers(platform: PickerPlatform = BROWSER) {
  /** The file chosen, as an image; null when none was chosen. */
  async function chosenImage(): Promise<DecodedImage | null> {
    const file = await platform.chooseFile('image/*');
    if (!file) return null;
    try {
      return await platform.decodeImage(file);
    } catch {
      // Not an image the page can read; the screen says so in its own words.
      throw new PickerError('');
    }
  }

  /**
   * A new photo from the camera (`camera` true) or one image from the device, at its sending size;
   * null when none was taken or chosen.
   */
  async function pickPhoto({ camera = false }: { camera?: boolean } = {}): Promise<PickedPhoto | null> {
    const canvas = platform.createCanvas();
    const context = canvas?.getContext('2d') ?? null;
    if (!canvas || !context) throw new PickerError(PHOTOS_UNSUPPORTED);
    const decoded = camera ? await platform.takePhoto() : await chosenImage();
    if (!decoded) return null;
    try {
      const { width, height } = fitPhotoSize(decoded.width, decoded.height);
      canvas.width = width;
      canvas.height = height;
      context.drawImage(decoded.image, 0, 0, width, height);
      const uri = canvas.toDataURL('image/jpeg', PHOTO_QUALITY);
      const comma = uri.indexOf(',');
      if (!uri.startsWith('data:image/jpeg') || comma < 0) throw new PickerError(PHOTOS_UNSUPPORTED);
      return { uri, base64: uri.slice(comma + 1), mimeType: 'image/jpeg', width, height };
    } finally {
      decoded.close();
    }
  }

  /** One PDF; null when none was chosen. One over the limit is refused here, before anything is sent. */
  async function pickPdf(): Promise<PickedPdf | null> {
    if (typeof FormData === 'undefined') throw new PickerError(PDFS_UNSUPPORTED);
    const file = await platform.chooseFile('application/pdf');
    if (!file) return null;
    const size = Number.isFinite(file.size) ? file.size : null;
    if (size !== null && size > MAX_PDF_BYTES) throw new PickerError(pdfTooLargeMessage(size));
    return { uri: platform.objectUrl(file), name: file.name || 'notes.pdf', size, mimeType: file.type || 'application/pdf', file };
  }

  return { pickPhoto, pickPdf };
}

/** Lets go of a dropped PDF's object address. */
export function releasePdf(pdf: PickedPdf | null | undefined): void {
  if (pdf?.uri.startsWith('blob:') && typeof URL.revokeObjectURL === 'function') URL.revokeObjectURL(pdf.uri);
}

export const { pickPhoto, pickPdf } = createPickers();
