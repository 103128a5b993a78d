// The backend's banners: the list, and the reports of which were shown and which was tapped.
// Reports are a courtesy to the backend; their failures are dropped.
import { type Id, pathId } from '../../shell/ids';
import { apiClient } from '../../shell/session/apiClient';
import { type HomeBanner, normaliseBanners } from './bannerRules';

/** A list that has not come by then counts as failed, so the built-in banners take its place. */
export const LIST_TIMEOUT_MS = 10_000;

/** The backend's banners; none when it has none or cannot be reached. */
async function fetchBanners(): Promise<HomeBanner[]> {
  try {
    const { data } = await apiClient.get('/banners', undefined, { timeoutMs: LIST_TIMEOUT_MS });
    return normaliseBanners(data);
  } catch {
    return [];
  }
}

async function reportSeen(ids: readonly Id[]): Promise<void> {
  if (ids.length === 0) return;
  try {
    await apiClient.post('/banners/seen', { ids });
  } catch {
    // Dropped.
  }
}

async function reportClick(id: Id): Promise<void> {
  try {
    await apiClient.post(`/banners/${pathId(id)}/click`, {});
  } catch {
    // Dropped.
  }
}

export const bannerService = { fetchBanners, reportSeen, reportClick };

export type BannerService = typeof bannerService;
