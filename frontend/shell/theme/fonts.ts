// The four DM Sans faces, bundled with the application (never fetched from elsewhere) and bound to
// the family names the screens use.
import bold from '@fontsource/dm-sans/files/dm-sans-latin-700-normal.woff2?url';
import boldExt from '@fontsource/dm-sans/files/dm-sans-latin-ext-700-normal.woff2?url';
import medium from '@fontsource/dm-sans/files/dm-sans-latin-500-normal.woff2?url';
import mediumExt from '@fontsource/dm-sans/files/dm-sans-latin-ext-500-normal.woff2?url';
import regular from '@fontsource/dm-sans/files/dm-sans-latin-400-normal.woff2?url';
import regularExt from '@fontsource/dm-sans/files/dm-sans-latin-ext-400-normal.woff2?url';
import semiBold from '@fontsource/dm-sans/files/dm-sans-latin-600-normal.woff2?url';
import semiBoldExt from '@fontsource/dm-sans/files/dm-sans-latin-ext-600-normal.woff2?url';

const LATIN = 'U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD';
const LATIN_EXT = 'U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C0,U+2113,U+2C60-2C7F,U+A720-A7FF';

export interface FaceFile {
  family: string;
  latin: string;
  latinExt: string;
}

export const FACES: readonly FaceFile[] = [
  { family: 'DMSans-Regular', latin: regular, latinExt: regularExt },
  { family: 'DMSans-Medium', latin: medium, latinExt: mediumExt },
  { family: 'DMSans-SemiBold', latin: semiBold, latinExt: semiBoldExt },
  { family: 'DMSans-Bold', latin: bold, latinExt: boldExt },
];

export interface FontPlatform {
  fonts: Pick<FontFaceSet, 'add'> | undefined;
  FontFace: typeof FontFace | undefined;
}

const pagePlatform = (): FontPlatform => ({
  fonts: typeof document === 'undefined' ? undefined : document.fonts,
  FontFace: typeof FontFace === 'undefined' ? undefined : FontFace,
});

/**
 * Adds the faces to the page and resolves once the Latin files have loaded; the extended Latin
 * files load when a text needs them. Rejects when the faces cannot be loaded.
 */
export async function loadFonts(platform: FontPlatform = pagePlatform()): Promise<void> {
  const { fonts, FontFace: Face } = platform;
  if (!fonts || !Face) throw new Error('this page cannot load font files');
  const loads = FACES.map((face) => {
    const latin = new Face(face.family, `url("${face.latin}") format("woff2")`, { unicodeRange: LATIN });
    const latinExt = new Face(face.family, `url("${face.latinExt}") format("woff2")`, { unicodeRange: LATIN_EXT });
    fonts.add(latin);
    fonts.add(latinExt);
    return latin.load();
  });
  await Promise.all(loads);
}
