import { useEffect, useState } from 'react';
import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { LibraryRow } from '../LibraryRow';
import { LoadFailed } from '../../shell/widgets/LoadFailed';
import { useTheme } from '../../shell/theme/ThemeContext';
import { showToast } from '../../shell/toast';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { materialLine, type ReaderTarget, readerTarget, type StudyMaterial } from '../libraryRules';
import { libraryService } from '../libraryService';


const DOCUMENT_RED = '#EF4444';
const DOCUMENT_TINT = '#FEE2E2';

/** One category's documents; each with a file opens in the PDF reader. */
export function StudyMaterialDetailScreen({ navigation, route }: ScreenProps<'StudyMaterialDetail'>) {
  const { theme } = useTheme();
  const categoryId = route.params?.categoryId ?? '';
  const [materials, setMaterials] = useState<readonly StudyMaterial[]>([]);
  const [loading, setLoading] = useState(categoryId !== '');
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const run = useLatestRequest();

  useEffect(() => {
    if (categoryId === '') return;
    void run(
      () => libraryService.getMaterials(categoryId),
      (list) => {
        setMaterials(list);
        setFailed(false);
        setLoading(false);
      },
      (error: unknown) => {
        console.warn('[StudyMaterialDetailScreen] Could not load the materials:', error);
        showToast({ type: 'error', text1: "Couldn't load these notes", text2: 'Check your connection and try again.' });
        setMaterials([]);
        setFailed(true);
        setLoading(false);
      },
    );
  }, [run, categoryId, attempt]);

  const open = (target: ReaderTarget) => {
    navigation.navigate('PDFViewer', { ...target });
  };

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title={route.params?.categoryName ?? ''}
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      {loading ? (
        <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
          <Spinner label="Loading the study materials" color={theme.primary} size={36} />
        </div>
      ) : failed ? (
        <LoadFailed
          title="Couldn't load these notes"
          onRetry={() => {
            setLoading(true);
            setAttempt((count) => count + 1);
          }}
        />
      ) : (
        <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
          <ul style={{ listStyle: 'none', maxWidth: 960, margin: '0 auto', padding: '16px 16px 32px', boxSizing: 'border-box', display: 'flex', flexDirection: 'column', gap: 10 }}>
            {materials.map((material, at) => (
              <li key={`${material.id}:${String(at)}`}>
                <MaterialRow material={material} target={readerTarget(material)} onOpen={open} />
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}

interface MaterialRowProps {
  material: StudyMaterial;
  /** Null for a material without a file: its row opens nothing. */
  target: ReaderTarget | null;
  onOpen: (target: ReaderTarget) => void;
}

function MaterialRow({ material, target, onOpen }: MaterialRowProps) {
  const { theme } = useTheme();
  return (
    <LibraryRow
      icon="document-text-outline"
      iconColor={DOCUMENT_RED}
      tint={DOCUMENT_TINT}
      title={material.title}
      line={materialLine(material)}
      disabled={!target}
      trailing={target && <Icon name="download-outline" size={22} color={theme.primary} />}
      onPress={() => {
        if (target) onOpen(target);
      }}
    />
  );
}
