import { lazyScreen } from '../../shell/navigation/lazyScreen';
import type { RouteName } from '../../shell/navigation/routes';
import type { ScreenComponent } from '../../shell/navigation/StackNavigator';

/** This folder's screens, as the application's stack registers them. */
export const READER_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  // The reader's viewer frame comes with its code: loaded ahead while the application is idle,
  // the frame starts then too, so the first document opens as quickly as later ones.
  PDFViewer: lazyScreen(() =>
    Promise.all([import('./PDFViewerScreen'), import('./keptViewer')]).then(([screen, viewer]) => {
      viewer.warmViewerWhenIdle();
      return screen.PDFViewerScreen as ScreenComponent;
    }),
  ),
};
