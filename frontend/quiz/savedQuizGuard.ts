// Starting a quiz replaces the saved one (one snapshot is kept): the student is asked first.
import { showDialog } from '../desktop/dialogShim';
import { resumeStore } from '../shell/storage/resumeStore';

export const REPLACE_SAVED_TITLE = 'Start a new quiz?';
export const REPLACE_SAVED_MESSAGE = 'Your saved quiz will be replaced.';

export interface SavedQuizGuardDeps {
  hasSavedQuiz: () => Promise<boolean>;
  /** Resolves true for "Start new", false for "Cancel". */
  ask: () => Promise<boolean>;
}

const askInDialog = (): Promise<boolean> =>
  new Promise((resolve) => {
    showDialog(REPLACE_SAVED_TITLE, REPLACE_SAVED_MESSAGE, [
      { text: 'Cancel', style: 'cancel', onPress: () => { resolve(false); } },
      { text: 'Start new', style: 'destructive', onPress: () => { resolve(true); } },
    ]);
  });

const defaults: SavedQuizGuardDeps = {
  hasSavedQuiz: async () => (await resumeStore.getQuizSnapshot()) !== null,
  ask: askInDialog,
};

/** True when a new quiz may start: nothing is saved, or the student agreed to replace it. */
export async function mayReplaceSavedQuiz(deps: Partial<SavedQuizGuardDeps> = {}): Promise<boolean> {
  const { hasSavedQuiz, ask } = { ...defaults, ...deps };
  let saved: boolean;
  try {
    saved = await hasSavedQuiz();
  } catch {
    // An unreadable store holds nothing the student could lose.
    saved = false;
  }
  return saved ? ask() : true;
}
