import { useState } from 'react';
import type { TabScreenProps } from '../../shell/navigation/tabScreenProps';
import { subjectLook } from '../../shell/subjects';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useWindowWidth } from '../../shell/useDesktop';
import { Icon } from '../../shell/widgets/Icon';
import { PullToRefresh } from '../../shell/widgets/PullToRefresh';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { tintOf } from '../libraryRules';
import { SearchField } from '../materials/SearchField';
import { useShownLoad } from './useShownLoad';
import { VideoEmpty, VideoLoadFailed } from './VideoLoadFailed';
import {
  blanksAfter,
  emptyLibraryWords,
  gridColumns,
  librarySubtitle,
  SEARCH_SHOWN_ABOVE,
  searchSubjects,
  subjectLabel,
  subjectMeta,
  type VideoSubject,
} from './videoLibraryRules';
import { videoService } from './videoService';
import { clampLines } from '../../shell/theme/clampLines';

/** The Videos tab: the subjects that have video lessons, as a grid of cards. */
export function VideoLibraryScreen({ navigation }: TabScreenProps) {
  const { theme } = useTheme();
  const columns = gridColumns(useWindowWidth());
  const { shown, refreshing, retry, refresh } = useShownLoad(videoService.getSubjects);
  const [query, setQuery] = useState('');

  const subjects = shown.state === 'ready' ? shown.value : [];
  const searchShown = subjects.length > SEARCH_SHOWN_ABOVE;
  // A query typed before a reload shrank the list below the search box's threshold would
  // otherwise go on filtering with no box left to clear it.
  const applied = searchShown ? query : '';
  const listed = searchSubjects(subjects, applied);
  const empty = emptyLibraryWords(applied);

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader title="Video Library" subtitle={librarySubtitle(subjects)} />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <PullToRefresh
          refreshing={refreshing}
          onRefresh={() => void refresh()}
          style={{ maxWidth: 1200, margin: '0 auto', padding: '16px 16px 32px', boxSizing: 'border-box' }}
        >
          {shown.state === 'loading' && (
            <div style={{ display: 'flex', justifyContent: 'center', padding: '64px 0' }}>
              <Spinner label="Loading the video subjects" color={theme.primary} size={40} />
            </div>
          )}
          {shown.state === 'error' && <VideoLoadFailed onRetry={retry} color={theme.primary} />}
          {shown.state === 'ready' && (
            <>
              {searchShown && <SubjectSearch query={query} onChange={setQuery} />}
              {listed.length === 0 ? (
                <VideoEmpty title={empty.title} line={empty.line} />
              ) : (
                <div role="list" style={{ display: 'grid', gridTemplateColumns: `repeat(${String(columns)}, minmax(0, 1fr))`, gap: 12, marginTop: 16 }}>
                  {listed.map((subject, at) => (
                    <div role="listitem" key={`${String(subject.id)}:${String(at)}`} style={{ display: 'flex' }}>
                      <SubjectCard
                        subject={subject}
                        onPress={() => {
                          navigation.navigate('VideoTopics', { subjectId: String(subject.id), subjectName: subject.name });
                        }}
                      />
                    </div>
                  ))}
                  {Array.from({ length: blanksAfter(listed.length, columns) }, (_, at) => (
                    <div key={`blank-${String(at)}`} aria-hidden="true" data-blank-card />
                  ))}
                </div>
              )}
            </>
          )}
        </PullToRefresh>
      </div>
    </div>
  );
}

function SubjectSearch({ query, onChange }: { query: string; onChange: (query: string) => void }) {
  const { theme } = useTheme();
  return (
    <div style={{ position: 'relative' }}>
      <SearchField value={query} onChange={onChange} placeholder="Find a subject" />
      {query !== '' && (
        <button
          type="button"
          aria-label="Clear search"
          onClick={() => {
            onChange('');
          }}
          style={{ position: 'absolute', right: 8, top: 8, width: 30, height: 30, border: 'none', borderRadius: 15, background: 'transparent', display: 'flex', alignItems: 'center', justifyContent: 'center', cursor: 'pointer' }}
        >
          <Icon name="close-circle" size={20} color={theme.textSecondary} />
        </button>
      )}
    </div>
  );
}

function SubjectCard({ subject, onPress }: { subject: VideoSubject; onPress: () => void }) {
  const { theme } = useTheme();
  const look = subjectLook(subject.name);
  return (
    <button
      type="button"
      aria-label={subjectLabel(subject)}
      onClick={onPress}
      style={{
        flex: 1,
        position: 'relative',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'flex-start',
        gap: 8,
        minHeight: 150,
        padding: 14,
        borderRadius: 16,
        border: `1px solid ${theme.border}`,
        background: theme.card,
        textAlign: 'left',
        cursor: 'pointer',
      }}
    >
      <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 44, height: 44, borderRadius: 12, background: tintOf(look.color) }}>
        <Icon name={look.icon} size={24} color={look.color} />
      </span>
      <span style={{ fontFamily: FONT.semiBold, fontSize: 15, color: theme.text, ...clampLines(2) }}>{subject.name}</span>
      <span style={{ fontFamily: FONT.regular, fontSize: 12, color: theme.textSecondary, paddingRight: 36 }}>{subjectMeta(subject)}</span>
      <span style={{ position: 'absolute', right: 12, bottom: 12, width: 28, height: 28, borderRadius: 14, background: look.color, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
        <Icon name="play" size={14} color="#FFFFFF" />
      </span>
    </button>
  );
}
