// Each student's on/off choice for Vale's cameos, kept for the page and in storage under their
// own key (the guest's apart).
import { claimedKey, type Owner, signedInAccount } from '../shell/storage/owned';
import { type ItemStore, storage } from '../shell/storage/storage';

export const CAMEO_OFF_KEY = 'valeCameo:off';

export type CameoSettingListener = (enabled: boolean) => void;

export function createCameoSetting(store: ItemStore = storage, owner: () => Promise<Owner> = signedInAccount) {
  // What `isCameoEnabled` answers at once: the last value read or chosen, and whose it is.
  let enabled = true;
  let holder: { owner: Owner } | null = null;
  let reading: { owner: Owner; value: Promise<boolean> } | null = null;
  let choices = 0;
  // Choices are stored one after another, so the last one made is the one kept.
  let writes: Promise<void> = Promise.resolve();
  const listeners = new Set<CameoSettingListener>();
  const keyOf = (who: Owner) => claimedKey(CAMEO_OFF_KEY, who, store);

  function read(who: Owner): Promise<boolean> {
    if (reading?.owner === who) return reading.value;
    const before = choices;
    const value: Promise<boolean> = keyOf(who)
      .then((key) => store.getItem(key))
      .then(
        (text) => text !== '1',
        () => true,
      )
      .then((stored) => {
        if (reading?.value === value) reading = null;
        // A choice made while the read was under way wins over what was stored.
        if (choices === before) {
          enabled = stored;
          holder = { owner: who };
        }
        return enabled;
      });
    reading = { owner: who, value };
    return value;
  }

  /** The signed-in student's choice, read once for each student; a failed read counts as on. */
  async function loadCameoSetting(): Promise<boolean> {
    const who = await owner();
    // A choice on its way to storage first settles whose it is.
    await writes;
    if (holder?.owner === who) return enabled;
    return read(who);
  }

  /** Shows the choice at once; it is kept for whoever is signed in (the student who made it). */
  function setCameoEnabled(on: boolean): void {
    choices += 1;
    const mine = choices;
    enabled = on;
    for (const listener of [...listeners]) listener(on);
    const who = owner();
    writes = writes.then(async () => {
      try {
        const student = await who;
        if (choices === mine) holder = { owner: student };
        const key = await keyOf(student);
        await (on ? store.removeItem(key) : store.setItem(key, '1'));
      } catch {
        // Not stored: the choice holds for this page, and the stored one comes back next time.
      }
    });
  }

  function onCameoSetting(listener: CameoSettingListener): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }

  return { loadCameoSetting, isCameoEnabled: (): boolean => enabled, setCameoEnabled, onCameoSetting };
}

export const cameoSetting = createCameoSetting();
export const { loadCameoSetting, isCameoEnabled, setCameoEnabled, onCameoSetting } = cameoSetting;
