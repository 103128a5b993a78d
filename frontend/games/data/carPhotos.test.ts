// @vitest-environment node
import { createHash } from 'node:crypto';
import { mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

import sharp from 'sharp';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { makeCarPhotos } from '../../../tools/make-game-pictures.mjs';

const credit = (source = 'https://commons.wikimedia.org/wiki/File:Camry.jpg') => ({
  author: ' A. Photographer ',
  license: 'CC BY-SA 4.0',
  source,
  changes: 'Cropped and resized',
});

describe('makeCarPhotos', () => {
  let folder: string;
  let pictures: string;

  beforeEach(async () => {
    folder = await mkdtemp(path.join(tmpdir(), 'car-originals-'));
    pictures = await mkdtemp(path.join(tmpdir(), 'car-pictures-'));
    // A wide photo and a tall one: both must come out as the same 3:2 crop.
    await sharp({ create: { width: 900, height: 500, channels: 3, background: '#c00000' } })
      .jpeg()
      .toFile(path.join(folder, 'toyota-camry.jpg'));
    await sharp({ create: { width: 400, height: 700, channels: 3, background: '#0000c0' } })
      .png()
      .toFile(path.join(folder, 'kia-rio.png'));
  });

  afterEach(async () => {
    await rm(folder, { recursive: true, force: true });
    await rm(pictures, { recursive: true, force: true });
  });

  const ids = new Set(['toyota-camry', 'kia-rio']);

  it('crops each credited original to a 600 × 400 WebP named by its bytes', async () => {
    await writeFile(path.join(folder, 'credits.json'), JSON.stringify({ 'toyota-camry': credit(), 'kia-rio': credit() }));

    const { photos, credits } = await makeCarPhotos(folder, ids, pictures);

    const files = (await readdir(path.join(pictures, 'cars'))).sort();
    expect(files).toHaveLength(2);
    for (const file of files) {
      const bytes = await readFile(path.join(pictures, 'cars', file));
      const [id, hash] = file.split('.');
      expect(hash).toBe(createHash('md5').update(bytes).digest('hex'));
      expect(photos[id ?? '']).toEqual([`/assets/assets/guess/cars/${file}`, 600, 400]);
      const meta = await sharp(bytes).metadata();
      expect([meta.format, meta.width, meta.height]).toEqual(['webp', 600, 400]);
    }
    expect(credits['kia-rio']).toEqual({ ...credit(), author: 'A. Photographer' });
  });

  it.each([
    ['a photo without a credit', { 'toyota-camry': credit() }, /no complete credit for kia-rio/],
    ['a credit with an empty author', { 'toyota-camry': credit(), 'kia-rio': { ...credit(), author: ' ' } }, /kia-rio/],
    [
      'a source that is not a Commons page',
      { 'toyota-camry': credit('https://example.com/camry.jpg'), 'kia-rio': credit() },
      /toyota-camry: the source is not a Wikimedia Commons page/,
    ],
  ])('refuses %s', async (_case, credits, message) => {
    await writeFile(path.join(folder, 'credits.json'), JSON.stringify(credits));
    await expect(makeCarPhotos(folder, ids, pictures)).rejects.toThrow(message);
  });

  it('refuses a photo of no car in the table', async () => {
    await writeFile(path.join(folder, 'credits.json'), JSON.stringify({ 'toyota-camry': credit(), 'kia-rio': credit() }));
    await expect(makeCarPhotos(folder, new Set(['toyota-camry']), pictures)).rejects.toThrow(/no car has the id kia-rio/);
  });
});

describe('CARS with photos in the build', () => {
  afterEach(() => {
    vi.doUnmock('./imageAssets.generated');
    vi.resetModules();
  });

  async function carsWith(photoIds: readonly string[], creditIds: readonly string[]) {
    const real = await vi.importActual<typeof import('./imageAssets.generated')>('./imageAssets.generated');
    vi.resetModules();
    vi.doMock('./imageAssets.generated', () => ({
      ...real,
      CAR_PHOTO_FILES: Object.fromEntries(photoIds.map((id) => [id, [`/assets/assets/guess/cars/${id}.0.webp`, 600, 400]])),
      CAR_PHOTO_CREDITS: Object.fromEntries(creditIds.map((id) => [id, credit()])),
    }));
    return import('./cars');
  }

  it('gives a car its photo and credit together, and counts the game complete only with every photo', async () => {
    const { CARS: all } = await import('./cars');
    const ids = all.map((car) => car.id);

    const some = await carsWith(['toyota-camry', 'kia-rio'], ['toyota-camry']);
    expect(some.carById('toyota-camry')?.image?.uri).toBe('/assets/assets/guess/cars/toyota-camry.0.webp');
    expect(some.carById('toyota-camry')?.credit?.license).toBe('CC BY-SA 4.0');
    // A photo whose credit is missing is not shown.
    expect(some.carById('kia-rio')?.image).toBeUndefined();
    expect(some.CAR_PHOTOS_COMPLETE).toBe(false);

    const every = await carsWith(ids, ids);
    expect(every.CAR_PHOTOS_COMPLETE).toBe(true);
    expect(every.SETUP_CAR.image?.width).toBe(600);
  });
});
