import { type CSSProperties, useEffect, useRef, useState } from 'react';
import { valeService, DEFAULT_VOICE, type VoiceCharacter } from '../../shell/ai/valeService';
import { Mascot, type MascotHandle } from '../../shell/mascot/Mascot';
import { voiceOf } from '../../shell/mascot/voices';
import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { LoadFailed } from '../../shell/widgets/LoadFailed';
import { Spinner } from '../../shell/widgets/Spinner';
import {
  CHARACTER_INTRO,
  CHARACTER_TIMEOUT_MS,
  CHARACTER_TITLE,
  closingLine,
  FAILED_LIST,
  lookKey,
  quotedSample,
  selectionAfterSave,
  tapSaves,
  voiceCards,
  VOICES_FAILED,
  voiceIcon,
  within,
} from './characterRules';

const REGULAR = 'DMSans-Regular, system-ui, sans-serif';
const MEDIUM = 'DMSans-Medium, system-ui, sans-serif';
const SEMIBOLD = 'DMSans-SemiBold, system-ui, sans-serif';
const BOLD = 'DMSans-Bold, system-ui, sans-serif';

/** The voice the study bot talks in: chosen here, saved to the backend at once. */
export function ValeCharacterScreen({ navigation }: ScreenProps<'ValeCharacter'>) {
  const { theme } = useTheme();
  const [cards, setCards] = useState<VoiceCharacter[]>([]);
  const [selected, setSelected] = useState(DEFAULT_VOICE);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const [saving, setSaving] = useState(false);
  const mascot = useRef<MascotHandle>(null);
  const load = useLatestRequest();
  const save = useLatestRequest();
  // The save flag as the next tap must see it, before a render has caught up.
  const savingNow = useRef(false);

  useEffect(() => {
    void load(
      () => within(valeService.getCharacters(), CHARACTER_TIMEOUT_MS, FAILED_LIST),
      (result) => {
        setCards(voiceCards(result.characters));
        setSelected(result.selected);
        // No voices and no choice to show: an empty screen would read as "there is nothing to pick".
        setFailed(!result.ok);
        setLoading(false);
      },
    );
  }, [load, attempt]);

  const choose = (key: string) => {
    if (!tapSaves(key, selected, savingNow.current || saving)) return;
    const before = selected;
    savingNow.current = true;
    setSelected(key);
    setSaving(true);
    mascot.current?.encourage();
    void save(
      () => within(valeService.setCharacter(key), CHARACTER_TIMEOUT_MS, false),
      (saved) => {
        setSelected((current) => selectionAfterSave(saved, current, key, before));
      },
    ).finally(() => {
      savingNow.current = false;
      setSaving(false);
    });
  };

  const voice = voiceOf(lookKey(cards, selected));
  const header = (
    <header style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '12px 16px', background: theme.card, borderBottom: `1px solid ${theme.border}` }}>
      <button
        type="button"
        aria-label="Back"
        onClick={() => { navigation.goBack(); }}
        style={{ display: 'flex', padding: 10, margin: -10, border: 'none', background: 'transparent', color: theme.text, cursor: 'pointer' }}
      >
        <Icon name="arrow-back" size={24} />
      </button>
      <h1 style={{ margin: 0, flex: 1, minWidth: 0, fontFamily: BOLD, fontSize: 20, color: theme.text }}>{CHARACTER_TITLE}</h1>
    </header>
  );

  if (loading) {
    return (
      <div style={{ display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0, background: theme.background }}>
        {header}
        <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
          <Spinner label="Loading Vale's voices" color={theme.primary} size={28} />
        </div>
      </div>
    );
  }

  const card = (chosen: boolean): CSSProperties => ({
    display: 'flex',
    flexDirection: 'column',
    gap: 8,
    width: '100%',
    padding: 16,
    borderRadius: 16,
    border: chosen ? `2px solid ${theme.primary}` : `1px solid ${theme.border}`,
    background: chosen ? theme.tint : theme.card,
    color: theme.text,
    textAlign: 'left',
    cursor: 'pointer',
    font: 'inherit',
  });

  return (
    <div style={{ display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0, background: theme.background, color: theme.text }}>
      {header}
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 14, padding: 16, maxWidth: 640, margin: '0 auto' }}>
          <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 10, textAlign: 'center' }}>
            <Mascot ref={mascot} size={110} mood={voice.mood} outfit={voice.outfit} />
            <p style={{ margin: 0, fontFamily: REGULAR, fontSize: 15, color: theme.textSecondary }}>{CHARACTER_INTRO}</p>
          </div>
          {failed ? (
            <LoadFailed
              title={VOICES_FAILED}
              onRetry={() => {
                setLoading(true);
                setAttempt((count) => count + 1);
              }}
            />
          ) : (
            <>
              <div role="radiogroup" aria-label={CHARACTER_TITLE} style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
                {cards.map((character) => {
                  const chosen = character.key === selected;
                  return (
                    <button key={character.key} type="button" role="radio" aria-checked={chosen} data-voice={character.key} onClick={() => { choose(character.key); }} style={card(chosen)}>
                      <span style={{ display: 'flex', alignItems: 'center', gap: 12, width: '100%' }}>
                        <span
                          data-part="icon"
                          data-icon={voiceIcon(character.key)}
                          style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 40, height: 40, flexShrink: 0, borderRadius: 20, background: chosen ? theme.primaryFill : theme.tint }}
                        >
                          <Icon name={voiceIcon(character.key)} size={22} color={chosen ? '#FFFFFF' : theme.primary} />
                        </span>
                        <span style={{ flex: 1, minWidth: 0 }}>
                          <span style={{ display: 'block', fontFamily: SEMIBOLD, fontSize: 16 }}>{character.name}</span>
                          <span style={{ display: 'block', marginTop: 2, fontFamily: REGULAR, fontSize: 13, color: theme.textSecondary }}>{character.blurb}</span>
                        </span>
                        {chosen && <Icon name="checkmark-circle" size={24} color={theme.primary} label="Selected" />}
                      </span>
                      <span style={{ fontFamily: MEDIUM, fontSize: 14, fontStyle: 'italic', color: theme.text }}>{quotedSample(character.sample)}</span>
                    </button>
                  );
                })}
              </div>
              <p data-part="closing" style={{ margin: 0, textAlign: 'center', fontFamily: REGULAR, fontSize: 14, color: theme.textSecondary }}>
                {closingLine(cards, selected)}
              </p>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
