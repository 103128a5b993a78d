import { COUNTRY_FACTS } from './countryFacts.generated';
import countryList from './countryList.json';
import { flagAsset, shapeAsset, type ImageAsset } from './imageAssets';

export type Region = 'Africa' | 'Americas' | 'Asia' | 'Europe' | 'Oceania';

export type Tier = 1 | 2 | 3;

/** What the country-facts data set gives for a country, after our corrections. */
export interface CountryFacts {
  readonly capital: string;
  readonly region: Region;
  readonly subregion: string;
  /** Missing only if the data set and our corrections name none. */
  readonly currency?: string;
  /** Missing where the official name is the common name. */
  readonly official?: string;
}

export interface CountryRecord extends CountryFacts {
  /** ISO 3166-1 alpha-2 in lower case; Kosovo is "xk". */
  readonly code: string;
  /** The common English name shown as an answer. */
  readonly name: string;
  /** 1 well known … 3 least known. */
  readonly tier: Tier;
  readonly flag: ImageAsset;
  /** Missing for small countries whose outline cannot be read at picture size. */
  readonly shape?: ImageAsset;
}

interface ListedCountry {
  readonly code: string;
  readonly name: string;
  readonly tier: number;
}

function isTier(value: number): value is Tier {
  return value === 1 || value === 2 || value === 3;
}

function buildCountry({ code, name, tier }: ListedCountry): CountryRecord {
  const facts = COUNTRY_FACTS[code];
  const flag = flagAsset(code);
  if (!facts || !flag || !isTier(tier)) throw new Error(`[countries] incomplete row for ${code}`);
  const shape = shapeAsset(code);
  return Object.freeze({ code, name, tier, ...facts, flag, ...(shape ? { shape } : {}) });
}

/** The built-in countries, grouped by region and subregion. Read-only and shared. */
export const COUNTRIES: readonly CountryRecord[] = Object.freeze((countryList as readonly ListedCountry[]).map(buildCountry));

const byCode = new Map(COUNTRIES.map((country) => [country.code, country]));

export function countryByCode(code: string): CountryRecord | undefined {
  return byCode.get(code);
}

function flagOf(code: string): ImageAsset {
  const country = byCode.get(code);
  if (!country) throw new Error(`[countries] no country ${code}`);
  return country.flag;
}

/** The flag on the games menu's country card. */
export const MENU_COUNTRY_FLAG: ImageAsset = flagOf('ng');

/** The fanned flags of the country set-up, in drawing order. */
export const SETUP_FAN_FLAGS: readonly ImageAsset[] = Object.freeze(['ng', 'br', 'jp', 'gh', 'ca', 'za'].map(flagOf));
