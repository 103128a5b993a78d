import { type CSSProperties, useCallback, useEffect, useState } from 'react';
import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useBatchedCount } from '../../shell/useBatchedCount';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { isConnectionFailure } from '../../shell/session/errorMessage';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { type NotificationInbox, notificationInbox } from './notificationInbox';
import { allRead, type DateFormat, type InAppNotification, notificationDate, notificationIcon } from './notificationRules';
import { clampLines } from '../../shell/theme/clampLines';

export interface NotificationScreenProps extends ScreenProps<'Notification'> {
  inbox?: NotificationInbox;
  dateFormat?: DateFormat;
}

export const LOAD_FAILED_TITLE = 'Your notifications did not load';
const LOAD_FAILED_OFFLINE = 'Check your internet connection, then try again.';
const LOAD_FAILED_SERVER = 'Something went wrong on our side. Try again in a moment.';
// More rows than the tallest window shows; the rest are drawn just after.
const FIRST_ROWS = 20;

/** The student's in-app notifications, newest as the backend orders them; loaded once per visit. */
export function NotificationScreen({ navigation, inbox = notificationInbox, dateFormat }: NotificationScreenProps) {
  const { theme } = useTheme();
  const [items, setItems] = useState<InAppNotification[]>([]);
  const [loading, setLoading] = useState(true);
  // Why the last load failed, so an empty list is never mistaken for a failed one.
  const [failure, setFailure] = useState<string | null>(null);
  const request = useLatestRequest();
  const mark = useLatestRequest();
  const drawn = useBatchedCount(items.length, FIRST_ROWS);

  const load = useCallback(() => {
    void request(
      () => inbox.list(),
      (list) => {
        setItems(list);
        setLoading(false);
      },
      (error: unknown) => {
        console.warn('[NotificationScreen] Could not load the notifications:', error);
        setFailure(isConnectionFailure(error) ? LOAD_FAILED_OFFLINE : LOAD_FAILED_SERVER);
        setLoading(false);
      },
    );
  }, [inbox, request]);

  useEffect(() => {
    load();
  }, [load]);

  const tryAgain = () => {
    setLoading(true);
    setFailure(null);
    load();
  };

  const markAllRead = () => {
    void mark(
      () => inbox.markAllRead(),
      () => {
        setItems(allRead);
      },
      (error: unknown) => {
        console.warn('[NotificationScreen] Could not mark the notifications read:', error);
      },
    );
  };

  const markButton: CSSProperties = {
    padding: '6px 4px',
    border: 'none',
    background: 'transparent',
    color: theme.primary,
    fontFamily: FONT.semiBold,
    fontSize: 14,
    cursor: 'pointer',
  };

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title="Notifications"
        showBack
        onBack={() => {
          navigation.goBack();
        }}
        rightComponent={
          <button type="button" style={markButton} onClick={markAllRead}>
            Mark all read
          </button>
        }
      />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        {loading ? (
          <div style={{ display: 'flex', justifyContent: 'center', padding: 32 }}>
            <Spinner label="Loading notifications" color={theme.primary} size={28} />
          </div>
        ) : failure !== null ? (
          <div role="alert" style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 12, padding: '40px 24px', textAlign: 'center' }}>
            <Icon name="cloud-offline-outline" size={44} color={theme.textSecondary} />
            <p style={{ margin: 0, fontFamily: FONT.semiBold, fontSize: 16, color: theme.text }}>{LOAD_FAILED_TITLE}</p>
            <p style={{ margin: 0, maxWidth: 380, fontFamily: FONT.regular, fontSize: 14, lineHeight: 1.45, color: theme.textSecondary }}>{failure}</p>
            <button
              type="button"
              onClick={tryAgain}
              style={{ border: 'none', borderRadius: 12, padding: '11px 22px', background: theme.primaryFill, color: '#FFFFFF', fontFamily: FONT.semiBold, fontSize: 15, cursor: 'pointer' }}
            >
              Try again
            </button>
          </div>
        ) : items.length === 0 ? (
          <p style={{ margin: 0, padding: 32, textAlign: 'center', fontFamily: FONT.regular, fontSize: 14, color: theme.textSecondary }}>No notifications yet.</p>
        ) : (
          <ul aria-label="Notifications" style={{ listStyle: 'none', margin: 0, padding: 0 }}>
            {items.slice(0, drawn).map((item, at) => (
              <NotificationRow key={`${String(item.id)}:${String(at)}`} item={item} dateFormat={dateFormat} />
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}

interface NotificationRowProps {
  item: InAppNotification;
  dateFormat: DateFormat | undefined;
}

function NotificationRow({ item, dateFormat }: NotificationRowProps) {
  const { theme } = useTheme();
  const icon = notificationIcon(item.type);
  const date = notificationDate(item.createdAt, dateFormat);
  const message: CSSProperties = {
    margin: '4px 0 0',
    fontFamily: FONT.regular,
    fontSize: 14,
    lineHeight: 1.4,
    color: theme.textSecondary,
    ...clampLines(2),
  };
  return (
    <li
      data-read={item.isRead ? 'true' : 'false'}
      style={{
        display: 'flex',
        alignItems: 'flex-start',
        gap: 12,
        padding: 16,
        borderBottom: `1px solid ${theme.border}`,
        background: item.isRead ? theme.background : theme.card,
      }}
    >
      <span
        style={{ flexShrink: 0, display: 'flex', alignItems: 'center', justifyContent: 'center', width: 40, height: 40, borderRadius: 20, background: `${icon.color}1A` }}
      >
        <Icon name={icon.name} size={22} color={icon.color} label={item.type === 'success' ? 'Success' : 'Information'} />
      </span>
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
          <p style={{ margin: 0, flex: 1, minWidth: 0, overflowWrap: 'anywhere', fontFamily: FONT.semiBold, fontSize: 15, color: theme.text }}>{item.title}</p>
          {!item.isRead && <span role="img" aria-label="Unread" style={{ flexShrink: 0, width: 8, height: 8, borderRadius: 4, background: theme.primary }} />}
        </div>
        {item.message !== '' && <p style={message}>{item.message}</p>}
        {date !== '' && <p style={{ margin: '6px 0 0', fontFamily: FONT.regular, fontSize: 12, color: theme.textSecondary }}>{date}</p>}
      </div>
    </li>
  );
}
