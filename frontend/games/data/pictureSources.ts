// Where the country game's pictures and facts come from, and the licence each is shared under.
// tools/make-game-pictures.mjs makes the flags, outlines and facts from these packages; the
// licence texts are read from the installed packages when the app is built, so the notice shipped
// is always the one that came with the version used.

export interface PictureSource {
  /** The npm package the pictures or facts were made from. */
  readonly packageName: string;
  /** What it gave the game. */
  readonly part: string;
  /** One or two sentences for the student: what it is and how it is shared. */
  readonly about: string;
  /** The licence's name as the student reads it. */
  readonly licence: string;
  /** The licence's short name, for the sources line. */
  readonly licenceShort: string;
  /** How the sources line names it: the package, and what stands behind it where that matters. */
  readonly sourceName: string;
  /** The licence text, loaded when the student opens it. */
  readonly loadLicence: () => Promise<string>;
}

const text = (module: { default: string }) => module.default;

export const PICTURE_SOURCES: readonly PictureSource[] = Object.freeze([
  {
    packageName: 'flag-icons',
    part: 'Flags',
    about: "Drawn from a free collection of the world's flags, shared under the MIT licence.",
    licence: 'MIT licence',
    licenceShort: 'MIT',
    sourceName: 'flag-icons',
    loadLicence: () => import('flag-icons/LICENSE?raw').then(text),
  },
  {
    packageName: 'world-atlas',
    part: 'Map outlines',
    about: "Traced from Natural Earth's world map, which anyone may use. The map files they were traced from are shared under the ISC licence.",
    licence: 'ISC licence',
    licenceShort: 'ISC',
    sourceName: 'world-atlas, from Natural Earth',
    loadLicence: () => import('world-atlas/LICENSE?raw').then(text),
  },
  {
    packageName: 'world-countries',
    part: 'Country facts',
    about: 'Capitals, regions, currencies and official names come from an open data set shared under the Open Database License (ODbL). The facts in this game are shared under the same licence.',
    licence: 'Open Database License',
    licenceShort: 'ODbL',
    sourceName: 'world-countries',
    loadLicence: () => import('world-countries/LICENSE?raw').then(text),
  },
]);

/** The sources in one line, each with what it gave and its licence: "Flags: flag-icons (MIT) · …". */
export function sourcesLine(sources: readonly Pick<PictureSource, 'part' | 'sourceName' | 'licenceShort'>[] = PICTURE_SOURCES): string {
  return sources.map((source) => `${source.part}: ${source.sourceName} (${source.licenceShort})`).join(' · ');
}
