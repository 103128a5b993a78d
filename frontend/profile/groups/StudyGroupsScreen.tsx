import { useCallback, useEffect, useRef, useState } from 'react';
import { Mascot } from '../../shell/mascot/Mascot';
import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { allowedLink, openLink } from '../../shell/outsideLinks';
import { useReducedMotion } from '../../shell/reducedMotion';
import { getErrorMessage } from '../../shell/session/errorMessage';
import { FONT, WHATSAPP_FILL } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { showToast } from '../../shell/toast';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { PullToRefresh } from '../../shell/widgets/PullToRefresh';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import {
  ALL_CATEGORIES,
  categoryIcon,
  effectiveCategory,
  type GroupSection,
  groupSections,
  joinLabel,
  showsChips,
  type StudyGroup,
  type StudyGroupList,
} from './studyGroupsRules';
import { studyGroupsService } from './studyGroupsService';
import { Chip } from '../../shell/widgets/Chip';
import { ScrollRow } from '../../shell/widgets/ScrollRow';
import { clampLines } from '../../shell/theme/clampLines';

const { regular: REGULAR, semiBold: SEMIBOLD, bold: BOLD } = FONT;

/** WhatsApp's own greens: the mark, and the filled chip and buttons. */
const WHATSAPP_GREEN = '#25D366';

const LOAD_FAILED = "Couldn't load the study groups.";

function cannotOpen(): void {
  showToast({ type: 'error', text1: "Couldn't open WhatsApp", text2: 'Check that WhatsApp is installed, then try again.' });
}

async function join(group: StudyGroup): Promise<void> {
  // Only a WhatsApp address is a group's invitation: anything else is refused before the
  // backend is told of an opening that never happened.
  if (allowedLink(group.link, 'whatsapp') === null) {
    console.warn('[StudyGroupsScreen] Refused a group link that is not a WhatsApp address.');
    cannotOpen();
    return;
  }
  studyGroupsService.recordOpen(group.id);
  if (!(await openLink(group.link, 'whatsapp'))) cannotOpen();
}

/** WhatsApp groups of students, by field of study; the last list seen shows at once. */
export function StudyGroupsScreen({ navigation }: ScreenProps<'StudyGroups'>) {
  const { theme } = useTheme();
  const reducedMotion = useReducedMotion();
  const [list, setList] = useState<StudyGroupList | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [refreshing, setRefreshing] = useState(false);
  const [chosen, setChosen] = useState(ALL_CATEGORIES);
  const runStored = useLatestRequest();
  const runFetch = useLatestRequest();
  // Only the newest fetch ends the refreshing indicator; an overtaken one settling says nothing.
  const fetchNumber = useRef(0);

  const load = useCallback(() => {
    const mine = ++fetchNumber.current;
    void runFetch(
      studyGroupsService.fetchGroups,
      (fresh) => {
        setList(fresh);
        setError(null);
      },
      (failure: unknown) => {
        console.warn('[StudyGroupsScreen] Could not load the study groups:', failure);
        setError(getErrorMessage(failure, LOAD_FAILED));
      },
    ).then(() => {
      if (mine === fetchNumber.current) setRefreshing(false);
    });
  }, [runFetch]);

  useEffect(() => {
    void runStored(studyGroupsService.readStored, (stored) => {
      // A fetched list that came first is newer than the stored copy.
      if (stored) setList((shown) => shown ?? stored);
    });
    load();
  }, [runStored, load]);

  const pullAgain = () => {
    setRefreshing(true);
    load();
  };

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title="Study groups"
        subtitle="On WhatsApp, by field"
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <PullToRefresh
          refreshing={refreshing}
          onRefresh={pullAgain}
          style={{ maxWidth: 960, margin: '0 auto', padding: '16px 16px 32px', boxSizing: 'border-box' }}
        >
          <IntroCard />
          {list !== null && showsChips(list) && <CategoryChips list={list} chosen={effectiveCategory(list, chosen)} onChoose={setChosen} />}
          {list === null ? (
            error === null ? (
              <div style={{ display: 'flex', justifyContent: 'center', padding: '40px 0' }}>
                <Spinner label="Loading the study groups" color={WHATSAPP_FILL} size={36} />
              </div>
            ) : (
              <Notice
                mood="encouraging"
                animate={!reducedMotion}
                title="Couldn't load the groups"
                text={error}
                action={{ label: 'Try again', onPress: pullAgain }}
              />
            )
          ) : list.groups.length === 0 ? (
            <Notice mood="thinking" animate={!reducedMotion} title="No study groups yet" text="They're on the way. Pull down to check again later." />
          ) : (
            <>
              {groupSections(list, chosen).map((section) => (
                <Section key={section.category.key} section={section} />
              ))}
              <p style={{ margin: '20px 0 0', fontFamily: REGULAR, fontSize: 12, lineHeight: 1.5, color: theme.textSecondary, textAlign: 'center' }}>
                Be kind, stay on topic, and never share your password or pay anyone in a group. Mentorvale staff will never ask you to.
              </p>
            </>
          )}
        </PullToRefresh>
      </div>
    </div>
  );
}

function IntroCard() {
  const { theme } = useTheme();
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 14, padding: 16, borderRadius: 16, border: `1px solid ${theme.border}`, background: theme.card }}>
      <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', flexShrink: 0, width: 48, height: 48, borderRadius: 24, background: WHATSAPP_GREEN }}>
        <Icon name="logo-whatsapp" size={28} color="#FFFFFF" />
      </span>
      <div style={{ minWidth: 0 }}>
        <h2 style={{ margin: 0, fontFamily: BOLD, fontSize: 17, color: theme.text }}>Study with students like you</h2>
        <p style={{ margin: '4px 0 0', fontFamily: REGULAR, fontSize: 14, lineHeight: 1.45, color: theme.textSecondary }}>
          Join the group for your field: ask questions, share past questions and keep each other going until exam day.
        </p>
      </div>
    </div>
  );
}

interface CategoryChipsProps {
  list: StudyGroupList;
  chosen: string;
  onChoose: (key: string) => void;
}

function CategoryChips({ list, chosen, onChoose }: CategoryChipsProps) {
  const chips = [{ key: ALL_CATEGORIES, label: 'All' }, ...list.categories];
  return (
    <ScrollRow style={{ gap: 8, padding: '14px 0 4px' }}>
      {chips.map((chip) => {
        const on = chip.key === chosen;
        return (
          <Chip
            key={chip.key}
            label={chip.label}
            on={on}
            onColor={WHATSAPP_FILL}
            style={{ flexShrink: 0 }}
            onPress={() => {
              onChoose(chip.key);
            }}
          />
        );
      })}
    </ScrollRow>
  );
}

function Section({ section }: { section: GroupSection }) {
  const { theme } = useTheme();
  const icon = categoryIcon(section.category.key);
  return (
    <section aria-label={section.category.label} style={{ marginTop: 20 }}>
      <h2 style={{ display: 'flex', alignItems: 'center', gap: 8, margin: '0 0 10px', fontFamily: SEMIBOLD, fontSize: 12, letterSpacing: 0.8, textTransform: 'uppercase', color: theme.textSecondary }}>
        <Icon name={icon} size={16} color={theme.textSecondary} />
        {section.category.label}
      </h2>
      <div style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
        {section.groups.map((group, at) => (
          <GroupCard key={`${group.id}:${String(at)}`} group={group} icon={icon} />
        ))}
      </div>
    </section>
  );
}

function GroupCard({ group, icon }: { group: StudyGroup; icon: ReturnType<typeof categoryIcon> }) {
  const { theme } = useTheme();
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 12, padding: 14, borderRadius: 16, border: `1px solid ${theme.border}`, background: theme.card }}>
      <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', flexShrink: 0, width: 40, height: 40, borderRadius: 12, background: theme.tint }}>
        <Icon name={icon} size={22} color={theme.primary} />
      </span>
      <div style={{ flex: 1, minWidth: 0 }}>
        <p style={{ ...clampLines(2), margin: 0, fontFamily: SEMIBOLD, fontSize: 15, color: theme.text }}>{group.name}</p>
        {group.description !== '' && (
          <p style={{ ...clampLines(3), margin: '2px 0 0', fontFamily: REGULAR, fontSize: 13, lineHeight: 1.4, color: theme.textSecondary }}>{group.description}</p>
        )}
      </div>
      <button
        type="button"
        aria-label={joinLabel(group)}
        onClick={() => {
          void join(group);
        }}
        style={{ display: 'inline-flex', alignItems: 'center', gap: 6, flexShrink: 0, padding: '8px 14px', border: 'none', borderRadius: 10, background: WHATSAPP_FILL, color: '#FFFFFF', fontFamily: SEMIBOLD, fontSize: 14, cursor: 'pointer' }}
      >
        <Icon name="logo-whatsapp" size={16} color="#FFFFFF" />
        Join
      </button>
    </div>
  );
}

interface NoticeProps {
  mood: 'encouraging' | 'thinking';
  animate: boolean;
  title: string;
  text: string;
  action?: { label: string; onPress: () => void };
}

function Notice({ mood, animate, title, text, action }: NoticeProps) {
  const { theme } = useTheme();
  return (
    <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', textAlign: 'center', gap: 10, padding: '28px 8px 8px' }}>
      <Mascot size={130} mood={mood} animate={animate} />
      <h2 style={{ margin: '8px 0 0', fontFamily: BOLD, fontSize: 20, color: theme.text }}>{title}</h2>
      <p style={{ margin: 0, maxWidth: 440, fontFamily: REGULAR, fontSize: 15, lineHeight: 1.45, color: theme.textSecondary }}>{text}</p>
      {action && (
        <button
          type="button"
          onClick={action.onPress}
          style={{ marginTop: 8, padding: '12px 22px', border: 'none', borderRadius: 12, background: WHATSAPP_FILL, color: '#FFFFFF', fontFamily: SEMIBOLD, fontSize: 15, cursor: 'pointer' }}
        >
          {action.label}
        </button>
      )}
    </div>
  );
}
