import { invokeHost, isDesktopHost } from '../../desktop/hostBridge';

/** The only secrets the front end keeps; they never go to the plain key-value store. */
export type CredentialName = 'userToken' | 'refreshToken';

export interface CredentialStore {
  get(name: CredentialName): Promise<string | null>;
  set(name: CredentialName, value: string): Promise<void>;
  delete(name: CredentialName): Promise<void>;
}

interface Backing {
  read(name: CredentialName): Promise<string | null>;
  write(name: CredentialName, value: string): Promise<void>;
  erase(name: CredentialName): Promise<void>;
}

// Inside the desktop host the tokens live in the desktop's Secret Service. The command fails when
// none answers; that failure reaches the caller like any failed storage access.
const hostBacking: Backing = {
  async read(name) {
    const value = await invokeHost('credential_get', { name });
    return typeof value === 'string' ? value : null;
  },
  async write(name, value) {
    await invokeHost('credential_set', { name, value });
  },
  async erase(name) {
    await invokeHost('credential_delete', { name });
  },
};

// In a plain browser they stay in this tab only: sessionStorage is gone when the tab closes.
const SESSION_PREFIX = 'mentorvale.credential.';
const tabBacking: Backing = {
  read(name) {
    return Promise.resolve(sessionStorage.getItem(SESSION_PREFIX + name));
  },
  write(name, value) {
    sessionStorage.setItem(SESSION_PREFIX + name, value);
    return Promise.resolve();
  },
  erase(name) {
    sessionStorage.removeItem(SESSION_PREFIX + name);
    return Promise.resolve();
  },
};

/**
 * Tokens read once are remembered for the run, so a request does not cross into the host for its
 * bearer token every time. A write changes the remembered value first: a failed write leaves the
 * session usable for this run and gone after a restart. A failed read is not remembered.
 */
export function createCredentialStore(backing: () => Backing = () => (isDesktopHost() ? hostBacking : tabBacking)): CredentialStore {
  const known = new Map<CredentialName, string | null>();
  // Counts writes, so a read that overlapped a write does not bring the old value back.
  const writes = new Map<CredentialName, number>();
  const remember = (name: CredentialName, value: string | null) => {
    known.set(name, value);
    writes.set(name, (writes.get(name) ?? 0) + 1);
  };
  return {
    async get(name) {
      if (known.has(name)) return known.get(name) ?? null;
      const before = writes.get(name) ?? 0;
      const value = await backing().read(name);
      if ((writes.get(name) ?? 0) !== before) return known.get(name) ?? null;
      known.set(name, value);
      return value;
    },
    async set(name, value) {
      remember(name, value);
      await backing().write(name, value);
    },
    async delete(name) {
      remember(name, null);
      await backing().erase(name);
    },
  };
}

export const credentialStore: CredentialStore = createCredentialStore();
