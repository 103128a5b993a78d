// The student's on/off choice for Vale's cameos, kept for the page and in storage.
import { type KeyValueStore, storage } from '../shell/storage/storage';

export const CAMEO_OFF_KEY = 'valeCameo:off';

export type CameoSettingListener = (enabled: boolean) => void;

export function createCameoSetting(store: Pick<KeyValueStore, 'getItem' | 'setItem' | 'removeItem'> = storage) {
  let enabled = true;
  let read = false;
  let reading: Promise<boolean> | null = null;
  const listeners = new Set<CameoSettingListener>();

  /** Reads the stored choice once; a failed read counts as on. */
  function loadCameoSetting(): Promise<boolean> {
    if (read) return Promise.resolve(enabled);
    reading ??= store.getItem(CAMEO_OFF_KEY).then(
      (value) => value !== '1',
      () => true,
    ).then((stored) => {
      // A choice made while the read was under way wins over what was stored.
      if (!read) {
        enabled = stored;
        read = true;
      }
      return enabled;
    });
    return reading;
  }

  function setCameoEnabled(on: boolean): void {
    enabled = on;
    read = true;
    for (const listener of [...listeners]) listener(on);
    const write = on ? store.removeItem(CAMEO_OFF_KEY) : store.setItem(CAMEO_OFF_KEY, '1');
    write.catch(() => undefined);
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
