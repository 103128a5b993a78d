import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it, vi } from 'vitest';
import { createIndexedDbStore, type KeyValueStore, updateItem } from './storage';

const freshStore = () => createIndexedDbStore('test', () => new IDBFactory());

describe('IndexedDB key-value store', () => {
  it('keeps strings under keys, and the multi operations act on several at once', async () => {
    const store = freshStore();
    expect(await store.getItem('missing')).toBeNull();
    await store.setItem('a', '1');
    await store.multiSet([
      ['b', '{"x":2}'],
      ['c', ''],
    ]);
    expect(await store.multiGet(['a', 'b', 'c', 'd'])).toEqual([
      ['a', '1'],
      ['b', '{"x":2}'],
      ['c', ''],
      ['d', null],
    ]);
    expect((await store.getAllKeys()).sort()).toEqual(['a', 'b', 'c']);
    await store.multiRemove(['a', 'c']);
    await store.removeItem('never-there');
    expect(await store.getAllKeys()).toEqual(['b']);
  });

  it('survives reopening: a second store on the same database sees the data', async () => {
    const factory = new IDBFactory();
    await createIndexedDbStore('same', () => factory).setItem('kept', 'yes');
    expect(await createIndexedDbStore('same', () => factory).getItem('kept')).toBe('yes');
  });

  it('fails each call without IndexedDB, and works once it is there', async () => {
    const installed: { factory?: IDBFactory } = {};
    const store = createIndexedDbStore('late', () => installed.factory);
    await expect(store.getItem('a')).rejects.toThrow('IndexedDB is not available');
    installed.factory = new IDBFactory();
    await store.setItem('a', 'b');
    expect(await store.getItem('a')).toBe('b');
  });
});

describe('updateItem', () => {
  it('runs overlapping updates of one key in turn, so no update is lost', async () => {
    const store = freshStore();
    const append = (item: string) =>
      updateItem(
        'list',
        async (current) => {
          const list = current ? (JSON.parse(current) as string[]) : [];
          await new Promise((resolve) => setTimeout(resolve, 5 - list.length));
          return JSON.stringify([...list, item]);
        },
        store,
      );
    await Promise.all([append('a'), append('b'), append('c')]);
    expect(JSON.parse((await store.getItem('list')) ?? '')).toEqual(['a', 'b', 'c']);
  });

  it('removes the key when the update answers null, and resolves with what it wrote', async () => {
    const store = freshStore();
    await store.setItem('k', 'v');
    expect(await updateItem('k', (current) => `${current ?? ''}!`, store)).toBe('v!');
    expect(await updateItem('k', () => null, store)).toBeNull();
    expect(await store.getAllKeys()).toEqual([]);
  });

  it('lets a failure reach only its own caller; the next update of the key still runs', async () => {
    const store = freshStore();
    const failing: KeyValueStore = { ...store, setItem: vi.fn().mockRejectedValueOnce(new Error('full')).mockImplementation((key: string, value: string) => store.setItem(key, value)) };
    const first = updateItem('k', () => 'one', failing);
    const second = updateItem('k', (current) => `${current ?? 'none'}+two`, failing);
    await expect(first).rejects.toThrow('full');
    await expect(second).resolves.toBe('none+two');
    await expect(updateItem('k', () => {
      throw new Error('bad update');
    }, failing)).rejects.toThrow('bad update');
    expect(await store.getItem('k')).toBe('none+two');
  });
});
