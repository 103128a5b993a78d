import { type CSSProperties, useCallback, useEffect, useRef, useState } from 'react';
import { Spinner } from '../shell/widgets/Spinner';
import { getErrorMessage } from '../shell/session/errorMessage';
import { Icon } from '../shell/widgets/Icon';
import { idText } from '../shell/ids';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { ScreenHeader } from '../shell/widgets/ScreenHeader';
import { useTheme } from '../shell/theme/ThemeContext';
import { showToast } from '../shell/toast';
import {
  type DownloadRow,
  downloadRows,
  emptyListText,
  pendingText,
  pictureShare,
  readyToast,
  refusedTitle,
  rowNote,
  rowsToDownload,
  savedToast,
  storedLine,
  unknownAccountText,
  worksOffline,
} from './downloadsRules';
import { isGuessGameAvailable } from '../games/guess/guessGames';
import { dismissRefused, isNetworkError, type OutboxSummary, outboxSummary, sendNow } from './offlineQuiz';
import type { RefusedEntry } from './offlineQuizRules';
import type { OfflinePackEntry, PackIndex } from './packRules';
import { type AvailablePack, downloadPack, fetchAvailable, getIndex, onPacksChange, removePack } from './packStore';
import { type QueuedDownload, useDownloadQueue } from './useDownloadQueue';

export interface DownloadsServices {
  getIndex: typeof getIndex;
  onPacksChange: typeof onPacksChange;
  fetchAvailable: typeof fetchAvailable;
  downloadPack: typeof downloadPack;
  removePack: typeof removePack;
  outboxSummary: typeof outboxSummary;
  dismissRefused: typeof dismissRefused;
  /** "Save now": every waiting quiz, whatever its wait. */
  sendNow: typeof sendNow;
}

const SERVICES: DownloadsServices = { getIndex, onPacksChange, fetchAvailable, downloadPack, removePack, outboxSummary, dismissRefused, sendNow };

const NO_RESULTS: OutboxSummary = { pending: 0, unknownAccount: 0, refused: [] };

const REGULAR = 'DMSans-Regular, system-ui, sans-serif';
const MEDIUM = 'DMSans-Medium, system-ui, sans-serif';
const BOLD = 'DMSans-Bold, system-ui, sans-serif';
const AMBER = '#B45309';

export interface OfflineDownloadsScreenProps extends ScreenProps<'OfflineDownloads'> {
  services?: DownloadsServices;
  /** Whether this build can play the car game without data (it ships the car photos). */
  carGame?: boolean;
}

export function OfflineDownloadsScreen({ navigation, services = SERVICES, carGame = isGuessGameAvailable('car') }: OfflineDownloadsScreenProps) {
  const { theme } = useTheme();
  const [index, setIndex] = useState<PackIndex>({});
  const [available, setAvailable] = useState<AvailablePack[] | null>(null);
  const [online, setOnline] = useState(true);
  const [results, setResults] = useState<OutboxSummary>(NO_RESULTS);
  const [saving, setSaving] = useState(false);
  const mounted = useRef(true);

  const listPacks = useCallback(() => {
    services.fetchAvailable().then(
      ({ packs }) => {
        if (!mounted.current) return;
        setAvailable(packs);
        setOnline(true);
      },
      (error: unknown) => {
        if (!mounted.current) return;
        setAvailable([]);
        // Only a failure without an answer means there is no connection.
        setOnline(!isNetworkError(error));
      },
    );
  }, [services]);

  useEffect(() => {
    mounted.current = true;
    const stop = services.onPacksChange((next) => {
      if (mounted.current) setIndex(next);
    });
    void services.getIndex().then(
      (stored) => {
        if (mounted.current) setIndex(stored);
      },
      () => undefined,
    );
    services.outboxSummary().then(
      (summary) => {
        if (mounted.current) setResults(summary);
      },
      () => undefined,
    );
    listPacks();
    return () => {
      mounted.current = false;
      stop();
    };
  }, [services, listPacks]);

  const { progress, enqueue } = useDownloadQueue({
    download: services.downloadPack,
    onDone: useCallback(({ name }: QueuedDownload, entry: OfflinePackEntry) => {
      const toast = readyToast(name, entry);
      showToast({ ...toast, durationMs: toast.text2 ? 5000 : 2500 });
    }, []),
    onFailed: useCallback(({ name }: QueuedDownload, error: unknown) => {
      showToast({ type: 'error', text1: `${name} did not download`, text2: getErrorMessage(error, 'Check your connection and try again.') });
    }, []),
  });

  const rows = available === null ? [] : downloadRows(available, index, progress);
  const toDownload = rowsToDownload(rows);

  const remove = (row: DownloadRow) => {
    services.removePack(row.subjectId).catch((error: unknown) => {
      showToast({ type: 'error', text1: `${row.name} was not removed`, text2: getErrorMessage(error) });
    });
  };

  const saveNow = async () => {
    setSaving(true);
    const report = await services.sendNow();
    const summary = await services.outboxSummary().catch(() => results);
    if (!mounted.current) return;
    setResults(summary);
    setSaving(false);
    showToast(savedToast(report));
    // The status card says what the send found: no answer is offline, an answer is online (and
    // the subjects can now be listed).
    if (report.failure === 'offline') setOnline(false);
    else if (report.accepted > 0 || report.refused > 0 || report.failure === 'server') {
      if (!online) listPacks();
      setOnline(true);
    }
  };

  const dismiss = (entry: RefusedEntry) => {
    services.dismissRefused(entry.clientQuizId).then(
      () => {
        if (mounted.current) setResults((current) => ({ ...current, refused: current.refused.filter((kept) => kept.clientQuizId !== entry.clientQuizId) }));
      },
      (error: unknown) => {
        showToast({ type: 'error', text1: 'Not dismissed', text2: getErrorMessage(error) });
      },
    );
  };
  const pending = results.pending;

  const card: CSSProperties = { background: theme.card, border: `1px solid ${theme.border}`, borderRadius: 16, padding: 16 };

  return (
    <div style={{ flex: 1, overflowY: 'auto', background: theme.background }}>
      <div style={{ maxWidth: 640, margin: '0 auto', display: 'flex', flexDirection: 'column', gap: 16, paddingBottom: 32 }}>
        <ScreenHeader
          title="Offline downloads"
          subtitle="Practise without data"
          showBack
          onBack={() => {
            navigation.goBack();
          }}
        />
        <section style={{ margin: '0 16px', borderRadius: 16, padding: 18, background: theme.primaryFill, color: '#FFFFFF' }}>
          <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
            <Icon name={online ? 'cloud-done-outline' : 'cloud-offline-outline'} size={26} />
            <span style={{ fontFamily: BOLD, fontSize: 18 }}>{online ? "You're online" : "You're offline"}</span>
          </div>
          <p style={{ margin: '8px 0 0', fontFamily: REGULAR, fontSize: 14, opacity: 0.92 }}>{storedLine(index)}</p>
          {pending > 0 && (
            <button
              type="button"
              disabled={saving}
              onClick={() => void saveNow()}
              style={{ marginTop: 12, display: 'inline-flex', alignItems: 'center', gap: 8, padding: '8px 14px', border: 'none', borderRadius: 999, background: '#FFFFFF', color: theme.primaryDark, fontFamily: MEDIUM, fontSize: 14, cursor: saving ? 'default' : 'pointer' }}
            >
              {saving ? <Spinner label="Saving" color={theme.primary} size={16} /> : <Icon name="sync" size={16} />}
              {pendingText(pending)}
            </button>
          )}
          {results.unknownAccount > 0 && (
            <p style={{ margin: '10px 0 0', fontFamily: REGULAR, fontSize: 13, opacity: 0.92 }}>{unknownAccountText(results.unknownAccount)}</p>
          )}
        </section>

        {results.refused.length > 0 && (
          <section aria-label="Not saved to your account" style={{ ...card, margin: '0 16px' }}>
            <h2 style={{ margin: '0 0 4px', fontFamily: BOLD, fontSize: 16, color: theme.text }}>Not saved to your account</h2>
            <p style={{ margin: '0 0 6px', fontFamily: REGULAR, fontSize: 13, color: theme.textSecondary }}>The server refused these offline results. They stay here until you dismiss them.</p>
            <ul style={{ listStyle: 'none', margin: 0, padding: 0 }}>
              {results.refused.map((entry) => {
                const title = refusedTitle(entry, index);
                return (
                  <li key={entry.clientQuizId} aria-label={title} style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '8px 0', borderTop: `1px solid ${theme.border}` }}>
                    <div style={{ flex: 1, minWidth: 0 }}>
                      <div style={{ fontFamily: MEDIUM, fontSize: 14, color: theme.text }}>{title}</div>
                      <div style={{ fontFamily: REGULAR, fontSize: 13, color: AMBER }}>{entry.reason}</div>
                    </div>
                    <button
                      type="button"
                      aria-label={`Dismiss ${title}`}
                      onClick={() => {
                        dismiss(entry);
                      }}
                      style={{ padding: '6px 12px', border: `1px solid ${theme.border}`, borderRadius: 10, background: 'transparent', color: theme.text, fontFamily: MEDIUM, fontSize: 13, cursor: 'pointer' }}
                    >
                      Dismiss
                    </button>
                  </li>
                );
              })}
            </ul>
          </section>
        )}

        <section style={{ ...card, margin: '0 16px' }}>
          <h2 style={{ margin: '0 0 10px', fontFamily: BOLD, fontSize: 16, color: theme.text }}>Works without data</h2>
          {worksOffline(carGame).map(([icon, text]) => (
            <div key={icon} style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '6px 0', color: theme.text, fontFamily: REGULAR, fontSize: 14 }}>
              <Icon name={icon} size={20} color={theme.primary} />
              <span>{text}</span>
            </div>
          ))}
          <p style={{ margin: '10px 0 0', fontFamily: REGULAR, fontSize: 13, color: theme.textSecondary }}>
            Vale, videos, duels and leaderboards need a connection. Scores from offline quizzes are saved to your account the next time you are online.
          </p>
        </section>

        <div style={{ margin: '0 16px', display: 'flex', alignItems: 'center', justifyContent: 'space-between' }}>
          <h2 style={{ margin: 0, fontFamily: BOLD, fontSize: 18, color: theme.text }}>Subjects</h2>
          {online && toDownload.length > 1 && (
            <button
              type="button"
              onClick={() => {
                for (const row of toDownload) enqueue(row);
              }}
              style={{ border: 'none', background: 'transparent', color: theme.primary, fontFamily: MEDIUM, fontSize: 14, cursor: 'pointer' }}
            >
              {`Download all (${String(toDownload.length)})`}
            </button>
          )}
        </div>

        <section style={{ ...card, margin: '0 16px', padding: 0 }}>
          {available === null ? (
            <div style={{ display: 'flex', justifyContent: 'center', padding: 24 }}>
              <Spinner label="Loading subjects" color={theme.primary} size={24} />
            </div>
          ) : rows.length === 0 ? (
            <p style={{ margin: 0, padding: 20, textAlign: 'center', fontFamily: REGULAR, fontSize: 14, color: theme.textSecondary }}>{emptyListText(online)}</p>
          ) : (
            <ul style={{ listStyle: 'none', margin: 0, padding: 0 }}>
              {rows.map((row, at) => (
                <SubjectRow key={idText(row.subjectId)} row={row} first={at === 0} online={online} progress={progress[idText(row.subjectId)]} onDownload={enqueue} onRemove={remove} />
              ))}
            </ul>
          )}
        </section>

        <p style={{ margin: '0 16px', fontFamily: REGULAR, fontSize: 13, color: theme.textSecondary }}>
          {'Tip: download on Wi-Fi or with a data bundle. Come back now and then: subjects with new questions show "Update".'}
        </p>
      </div>
    </div>
  );
}

interface SubjectRowProps {
  row: DownloadRow;
  first: boolean;
  online: boolean;
  progress: Parameters<typeof rowNote>[1];
  onDownload: (item: QueuedDownload) => void;
  onRemove: (row: DownloadRow) => void;
}

function SubjectRow({ row, first, online, progress, onDownload, onRemove }: SubjectRowProps) {
  const { theme } = useTheme();
  const note = rowNote(row, progress);
  const share = pictureShare(progress);
  const stored = row.entry !== undefined;
  const action = row.state === 'update' ? 'Update' : 'Download';
  return (
    <li aria-label={row.name} style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '12px 16px', borderTop: first ? 'none' : `1px solid ${theme.border}` }}>
      <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 40, height: 40, borderRadius: 12, background: stored ? '#DCFCE7' : theme.tint }}>
        <Icon name={stored ? 'checkmark-done' : 'download-outline'} size={22} color={stored ? '#15803D' : theme.primary} />
      </span>
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontFamily: MEDIUM, fontSize: 15, color: theme.text }}>{row.name}</div>
        <div style={{ fontFamily: REGULAR, fontSize: 13, color: note.amber ? AMBER : theme.textSecondary, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{note.text}</div>
        {share !== null && (
          <div role="progressbar" aria-label={`${row.name} diagrams`} aria-valuenow={share} aria-valuemin={0} aria-valuemax={100} style={{ marginTop: 6, height: 4, borderRadius: 2, background: theme.border }}>
            <div style={{ width: `${String(share)}%`, height: '100%', borderRadius: 2, background: theme.primary }} />
          </div>
        )}
      </div>
      {row.state === 'busy' ? (
        <Spinner label={`Downloading ${row.name}`} color={theme.primary} size={18} />
      ) : row.state === 'ready' ? (
        <button
          type="button"
          aria-label={`Remove ${row.name} from this phone`}
          onClick={() => {
            onRemove(row);
          }}
          style={{ display: 'flex', padding: 8, border: 'none', background: 'transparent', color: theme.textSecondary, cursor: 'pointer' }}
        >
          <Icon name="trash-outline" size={20} />
        </button>
      ) : (
        <button
          type="button"
          aria-label={`${action} ${row.name}`}
          disabled={!online}
          onClick={() => {
            onDownload(row);
          }}
          style={{ padding: '8px 14px', border: 'none', borderRadius: 10, background: theme.primaryFill, color: '#FFFFFF', fontFamily: MEDIUM, fontSize: 14, opacity: online ? 1 : 0.45, cursor: online ? 'pointer' : 'default' }}
        >
          {action}
        </button>
      )}
    </li>
  );
}
