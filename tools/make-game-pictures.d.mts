import type { PhotoCredit } from '../frontend/games/data/imageAssets';

export type BuiltFile = readonly [uri: string, width: number, height: number];

export function makeCarPhotos(
  folder: string,
  carIds: ReadonlySet<string>,
  pictures?: string,
): Promise<{ photos: Record<string, BuiltFile>; credits: Record<string, PhotoCredit> }>;
