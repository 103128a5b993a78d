import { expect, it } from 'vitest';
import { type FontPlatform, loadFonts } from './fonts';

function platform(failing: string | null = null) {
  const added: { family: string; source: string; range: string | undefined; loaded: boolean }[] = [];
  class FakeFace {
    readonly entry: (typeof added)[number];
    constructor(family: string, source: string, descriptors?: FontFaceDescriptors) {
      this.entry = { family, source, range: descriptors?.unicodeRange, loaded: false };
    }
    load() {
      this.entry.loaded = true;
      return this.entry.family === failing ? Promise.reject(new Error('bad file')) : Promise.resolve(this);
    }
  }
  const fonts = { add: (face: FakeFace) => added.push(face.entry) };
  return { added, platform: { fonts, FontFace: FakeFace } as unknown as FontPlatform };
}

it('binds the four bundled DM Sans faces to their family names and waits for the Latin files', async () => {
  const { added, platform: page } = platform();
  await loadFonts(page);
  expect([...new Set(added.map((face) => face.family))]).toEqual(['DMSans-Regular', 'DMSans-Medium', 'DMSans-SemiBold', 'DMSans-Bold']);
  expect(added.filter((face) => face.loaded)).toHaveLength(4);
  expect(added.every((face) => face.source.startsWith('url("/') && face.source.includes('.woff2'))).toBe(true);
  expect(added.filter((face) => face.range?.startsWith('U+0000-00FF'))).toHaveLength(4);
});

it.each([
  ['a face that fails to load', platform('DMSans-Bold').platform],
  ['a page without font loading', { fonts: undefined, FontFace: undefined }],
])('rejects for %s', async (_name, page) => {
  await expect(loadFonts(page)).rejects.toThrow();
});
