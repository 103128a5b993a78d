import { type CSSProperties, type ReactNode, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { openLink } from '../../shell/outsideLinks';
import { pageVisibility, type VisibilitySource } from '../../shell/pageVisibility';
import { DOC_VIEWER_BASE_URL } from '../../shell/session/config';
import { trackActivity } from '../../shell/storage/activityTracker';
import { resumeStore } from '../../shell/storage/resumeStore';
import { showToast } from '../../shell/toast';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useDesktop } from '../../shell/useDesktop';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import type { PageCall } from '../../shell/widgets/frameBridge';
import { WebView } from '../../shell/widgets/WebView';
import { AskAboutPagePanel } from '../ask/AskAboutPagePanel';
import {
  browserAddress,
  DARK_PAGE_BACKGROUND,
  fallbackViewerUrl,
  goToPageCall,
  INITIAL_READER,
  LIGHT_PAGE_BACKGROUND,
  onlineViewerReaches,
  OPEN_BROWSER_FAILED,
  OPEN_FAILED_TITLE,
  OPEN_IN_BROWSER,
  OPEN_TIMEOUT_MS,
  openFailedLine,
  pageLine,
  readerAfter,
  type ReaderContext,
  type ReaderEvent,
  readerItemId,
  readerParamsOf,
  type ReaderState,
  readingVisit,
  readViewerMessage,
  resumeNoteText,
  showsResumeNote,
  START_OVER,
  startPageFrom,
  TRY_AGAIN,
} from './readerRules';
import { type ViewerHost, type ViewerLease, viewerHost } from './keptViewer';
import { useActiveSeconds } from './useActiveSeconds';
import { usePageText } from './usePageText';

export interface ReaderServices {
  getMediaPosition: typeof resumeStore.getMediaPosition;
  saveMediaPosition: typeof resumeStore.saveMediaPosition;
  trackActivity: typeof trackActivity;
  openLink: (url: string, kind: 'web') => Promise<boolean>;
  showToast: typeof showToast;
}

const SERVICES: ReaderServices = {
  getMediaPosition: (kind, itemId) => resumeStore.getMediaPosition(kind, itemId),
  saveMediaPosition: (input) => resumeStore.saveMediaPosition(input),
  trackActivity,
  openLink: (url, kind) => openLink(url, kind),
  showToast,
};

export interface PDFViewerScreenProps extends ScreenProps<'PDFViewer'> {
  services?: ReaderServices;
  visibility?: VisibilitySource;
  /** Where the viewer frame comes from: the session's kept one. */
  viewers?: ViewerHost;
}

const plainButton: CSSProperties = { border: 'none', background: 'transparent', padding: 0, cursor: 'pointer', font: 'inherit' };

/** In place of the pages when no viewer could show the file: what happened and the ways on. */
function OpenFailed({ onRetry, onOpenOutside }: { onRetry: () => void; onOpenOutside?: () => void }) {
  const { theme } = useTheme();
  const button: CSSProperties = { ...plainButton, borderRadius: 12, padding: '11px 22px', fontFamily: FONT.semiBold, fontSize: 15 };
  return (
    <div role="alert" style={{ flex: 1, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: 12, padding: '32px 24px', textAlign: 'center', background: theme.background, overflowY: 'auto' }}>
      <Icon name="document-text-outline" size={52} color={theme.textSecondary} />
      <h2 style={{ margin: 0, fontFamily: FONT.semiBold, fontSize: 18, color: theme.text }}>{OPEN_FAILED_TITLE}</h2>
      <p style={{ margin: 0, maxWidth: 420, fontFamily: FONT.regular, fontSize: 14, lineHeight: 1.5, color: theme.textSecondary }}>{openFailedLine(onOpenOutside !== undefined)}</p>
      <div style={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'center', gap: 10, marginTop: 6 }}>
        <button type="button" onClick={onRetry} style={{ ...button, background: theme.primaryFill, color: '#FFFFFF' }}>
          {TRY_AGAIN}
        </button>
        {onOpenOutside && (
          <button type="button" onClick={onOpenOutside} style={{ ...button, border: `1.5px solid ${theme.primary}`, color: theme.primary }}>
            {OPEN_IN_BROWSER}
          </button>
        )}
      </div>
    </div>
  );
}

/** One study document, page by page, reopened where the student stopped. */
export function PDFViewerScreen({ navigation, route, services = SERVICES, visibility = pageVisibility, viewers = viewerHost }: PDFViewerScreenProps) {
  const { theme } = useTheme();
  const wide = useDesktop();
  const { url, title, materialId, subjectId } = readerParamsOf(route.params);
  const itemId = readerItemId(materialId, url);
  const pageBackground = theme.mode === 'dark' ? DARK_PAGE_BACKGROUND : LIGHT_PAGE_BACKGROUND;

  // The start page belongs to the document it was read for; another document waits for its own.
  const [opened, setOpened] = useState<{ itemId: string; page: number } | null>(null);
  const startPage = opened !== null && opened.itemId === itemId ? opened.page : null;
  const [reader, setReader] = useState<ReaderState>(INITIAL_READER);
  const readerNow = useRef(reader);
  const slot = useRef<HTMLDivElement>(null);
  const lease = useRef<ViewerLease | null>(null);
  // Set when the own viewer did not open the document in time, so its frame is not kept.
  const gaveUp = useRef(false);
  const activeSeconds = useActiveSeconds(visibility);
  const run = useLatestRequest();

  const onlineViewer = onlineViewerReaches(url);
  const context = useMemo<ReaderContext>(() => ({ itemId, title, url, params: { url, title, materialId, subjectId }, onlineViewer }), [itemId, title, url, materialId, subjectId, onlineViewer]);
  const latest = useRef({ context, subjectId, services });
  useEffect(() => {
    latest.current = { context, subjectId, services };
  });

  useEffect(() => {
    void run(
      () => latest.current.services.getMediaPosition('pdf', itemId),
      (point) => {
        setOpened({ itemId, page: startPageFrom(point) });
      },
      () => {
        setOpened({ itemId, page: 1 });
      },
    );
  }, [itemId, run]);

  const callViewer = useCallback((call: PageCall) => {
    lease.current?.callPage(call);
  }, []);
  const { getPageText, answer } = usePageText(callViewer, !reader.fallback);

  const show = useCallback((next: ReaderState) => {
    if (next !== readerNow.current) {
      readerNow.current = next;
      setReader(next);
    }
  }, [setReader]);
  const onMessage = useCallback(
    (text: string) => {
      const step = readViewerMessage(readerNow.current, text, latest.current.context);
      show(step.state);
      for (const effect of step.effects) {
        if (effect.type === 'save') void latest.current.services.saveMediaPosition(effect.position);
        else answer(effect.id, effect.text);
      }
    },
    [answer, show],
  );
  const happen = useCallback(
    (event: ReaderEvent) => {
      show(readerAfter(readerNow.current, event, latest.current.context.onlineViewer));
    },
    [show],
  );

  // Each viewer shown gets its time to open the document; one that has not by then has failed.
  const shown = reader.failed ? 'failed' : reader.fallback ? 'online' : 'own';
  const waiting = startPage !== null && !reader.loaded && shown !== 'failed';
  useEffect(() => {
    if (!waiting) return undefined;
    const timer = setTimeout(() => {
      if (shown === 'own') gaveUp.current = true;
      happen('timed-out');
    }, OPEN_TIMEOUT_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [waiting, shown, reader.attempt, happen]);

  // The own viewer: the session's frame laid over the page area, fed this document. The file is
  // fetched while the stored place is still being read, and the document opens again only for a
  // new address or a retry; the theme at that moment colours it, and a later theme change leaves
  // the open document alone.
  const latestView = useRef({ background: pageBackground, startPage });
  useLayoutEffect(() => {
    latestView.current = { background: pageBackground, startPage };
  });
  const ownShown = shown === 'own';
  useLayoutEffect(() => {
    const element = slot.current;
    if (!ownShown || element === null) return undefined;
    gaveUp.current = false;
    const held = viewers.lease({ url, ...latestView.current, slot: element, onMessage });
    lease.current = held;
    return () => {
      lease.current = null;
      held.release(gaveUp.current);
    };
  }, [ownShown, url, reader.attempt, viewers, onMessage]);
  useLayoutEffect(() => {
    if (startPage !== null) lease.current?.start(startPage);
  }, [startPage]);

  // The visit is recorded once, when the reader closes.
  useEffect(
    () => () => {
      const { context: visit, subjectId: subject, services: now } = latest.current;
      void now.trackActivity(readingVisit(visit, subject, readerNow.current.record, activeSeconds()));
    },
    [activeSeconds],
  );

  const startOver = () => {
    callViewer(goToPageCall(1));
  };
  const browserUrl = browserAddress(url);
  const openInBrowser = () => {
    if (browserUrl === null) return;
    void services.openLink(browserUrl, 'web').then((opened) => {
      if (!opened) services.showToast({ type: 'error', text1: OPEN_BROWSER_FAILED });
    });
  };
  const retry = () => {
    happen('retry');
  };
  const onlineLoaded = () => {
    happen('online-loaded');
  };
  const goBack = () => {
    navigation.goBack();
  };

  const subtitle = pageLine(reader);
  const noteShown = showsResumeNote(startPage, reader);
  // In the failure state the way out sits with its message, in place of the pages.
  const fallbackShown = shown === 'online' && browserUrl !== null;

  const link: CSSProperties = { ...plainButton, color: theme.primary, fontFamily: FONT.semiBold, fontSize: 13 };
  const frameArea: CSSProperties = { position: 'relative', flex: 1, minWidth: 0, minHeight: 0, display: 'flex', background: pageBackground };
  const cover: CSSProperties = { position: 'absolute', inset: 0, display: 'flex', alignItems: 'center', justifyContent: 'center', background: theme.background };
  const indicator = (
    <div style={cover}>
      <Spinner label="Opening the document" size={40} color={theme.primary} />
    </div>
  );

  let top: ReactNode;
  if (wide) {
    top = (
      <header style={{ display: 'flex', alignItems: 'center', gap: 16, padding: '12px 20px', background: theme.card, borderBottom: `1px solid ${theme.border}` }}>
        <button type="button" onClick={goBack} style={{ ...plainButton, display: 'flex', alignItems: 'center', gap: 6, color: theme.text, fontFamily: FONT.medium, fontSize: 14 }}>
          <Icon name="arrow-back" size={20} />
          Back
        </button>
        <div style={{ flex: 1, minWidth: 0 }}>
          <h1 style={{ margin: 0, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', fontSize: 17, fontFamily: FONT.bold, color: theme.text }}>{title}</h1>
          {subtitle !== undefined && <p style={{ margin: 0, fontSize: 13, fontFamily: FONT.regular, color: theme.textSecondary }}>{subtitle}</p>}
          {noteShown && startPage !== null && (
            <p style={{ margin: '2px 0 0', fontSize: 13, fontFamily: FONT.regular, color: theme.textSecondary }}>
              {resumeNoteText(startPage, true)}{' '}
              <button type="button" onClick={startOver} style={link}>
                {START_OVER}
              </button>
            </p>
          )}
        </div>
        {fallbackShown && (
          <button type="button" onClick={openInBrowser} style={link}>
            {OPEN_IN_BROWSER}
          </button>
        )}
      </header>
    );
  } else {
    top = (
      <>
        <ScreenHeader title={title} subtitle={subtitle} showBack onBack={goBack} />
        {noteShown && startPage !== null && (
          <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 12, padding: '8px 16px', background: theme.tint }}>
            <span style={{ fontSize: 13, fontFamily: FONT.regular, color: theme.text }}>{resumeNoteText(startPage, false)}</span>
            {/* The padding widens the touch area by 10 on every side; the margin keeps the layout. */}
            <button type="button" onClick={startOver} style={{ ...link, padding: 10, margin: -10 }}>
              {START_OVER}
            </button>
          </div>
        )}
      </>
    );
  }

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, height: '100%', background: theme.background }}>
      {top}
      {/* The frame and the panel keep their place in the tree across both layouts, so crossing
          the desktop width neither reloads the pages nor loses the panel's conversation. */}
      <div style={{ flex: 1, display: 'flex', minHeight: 0 }}>
        <div style={frameArea}>
          {shown === 'failed' ? (
            <OpenFailed onRetry={retry} onOpenOutside={browserUrl === null ? undefined : openInBrowser} />
          ) : shown === 'online' ? (
            <WebView
              key="online"
              source={{ uri: fallbackViewerUrl(DOC_VIEWER_BASE_URL, url) }}
              onLoad={onlineLoaded}
              startInLoadingState
              renderLoading={() => indicator}
              style={{ flex: 1, background: pageBackground }}
            />
          ) : (
            <>
              {/* The kept viewer frame lies over this box; the document is open only when it says so. */}
              <div ref={slot} style={{ flex: 1 }} />
              {!reader.loaded && indicator}
            </>
          )}
        </div>
        <div style={{ display: wide ? 'flex' : 'none', minHeight: 0 }} data-testid="ask-panel">
          <AskAboutPagePanel title={title} page={reader.currentPage} canReadPage={!reader.fallback} getPageText={getPageText} />
        </div>
      </div>
      {!wide && fallbackShown && (
        <button
          type="button"
          onClick={openInBrowser}
          style={{ ...plainButton, display: 'block', width: '100%', padding: '14px 16px', background: theme.primaryFill, color: '#FFFFFF', fontFamily: FONT.semiBold, fontSize: 15 }}
        >
          {OPEN_IN_BROWSER}
        </button>
      )}
    </div>
  );
}
