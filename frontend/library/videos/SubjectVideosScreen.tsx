import { useCallback, useEffect, useState } from 'react';
import type { Navigation, RouteProp } from '../../shell/navigation/StackNavigator';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { showToast } from '../../shell/toast';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { PullToRefresh } from '../../shell/widgets/PullToRefresh';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { WebView } from '../../shell/widgets/WebView';
import { LoadFailed } from '../../shell/widgets/LoadFailed';
import { SearchField } from '../materials/SearchField';
import { embedPageUrl, searchCards, type SubjectVideoCard } from './videoLibraryRules';
import { videoService } from './videoService';
import { clampLines } from '../../shell/theme/clampLines';

export interface SubjectVideosScreenProps {
  navigation: Navigation;
  route: RouteProp<'SubjectVideos'>;
}

/** A subject's topic videos, each playing in the video site's own embedded page. */
export function SubjectVideosScreen({ navigation, route }: SubjectVideosScreenProps) {
  const { theme } = useTheme();
  const subjectId = route.params?.subjectId ?? '';
  const [cards, setCards] = useState<readonly SubjectVideoCard[]>([]);
  const [loading, setLoading] = useState(subjectId !== '');
  const [refreshing, setRefreshing] = useState(false);
  const [query, setQuery] = useState('');
  const [chosen, setChosen] = useState<SubjectVideoCard | null>(null);
  const [failed, setFailed] = useState(false);
  const run = useLatestRequest();

  const load = useCallback(async () => {
    if (subjectId === '') return;
    await run(
      () => videoService.getSubjectTopicVideos(subjectId),
      (list) => {
        setCards(list);
        setFailed(false);
        setLoading(false);
      },
      (error: unknown) => {
        console.warn('[SubjectVideosScreen] Could not load the videos:', error);
        showToast({ type: 'error', text1: 'Error', text2: 'Could not load videos.' });
        setFailed(true);
        setLoading(false);
      },
    );
  }, [run, subjectId]);

  useEffect(() => {
    void load();
  }, [load]);

  const refresh = async () => {
    setRefreshing(true);
    setQuery('');
    await load();
    setRefreshing(false);
  };

  if (loading) {
    return (
      <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center', background: theme.background }}>
        <Spinner label="Loading the videos" color={theme.primary} size={40} />
      </div>
    );
  }

  const shown = searchCards(cards, query);
  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title={route.params?.subjectName || 'Videos'}
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <PullToRefresh
          refreshing={refreshing}
          onRefresh={() => void refresh()}
          style={{ maxWidth: 960, margin: '0 auto', padding: '16px 16px 32px', boxSizing: 'border-box', display: 'flex', flexDirection: 'column', gap: 14 }}
        >
          <SearchField value={query} onChange={setQuery} placeholder="Search topics..." />
          {failed && cards.length === 0 ? (
            <LoadFailed title="Could not load videos." onRetry={() => void refresh()} />
          ) : shown.length === 0 ? (
            <div style={{ padding: '48px 0', textAlign: 'center', fontFamily: FONT.medium, fontSize: 15, color: theme.textSecondary }}>No videos found for this subject yet.</div>
          ) : (
            shown.map((card, at) => (
              <button
                key={`${card.id}:${String(at)}`}
                type="button"
                aria-label={card.title}
                onClick={() => {
                  setChosen(card);
                }}
                style={{ display: 'flex', flexDirection: 'column', gap: 8, padding: 0, borderRadius: 14, overflow: 'hidden', border: `1px solid ${theme.border}`, background: theme.card, textAlign: 'left', cursor: 'pointer', color: theme.text }}
              >
                <span style={{ position: 'relative', alignSelf: 'stretch', height: 180, background: '#000000' }}>
                  <img src={card.thumbnail} alt="" style={{ width: '100%', height: '100%', objectFit: 'cover' }} />
                  <span style={{ position: 'absolute', inset: 0, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
                    <Icon name="play-circle" size={52} color="#FFFFFF" />
                  </span>
                </span>
                <span style={{ padding: '0 14px', fontFamily: FONT.semiBold, fontSize: 15, ...clampLines(2) }}>{card.title}</span>
                <span style={{ padding: '0 14px', fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary, ...clampLines(2) }}>{card.description}</span>
                <span style={{ display: 'flex', alignItems: 'center', gap: 6, padding: '0 14px 14px', fontFamily: FONT.medium, fontSize: 12, color: theme.textSecondary }}>
                  <Icon name="time-outline" size={14} color={theme.textSecondary} />
                  Video Lesson
                </span>
              </button>
            ))
          )}
        </PullToRefresh>
      </div>
      {chosen && (
        <EmbeddedVideoSheet
          card={chosen}
          onClose={() => {
            setChosen(null);
          }}
        />
      )}
    </div>
  );
}

function EmbeddedVideoSheet({ card, onClose }: { card: SubjectVideoCard; onClose: () => void }) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
  }, [onClose]);

  return (
    <div role="dialog" aria-modal="true" aria-label={card.title} style={{ position: 'fixed', inset: 0, zIndex: 50, background: '#000000', display: 'flex', flexDirection: 'column' }}>
      <div style={{ display: 'flex', justifyContent: 'flex-end', padding: 12 }}>
        <button type="button" aria-label="Close video" onClick={onClose} style={{ width: 40, height: 40, borderRadius: 20, border: 'none', background: 'rgba(255,255,255,0.16)', display: 'flex', alignItems: 'center', justifyContent: 'center', cursor: 'pointer' }}>
          <Icon name="close" size={22} color="#FFFFFF" />
        </button>
      </div>
      <WebView source={{ uri: embedPageUrl(card.videoId) }} style={{ height: 250, width: '100%' }} />
      <div style={{ padding: 16, display: 'flex', flexDirection: 'column', gap: 8 }}>
        <div style={{ fontFamily: FONT.semiBold, fontSize: 17, color: '#FFFFFF' }}>{card.title}</div>
        <div style={{ fontFamily: FONT.regular, fontSize: 14, color: '#CBD5E1' }}>{card.description}</div>
      </div>
    </div>
  );
}
