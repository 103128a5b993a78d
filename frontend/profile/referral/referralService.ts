import { isRecord } from '../../shell/json';
import { apiClient } from '../../shell/session/apiClient';
import {
  type ApplicationForm,
  readPartner,
  readProgram,
  readReferralState,
  readReferredBy,
  type ReferralPartner,
  type ReferralProgram,
  type ReferralState,
  type ReferredBy,
} from './referralRules';

const field = (data: unknown, name: string): unknown => (isRecord(data) ? data[name] : undefined);

/** The referral requests; each fails with the client's error. */
export const referralService = {
  async getState(): Promise<ReferralState> {
    const { data } = await apiClient.get('/referral/me');
    return readReferralState(data);
  },

  async apply(form: ApplicationForm): Promise<{ partner: ReferralPartner | null; program: ReferralProgram | null }> {
    const { data } = await apiClient.post('/referral/apply', { phone: form.phone, channel: form.channel, note: form.note, accept: form.accept });
    return { partner: readPartner(field(data, 'partner')), program: readProgram(field(data, 'program')) };
  },

  async activate(code: string): Promise<{ partner: ReferralPartner | null }> {
    const { data } = await apiClient.post('/referral/activate', { code: code.trim() });
    return { partner: readPartner(field(data, 'partner')) };
  },

  async addFriendCode(code: string): Promise<{ referredBy: ReferredBy | null }> {
    const { data } = await apiClient.post('/referral/use-code', { code: code.trim() });
    return { referredBy: readReferredBy(field(data, 'referredBy')) };
  },
};

export type ReferralService = typeof referralService;
