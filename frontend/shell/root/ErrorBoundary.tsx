import { Component, type CSSProperties, type ErrorInfo, Fragment, type ReactNode, useSyncExternalStore } from 'react';
import { reportCrash } from './crashReporter';
import { Icon } from '../widgets/Icon';
import { type ColorSchemeSource, systemColorScheme } from '../theme/systemColorScheme';
import { darkTheme, lightTheme } from '../theme/theme';
import { messagePageStyle } from '../widgets/messagePageStyle';

export const FALLBACK_TITLE = 'Something went wrong';
export const FALLBACK_TEXT = 'Mentorvale hit a problem on this screen. It has been reported, so we can fix it.';

export interface ErrorBoundaryProps {
  children: ReactNode;
  /** Where a render failure goes; the crash reporter by default. */
  report?: (error: unknown, componentStack: string | null) => void;
  /** How the page reloads on a second "Try again". */
  reload?: () => void;
  colorScheme?: ColorSchemeSource;
}

interface ErrorBoundaryState {
  failed: boolean;
  /** Bumped by "Try again", so the children are drawn again as a fresh tree. */
  generation: number;
  retries: number;
}

const defaultReport = (error: unknown, componentStack: string | null) => {
  void reportCrash({ error, componentStack, fatal: false, source: 'render' });
};

const defaultReload = () => {
  window.location.reload();
};

/** Catches a failure while drawing, reports it and offers to try again. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { failed: false, generation: 0, retries: 0 };

  static getDerivedStateFromError(): Partial<ErrorBoundaryState> {
    return { failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[ErrorBoundary] A screen failed while drawing:', error);
    (this.props.report ?? defaultReport)(error, info.componentStack ?? null);
  }

  private readonly tryAgain = (): void => {
    if (this.state.retries >= 1) {
      (this.props.reload ?? defaultReload)();
      return;
    }
    this.setState((state) => ({ failed: false, generation: state.generation + 1, retries: state.retries + 1 }));
  };

  override render(): ReactNode {
    if (this.state.failed) return <ErrorFallback onRetry={this.tryAgain} colorScheme={this.props.colorScheme ?? systemColorScheme} />;
    return <Fragment key={this.state.generation}>{this.props.children}</Fragment>;
  }
}

function ErrorFallback({ onRetry, colorScheme }: { onRetry: () => void; colorScheme: ColorSchemeSource }) {
  // The boundary sits outside the theme provider, so it follows the system's scheme.
  const dark = useSyncExternalStore(colorScheme.subscribe, colorScheme.isDark, colorScheme.isDark);
  const theme = dark ? darkTheme : lightTheme;
  const { page, disc } = messagePageStyle(theme);
  const button: CSSProperties = {
    marginTop: 8,
    padding: '12px 28px',
    border: 'none',
    borderRadius: 14,
    background: theme.primaryFill,
    color: '#FFFFFF',
    fontFamily: 'DMSans-SemiBold, system-ui, sans-serif',
    fontSize: 16,
    cursor: 'pointer',
  };
  return (
    <main role="alert" style={page}>
      <div style={disc}>
        <Icon name="alert-circle" size={40} color={theme.primary} />
      </div>
      <h1 style={{ margin: 0, fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 22 }}>{FALLBACK_TITLE}</h1>
      <p style={{ margin: 0, maxWidth: 420, color: theme.textSecondary, fontSize: 16, lineHeight: 1.5 }}>{FALLBACK_TEXT}</p>
      <button type="button" style={button} onClick={onRetry}>
        Try again
      </button>
    </main>
  );
}
