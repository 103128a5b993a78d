// @vitest-environment node
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

import { describe, expect, it } from 'vitest';

import { CARS, carOrFirst, MENU_CAR, SETUP_CAR } from './cars';
import { COUNTRIES, countryByCode, MENU_COUNTRY_FLAG, SETUP_FAN_FLAGS } from './countries';
import { allImageAssets, type ImageAsset } from './imageAssets';

const repo = path.resolve(import.meta.dirname, '../../..');
const PICTURES = 'assets/guess';

function countBy<T>(rows: readonly T[], key: (row: T) => string | number): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const row of rows) counts[key(row)] = (counts[key(row)] ?? 0) + 1;
  return counts;
}

function namesOf(codes: (country: (typeof COUNTRIES)[number]) => boolean): string[] {
  return COUNTRIES.filter(codes)
    .map((c) => c.name)
    .sort();
}

/** Width and height from a PNG's header chunk or a WebP's VP8/VP8L/VP8X header. */
function pictureSize(bytes: Buffer): [number, number] {
  if (bytes.subarray(1, 4).toString('latin1') === 'PNG') return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
  const chunk = bytes.subarray(12, 16).toString('latin1');
  if (chunk === 'VP8X') return [bytes.readUIntLE(24, 3) + 1, bytes.readUIntLE(27, 3) + 1];
  if (chunk === 'VP8L') {
    const bits = bytes.readUInt32LE(21);
    return [(bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1];
  }
  return [bytes.readUInt16LE(26) & 0x3fff, bytes.readUInt16LE(28) & 0x3fff];
}

describe('COUNTRIES', () => {
  it('has 197 rows with unique two-letter lower-case codes', () => {
    expect(COUNTRIES).toHaveLength(197);
    expect(COUNTRIES.every((c) => /^[a-z]{2}$/.test(c.code))).toBe(true);
    expect(new Set(COUNTRIES.map((c) => c.code)).size).toBe(197);
    expect(new Set(COUNTRIES.map((c) => c.name)).size).toBe(197);
    expect(countryByCode('xk')?.name).toBe('Kosovo');
  });

  it('counts its tiers, regions and subregions as published', () => {
    expect(countBy(COUNTRIES, (c) => c.tier)).toEqual({ 1: 77, 2: 87, 3: 33 });
    expect(countBy(COUNTRIES, (c) => c.region)).toEqual({ Africa: 54, Americas: 35, Asia: 48, Europe: 46, Oceania: 14 });
    expect(countBy(COUNTRIES, (c) => `${c.region} / ${c.subregion}`)).toEqual({
      'Africa / Eastern Africa': 17,
      'Africa / Middle Africa': 10,
      'Africa / Northern Africa': 6,
      'Africa / Southern Africa': 5,
      'Africa / Western Africa': 16,
      'Americas / Caribbean': 13,
      'Americas / Central America': 7,
      'Americas / North America': 3,
      'Americas / South America': 12,
      'Asia / Central Asia': 5,
      'Asia / Eastern Asia': 6,
      'Asia / South-Eastern Asia': 11,
      'Asia / Southern Asia': 9,
      'Asia / Western Asia': 17,
      'Europe / Central Europe': 6,
      'Europe / Eastern Europe': 4,
      'Europe / Northern Europe': 10,
      'Europe / Southeast Europe': 9,
      'Europe / Southern Europe': 9,
      'Europe / Western Europe': 8,
      'Oceania / Australia and New Zealand': 2,
      'Oceania / Melanesia': 4,
      'Oceania / Micronesia': 5,
      'Oceania / Polynesia': 3,
    });
  });

  it('leaves out exactly the 31 outlines too small to read', () => {
    expect(namesOf((c) => c.shape === undefined)).toEqual(
      [
        'Andorra', 'Antigua and Barbuda', 'Bahrain', 'Bahamas', 'Barbados', 'Comoros', 'Cape Verde', 'Dominica',
        'Micronesia', 'Grenada', 'Kiribati', 'Saint Kitts and Nevis', 'Saint Lucia', 'Liechtenstein', 'Luxembourg',
        'Monaco', 'Maldives', 'Marshall Islands', 'Malta', 'Mauritius', 'Nauru', 'Palau', 'Singapore', 'San Marino',
        'São Tomé and Príncipe', 'Seychelles', 'Tonga', 'Tuvalu', 'Vatican City', 'Saint Vincent and the Grenadines',
        'Samoa',
      ].sort(),
    );
  });

  it('gives an official name only where it differs from the common one', () => {
    expect(COUNTRIES.filter((c) => c.official === c.name)).toEqual([]);
    expect(namesOf((c) => c.official === undefined)).toEqual(
      [
        'Afghanistan', 'United Arab Emirates', 'Antigua and Barbuda', 'Burkina Faso', 'Bosnia and Herzegovina', 'Belize', 'Barbados',
        'Central African Republic', 'Canada', 'Republic of the Congo', 'Dominican Republic', 'Georgia', 'Grenada',
        'Hungary', 'Iceland', 'Jamaica', 'Japan', 'Saint Lucia', 'Montenegro', 'Mongolia', 'Malaysia', 'New Zealand',
        'Romania', 'Solomon Islands', 'Turkmenistan', 'Tuvalu', 'Ukraine', 'Saint Vincent and the Grenadines',
      ].sort(),
    );
  });

  it.each([
    ['za', 'Pretoria'], ['bo', 'Sucre'], ['bj', 'Porto-Novo'], ['ci', 'Yamoussoukro'], ['lk', 'Colombo'],
    ['sz', 'Lobamba'], ['nl', 'Amsterdam'], ['il', 'Jerusalem'], ['ps', 'Ramallah'], ['bi', 'Gitega'],
    ['tz', 'Dodoma'], ['nr', 'Yaren'], ['pw', 'Ngerulmud'], ['ki', 'South Tarawa'], ['mm', 'Naypyidaw'],
    ['mn', 'Ulan Bator'], ['us', 'Washington D.C.'], ['sm', 'City of San Marino'], ['ng', 'Abuja'],
  ])('gives %s the capital %s', (code, capital) => {
    expect(countryByCode(code)?.capital).toBe(capital);
  });

  it.each([
    // Each country's own main money, not the first of the several the data set lists.
    ['zw', 'Zimbabwe Gold'],
    ['ps', 'Israeli new shekel'],
    // Named without their country by the data set.
    ['ge', 'Georgian lari'],
    ['gm', 'Gambian dalasi'],
    ['mk', 'Macedonian denar'],
    // Out of date in the data set.
    ['bg', 'Euro'],
    ['ve', 'Venezuelan bolívar digital'],
    ['fm', 'United States dollar'],
    ['ec', 'United States dollar'], ['sv', 'United States dollar'], ['mh', 'United States dollar'],
    ['pw', 'United States dollar'], ['tl', 'United States dollar'],
    ['ki', 'Australian dollar'], ['nr', 'Australian dollar'], ['tv', 'Australian dollar'],
    ['ng', 'Nigerian naira'],
  ])('gives %s the currency %s', (code, currency) => {
    expect(countryByCode(code)?.currency).toBe(currency);
  });

  it('names a capitalised currency for every country', () => {
    expect(namesOf((c) => c.currency === undefined)).toEqual([]);
    expect(COUNTRIES.filter((c) => c.currency !== undefined && !/^\p{Lu}/u.test(c.currency))).toEqual([]);
  });

  it.each([
    ['ng', 'Federal Republic of Nigeria'],
    ['tr', 'Republic of Türkiye'],
    ['ci', "Republic of Côte d'Ivoire"],
    ['tw', 'Republic of China (Taiwan)'],
    ['ki', 'Republic of Kiribati'],
  ])('gives %s the official name %s', (code, official) => {
    expect(countryByCode(code)?.official).toBe(official);
  });
});

const CAR_TYPES = { suv: 43, sedan: 25, sports: 12, super: 11, hatch: 9, pickup: 7, van: 5, classic: 2 };

describe('CARS', () => {
  it('has 114 rows with unique lower-case hyphenated ids, in table order', () => {
    expect(CARS).toHaveLength(114);
    expect(CARS.every((car) => /^[a-z0-9]+(-[a-z0-9]+)*$/.test(car.id))).toBe(true);
    expect(new Set(CARS.map((car) => car.id)).size).toBe(114);
    expect(CARS.slice(0, 2).map((car) => car.id)).toEqual(['toyota-camry', 'toyota-corolla']);
    expect(CARS.at(-1)?.id).toBe('koenigsegg-agera');
  });

  it('counts its tiers, types, makes and countries as published', () => {
    expect(countBy(CARS, (car) => car.tier)).toEqual({ 1: 23, 2: 53, 3: 38 });
    expect(countBy(CARS, (car) => car.type)).toEqual(CAR_TYPES);
    expect(new Set(CARS.map((car) => car.make)).size).toBe(41);
    expect(Object.keys(countBy(CARS, (car) => car.country)).sort()).toEqual(
      ['France', 'Germany', 'Italy', 'Japan', 'South Korea', 'Sweden', 'United Kingdom', 'United States'],
    );
  });

  it('gives every car one sentence of fact and a first year', () => {
    const bad = CARS.filter((car) => !/^[A-Z"].*\.$/.test(car.fact) || car.since < 1900 || car.since > 2026);
    expect(bad.map((car) => car.id)).toEqual([]);
  });
});

describe('fixed lookups', () => {
  it('finds the flags of the games menu and the country set-up', () => {
    expect(MENU_COUNTRY_FLAG).toBe(countryByCode('ng')?.flag);
    expect(SETUP_FAN_FLAGS).toEqual(['ng', 'br', 'jp', 'gh', 'ca', 'za'].map((code) => countryByCode(code)?.flag));
  });

  it('finds the pictured cars and falls back to the first car for an unknown id', () => {
    expect(MENU_CAR.id).toBe('mercedes-benz-g-class');
    expect(SETUP_CAR.id).toBe('lamborghini-aventador');
    expect(carOrFirst('no-such-car')).toBe(CARS[0]);
  });
});

describe('pictures', () => {
  const assets = allImageAssets();

  it('reads an image record as its path', () => {
    const flag = MENU_COUNTRY_FLAG;
    expect(String(flag)).toBe(flag.uri);
    expect([flag, flag].join(' ')).toBe(`${flag.uri} ${flag.uri}`);
    expect(flag.uri).toMatch(/^\/assets\/assets\/guess\/flags\/ng\.[0-9a-f]{32}\.png$/);
  });

  it.each([
    ['flags', 300, 225, COUNTRIES.map((c) => c.flag)],
    ['shapes', 320, 320, COUNTRIES.flatMap((c) => (c.shape ? [c.shape] : []))],
  ])('names each of the %s by its country and its bytes, at %i × %i', (kind, width, height, pictures) => {
    const codes = COUNTRIES.map((c) => c.code);
    for (const [i, picture] of pictures.entries()) {
      const match = new RegExp(`^/assets/${PICTURES}/${kind}/([a-z]{2})\\.([0-9a-f]{32})\\.png$`).exec(picture.uri);
      expect(match, picture.uri).not.toBeNull();
      if (kind === 'flags') expect(match?.[1]).toBe(codes[i]);
      const bytes = readFileSync(path.join(repo, picture.uri.slice('/assets/'.length)));
      expect(createHash('md5').update(bytes).digest('hex'), picture.uri).toBe(match?.[2]);
      expect([picture.width, picture.height]).toEqual([width, height]);
      expect(pictureSize(bytes), picture.uri).toEqual([width, height]);
    }
  });

  it('draws the outlines as 2-bit palette pictures and the flags as palette pictures', () => {
    const colourType = (asset: ImageAsset) => readFileSync(path.join(repo, asset.uri.slice('/assets/'.length)))[25];
    const depth = (asset: ImageAsset) => readFileSync(path.join(repo, asset.uri.slice('/assets/'.length)))[24];
    expect(new Set(COUNTRIES.map((c) => colourType(c.flag)))).toEqual(new Set([3]));
    const shapes = COUNTRIES.flatMap((c) => (c.shape ? [c.shape] : []));
    expect(new Set(shapes.map((s) => `${String(colourType(s))}/${String(depth(s))}`))).toEqual(new Set(['3/2']));
  });

  it('keeps no built file that no record refers to', () => {
    const referenced = new Set(assets.map((asset) => asset.uri.slice('/assets/'.length)));
    const built = ['flags', 'shapes', 'cars'].flatMap((kind) => {
      try {
        return readdirSync(path.join(repo, PICTURES, kind)).map((file) => `${PICTURES}/${kind}/${file}`);
      } catch {
        return [];
      }
    });
    expect(built.filter((file) => !referenced.has(file))).toEqual([]);
    expect(referenced.size).toBe(assets.length);
  });
});
