#!/usr/bin/env node
// Regenerates the guess games' pictures and the modules that describe them:
//   assets/guess/flags/<code>.<md5>.png    300 x 225 palette PNG, from the flag-icons set (MIT)
//   assets/guess/shapes/<code>.<md5>.png   320 x 320 2-bit palette PNG, a black silhouette from
//                                          world-atlas (Natural Earth 1:50m) on a transparent ground
//   assets/guess/cars/<id>.<md5>.webp      600 x 400 WebP, only from an optional folder of originals
//   frontend/games/data/imageAssets.generated.ts   the index of the files above (path, width, height)
//   frontend/games/data/countryFacts.generated.ts  capital, region, subregion, currency and official
//                                                  name per country, from world-countries (ODbL)
// The countries, their names and tiers are frontend/games/data/countryList.json. Every input is an
// npm package pinned in package-lock.json, so running the tool again gives the same bytes.
//
// Car photos: the folder given with --car-photos (default assets/guess/car-originals, skipped when
// it does not exist) holds <car id>.jpg|png|webp and credits.json, an object keyed by car id of
// { author, license, source, changes }. A photo without a credit is refused, never guessed.
//
// Usage: node tools/make-game-pictures.mjs [--car-photos DIR]
import { createHash } from 'node:crypto';
import { existsSync } from 'node:fs';
import { mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { geoArea, geoCentroid, geoDistance, geoMercator, geoPath } from 'd3-geo';
import sharp from 'sharp';
import { feature, merge } from 'topojson-client';

const require = createRequire(import.meta.url);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const at = (...parts) => path.join(root, ...parts);

const FLAG = { width: 300, height: 225 };
const SHAPE = { size: 320, margin: 12 };
const CAR = { width: 600, height: 400 };
const URI_PREFIX = '/assets/assets/guess';

// Countries whose outline is too small to read at 320 px, or that the atlas leaves out.
const WITHOUT_OUTLINE = new Set([
  'ad', 'ag', 'bh', 'bs', 'bb', 'km', 'cv', 'dm', 'fm', 'gd', 'ki', 'kn', 'lc', 'li', 'lu', 'mc',
  'mv', 'mh', 'mt', 'mu', 'nr', 'pw', 'sg', 'sm', 'st', 'sc', 'to', 'tv', 'va', 'vc', 'ws',
]);

// Parts the atlas draws as their own unit but that belong to the country's recognised outline.
const JOINED_UNITS = { so: ['Somaliland'], cy: ['N. Cyprus'] };

// Where the data set's first currency is not the country's own main money.
const CURRENCY_OVERRIDES = {
  zw: 'Zimbabwe Gold', // the data set lists Botswana pula first and still names the retired bonds
  ps: 'Israeli new shekel', // the data set lists Egyptian pound first
  cu: 'Cuban peso', // the convertible peso was withdrawn in 2021
  bg: 'Euro', // Bulgaria adopted the euro on 1 January 2026; the data set still names the lev
  ve: 'Venezuelan bolívar digital', // the bolívar soberano was replaced in October 2021
  fm: 'United States dollar', // the data set lists no money for Micronesia, which uses the US dollar
  // The data set names these three without their country, unlike every other money.
  ge: 'Georgian lari',
  gm: 'Gambian dalasi',
  mk: 'Macedonian denar',
};

// Where the data set's official name is out of date. null shows none: Afghanistan's has been
// disputed since 2021, and the data set still gives the name of the republic that ended then.
const OFFICIAL_OVERRIDES = {
  af: null,
  ki: 'Republic of Kiribati', // the name its constitution gives
};

function parseArgs(argv) {
  const args = { carPhotos: at('assets/guess/car-originals') };
  for (let i = 0; i < argv.length; i += 1) {
    if (argv[i] === '--car-photos' && argv[i + 1]) args.carPhotos = path.resolve(argv[++i]);
    else throw new Error(`unknown argument ${argv[i]}`);
  }
  return args;
}

const md5 = (bytes) => createHash('md5').update(bytes).digest('hex');

const PICTURES = at('assets/guess');

/** Writes bytes as <key>.<md5>.<ext> into pictures/<kind>/ and returns the index entry. */
async function emit(kind, key, ext, bytes, pictures = PICTURES) {
  const name = `${key}.${md5(bytes)}.${ext}`;
  await writeFile(path.join(pictures, kind, name), bytes);
  const meta = await sharp(bytes).metadata();
  return [`${URI_PREFIX}/${kind}/${name}`, meta.width, meta.height];
}

async function freshFolder(kind, pictures = PICTURES) {
  const dir = path.join(pictures, kind);
  await rm(dir, { recursive: true, force: true });
  await mkdir(dir, { recursive: true });
}

const capitalised = (text) => text.charAt(0).toUpperCase() + text.slice(1);

function countryFacts(list, dataset) {
  const byCode = new Map(dataset.map((c) => [c.cca2.toLowerCase(), c]));
  const facts = {};
  for (const { code, name } of list) {
    const c = byCode.get(code);
    if (!c) throw new Error(`world-countries has no ${code}`);
    const currencies = Object.values(c.currencies ?? {}).map((entry) => entry.name);
    const currency = CURRENCY_OVERRIDES[code] ?? currencies[0];
    const stated = code in OFFICIAL_OVERRIDES ? OFFICIAL_OVERRIDES[code] : c.name.official;
    const official = stated && stated !== name ? stated : undefined;
    if (!c.capital?.[0]) throw new Error(`world-countries has no capital for ${code}`);
    facts[code] = {
      capital: c.capital[0],
      region: c.region,
      subregion: c.subregion,
      ...(currency ? { currency: capitalised(currency) } : {}),
      ...(official ? { official } : {}),
    };
  }
  return facts;
}

async function makeFlag(code) {
  const svg = await readFile(require.resolve(`flag-icons/flags/4x3/${code}.svg`));
  const png = await sharp(svg, { density: 144 })
    .resize(FLAG.width, FLAG.height, { fit: 'fill' })
    .png({ palette: true, colours: 128, effort: 10, compressionLevel: 9 })
    .toBuffer();
  return emit('flags', code, 'png', png);
}

/**
 * Keeps the part of a country that people picture: its largest landmass and whatever lies near it
 * or near an island already kept (so archipelagos stay whole), but not far-away territories.
 */
function recognisedOutline(geometry) {
  if (geometry.type !== 'MultiPolygon') return geometry;
  const parts = geometry.coordinates.map((coordinates) => {
    const polygon = { type: 'Polygon', coordinates };
    return { coordinates, area: geoArea(polygon), centroid: geoCentroid(polygon) };
  });
  parts.sort((a, b) => b.area - a.area);
  const main = parts[0];
  // Radians on the unit sphere: about the main part's own size, and never less than about 700 km
  // from its centre; an island within about 300 km of one already kept joins it.
  const reach = Math.max(0.11, 0.8 * Math.sqrt(main.area));
  const hop = 0.05;
  const kept = [main];
  let grew = true;
  while (grew) {
    grew = false;
    for (const part of parts) {
      if (kept.includes(part)) continue;
      const beside = kept.some((k) => geoDistance(k.centroid, part.centroid) <= hop);
      // A speck farther out (Fiji's Rotuma) would only shrink the rest.
      const within = part.area >= 0.005 * main.area && geoDistance(main.centroid, part.centroid) <= reach;
      if (beside || within || part.area >= 0.25 * main.area) {
        kept.push(part);
        grew = true;
      }
    }
  }
  return { type: 'MultiPolygon', coordinates: kept.map((k) => k.coordinates) };
}

async function makeShape(code, geometry) {
  const outline = recognisedOutline(geometry);
  const [lon] = geoCentroid(outline);
  // Centred on the country, so one that crosses the 180th meridian is drawn in one piece.
  const inner = SHAPE.size - 2 * SHAPE.margin;
  const projection = geoMercator()
    .rotate([-lon, 0])
    .fitExtent([[SHAPE.margin, SHAPE.margin], [SHAPE.margin + inner, SHAPE.margin + inner]], outline);
  const d = geoPath(projection)(outline);
  if (!d) throw new Error(`no outline drawn for ${code}`);
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${SHAPE.size}" height="${SHAPE.size}">`
    + `<path d="${d}" fill="#000000" fill-rule="evenodd"/></svg>`;
  const png = await sharp(Buffer.from(svg))
    .png({ palette: true, colours: 4, bitdepth: 2, dither: 0, effort: 10, compressionLevel: 9 })
    .toBuffer();
  return emit('shapes', code, 'png', png);
}

function atlasGeometries(list, dataset) {
  const topology = require('world-atlas/countries-50m.json');
  const units = topology.objects.countries.geometries;
  const ccn3 = new Map(dataset.map((c) => [c.cca2.toLowerCase(), c.ccn3]));
  const geometries = new Map();
  for (const { code, name } of list) {
    if (WITHOUT_OUTLINE.has(code)) continue;
    // Kosovo has no numeric code; the atlas keys it by name.
    const own = units.filter((u) => (ccn3.get(code) ? u.id === ccn3.get(code) : u.properties.name === name));
    if (own.length === 0) throw new Error(`the atlas has no unit for ${code}`);
    const joined = (JOINED_UNITS[code] ?? []).map((unitName) => {
      const unit = units.find((u) => u.properties.name === unitName);
      if (!unit) throw new Error(`the atlas has no ${unitName}`);
      return unit;
    });
    // Merging dissolves the borders between the units (Australia also holds Ashmore and Cartier).
    const all = [...own, ...joined];
    geometries.set(code, all.length > 1 ? merge(topology, all) : feature(topology, all[0]).geometry);
  }
  return geometries;
}

const WEB_ADDRESS = /^https:\/\/commons\.wikimedia\.org\/\S+$/;

/**
 * Crops each original in `folder` to a 600 x 400 WebP in pictures/cars/ and returns the index
 * entries and the credits by car id. Throws on a photo of no known car, or one without a complete
 * credit whose source is its Wikimedia Commons page.
 */
export async function makeCarPhotos(folder, carIds, pictures = PICTURES) {
  await freshFolder('cars', pictures);
  const credits = JSON.parse(await readFile(path.join(folder, 'credits.json'), 'utf8'));
  const photos = {};
  const kept = {};
  for (const file of (await readdir(folder)).sort()) {
    const match = /^(.+)\.(jpe?g|png|webp)$/i.exec(file);
    if (!match) continue;
    const id = match[1];
    if (!carIds.has(id)) throw new Error(`${file}: no car has the id ${id}`);
    const credit = credits[id];
    const fields = ['author', 'license', 'source', 'changes'];
    if (!credit || fields.some((f) => typeof credit[f] !== 'string' || !credit[f].trim())) {
      throw new Error(`${file}: credits.json has no complete credit for ${id}`);
    }
    if (!WEB_ADDRESS.test(credit.source)) throw new Error(`${id}: the source is not a Wikimedia Commons page`);
    const webp = await sharp(await readFile(path.join(folder, file)))
      .rotate()
      .resize(CAR.width, CAR.height, { fit: 'cover', position: 'attention' })
      .webp({ quality: 78, effort: 6 })
      .toBuffer();
    photos[id] = await emit('cars', id, 'webp', webp, pictures);
    kept[id] = Object.fromEntries(fields.map((f) => [f, credit[f].trim()]));
  }
  return { photos, credits: kept };
}

const HEADER = '// Generated by tools/make-game-pictures.mjs from the built files; do not edit.\n';
const entries = (record) =>
  Object.entries(record).map(([key, value]) => `  ${JSON.stringify(key)}: ${JSON.stringify(value)},`).join('\n');

async function carIdsOf() {
  // The car ids are the `id: '...'` fields of the table; the tool needs no TypeScript to read them.
  const source = await readFile(at('frontend/games/data/cars.ts'), 'utf8');
  return new Set([...source.matchAll(/\bid: '([a-z0-9-]+)'/g)].map((m) => m[1]));
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const list = JSON.parse(await readFile(at('frontend/games/data/countryList.json'), 'utf8'));
  const dataset = require('world-countries');

  const facts = countryFacts(list, dataset);
  await writeFile(
    at('frontend/games/data/countryFacts.generated.ts'),
    `${HEADER}import type { CountryFacts } from './countries';\n\n`
      + `export const COUNTRY_FACTS: Readonly<Record<string, CountryFacts>> = {\n${entries(facts)}\n};\n`,
  );

  await freshFolder('flags');
  await freshFolder('shapes');
  const flags = {};
  for (const { code } of list) flags[code] = await makeFlag(code);
  const shapes = {};
  for (const [code, geometry] of atlasGeometries(list, dataset)) shapes[code] = await makeShape(code, geometry);

  await rm(at('assets/guess/cars'), { recursive: true, force: true });
  const { photos, credits } = existsSync(args.carPhotos)
    ? await makeCarPhotos(args.carPhotos, await carIdsOf())
    : { photos: {}, credits: {} };

  await writeFile(
    at('frontend/games/data/imageAssets.generated.ts'),
    `${HEADER}import type { PhotoCredit } from './imageAssets';\n\n`
      + '/** Path inside the embedded asset set, width and height in pixels. */\n'
      + 'export type BuiltFile = readonly [uri: string, width: number, height: number];\n\n'
      + `export const FLAG_FILES: Readonly<Record<string, BuiltFile>> = {\n${entries(flags)}\n};\n\n`
      + `export const SHAPE_FILES: Readonly<Record<string, BuiltFile>> = {\n${entries(shapes)}\n};\n\n`
      + `export const CAR_PHOTO_FILES: Readonly<Record<string, BuiltFile>> = {${Object.keys(photos).length ? `\n${entries(photos)}\n` : ''}};\n\n`
      + `export const CAR_PHOTO_CREDITS: Readonly<Record<string, PhotoCredit>> = {${Object.keys(credits).length ? `\n${entries(credits)}\n` : ''}};\n`,
  );
  console.log(`make-game-pictures: ${Object.keys(flags).length} flags, ${Object.keys(shapes).length} outlines, `
    + `${Object.keys(photos).length} car photos`);
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  main().catch((error) => {
    console.error(`make-game-pictures: ${error instanceof Error ? error.message : String(error)}`);
    process.exit(1);
  });
}
