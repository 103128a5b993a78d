import { useSyncExternalStore } from 'react';

/** From this window width (logical pixels) the desktop arrangement replaces the bottom bar. */
export const DESKTOP_MIN_WIDTH = 1024;

function subscribe(listener: () => void): () => void {
  window.addEventListener('resize', listener);
  return () => {
    window.removeEventListener('resize', listener);
  };
}

const width = () => window.innerWidth;

/** The window's width, followed as it is resized. */
export function useWindowWidth(): number {
  return useSyncExternalStore(subscribe, width, width);
}

export function isDesktopWidth(windowWidth: number): boolean {
  return windowWidth >= DESKTOP_MIN_WIDTH;
}

/** True while the window is at least DESKTOP_MIN_WIDTH wide. */
export function useDesktop(): boolean {
  return isDesktopWidth(useWindowWidth());
}
