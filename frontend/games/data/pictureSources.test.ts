// @vitest-environment node
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { PICTURE_SOURCES, sourcesLine } from './pictureSources';

const repo = path.resolve(import.meta.dirname, '../../..');

describe('the picture sources', () => {
  it('credit every package the picture tool makes pictures or facts from', () => {
    // The tool reads content with require() and require.resolve(); its code packages are imports.
    const tool = readFileSync(path.join(repo, 'tools/make-game-pictures.mjs'), 'utf8');
    const read = new Set([...tool.matchAll(/require(?:\.resolve)?\(\s*['"`]((?:@[^/'"`]+\/)?[^/'"`]+)/g)].map((match) => match[1]));
    expect([...read].sort()).toEqual(PICTURE_SOURCES.map((source) => source.packageName).sort());
  });

  it.each(PICTURE_SOURCES.map((source) => [source.packageName, source] as const))('ship the licence file of %s, as installed', async (packageName, source) => {
    const installed = readFileSync(path.join(repo, 'node_modules', packageName, 'LICENSE'), 'utf8');
    expect(await source.loadLicence()).toBe(installed);
  });

  it.each([
    ['flag-icons', 'MIT licence', /^The MIT License \(MIT\)/],
    ['world-atlas', 'ISC licence', /^Copyright .* Michael Bostock\s+Permission to use, copy, modify, and\/or distribute/],
    ['world-countries', 'Open Database License', /^## ODC Open Database License \(ODbL\)/],
  ])('name the licence %s ships with', async (packageName, licence, text) => {
    const source = PICTURE_SOURCES.find((entry) => entry.packageName === packageName);
    expect(source?.licence).toBe(licence);
    expect(await source?.loadLicence()).toMatch(text);
  });

  it('are named in one line, each with what it gave and its licence', () => {
    expect(sourcesLine()).toBe('Flags: flag-icons (MIT) · Map outlines: world-atlas, from Natural Earth (ISC) · Country facts: world-countries (ODbL)');
  });
});
