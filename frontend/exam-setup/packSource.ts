// The downloaded packs as the test set-up reads them: the index with each pack's bank, and the
// subject list kept for offline use.
import { NO_PACKS, type PackSource } from './examSetupService';

export const setupPacks: PackSource = NO_PACKS;
