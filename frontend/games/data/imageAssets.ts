import { CAR_PHOTO_CREDITS, CAR_PHOTO_FILES, FLAG_FILES, SHAPE_FILES, type BuiltFile } from './imageAssets.generated';

/** One built-in picture of the embedded asset set. Its text form is its path, so it can stand wherever a picture address is expected. */
export interface ImageAsset {
  /** Path of the file inside the embedded asset set. */
  readonly uri: string;
  readonly width: number;
  readonly height: number;
  toString(): string;
}

/** Who made a car photo, under which licence, where its page is, and what was done to it. */
export interface PhotoCredit {
  readonly author: string;
  readonly license: string;
  /** The photo's page on Wikimedia Commons. */
  readonly source: string;
  readonly changes: string;
}

class BuiltInImage implements ImageAsset {
  constructor(
    readonly uri: string,
    readonly width: number,
    readonly height: number,
  ) {
    Object.freeze(this);
  }

  toString(): string {
    return this.uri;
  }
}

const toAsset = ([uri, width, height]: BuiltFile): ImageAsset => new BuiltInImage(uri, width, height);

function assetsOf(files: Readonly<Record<string, BuiltFile>>): ReadonlyMap<string, ImageAsset> {
  return new Map(Object.entries(files).map(([key, file]) => [key, toAsset(file)]));
}

const flags = assetsOf(FLAG_FILES);
const shapes = assetsOf(SHAPE_FILES);
const carPhotos = assetsOf(CAR_PHOTO_FILES);

/** The flag of a country (lower-case code), or undefined for an unknown code. */
export function flagAsset(code: string): ImageAsset | undefined {
  return flags.get(code);
}

/** The map outline of a country, or undefined when it has none. */
export function shapeAsset(code: string): ImageAsset | undefined {
  return shapes.get(code);
}

/** A car's photo, present only when the build was made with the photo and its credit. */
export function carPhotoAsset(id: string): ImageAsset | undefined {
  return carPhotos.get(id);
}

export function carPhotoCredit(id: string): PhotoCredit | undefined {
  return CAR_PHOTO_CREDITS[id];
}

/** Every built-in picture, for checks over the whole set. */
export function allImageAssets(): readonly ImageAsset[] {
  return [...flags.values(), ...shapes.values(), ...carPhotos.values()];
}
