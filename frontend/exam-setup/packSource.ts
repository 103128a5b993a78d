// The downloaded packs as the test set-up reads them: the index with each pack's bank, and the
// subject list kept for offline use.
import { packStore } from '../offline/packStore';
import type { PackSource } from './examSetupService';

export const setupPacks: PackSource = packStore;
