// The page's own splash: a plain cover in index.html that stays until the root has drawn its first
// frame with the text faces ready, so the student never sees text jump between faces.
export const PLATFORM_SPLASH_ID = 'mv-platform-splash';

export function hidePlatformSplash(doc: Document | undefined = typeof document === 'undefined' ? undefined : document): void {
  try {
    doc?.getElementById(PLATFORM_SPLASH_ID)?.remove();
  } catch {
    // Nothing to hide.
  }
}
