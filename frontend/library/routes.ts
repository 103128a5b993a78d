import type { GateParams } from '../shell/navigation/routes';
import type { ReaderRouteParams } from './reader/routes';
import type { VideoRouteParams } from './videos/routes';

/** A subject the study notes are for: a subject record, or its plain name. */
export type StudySubject = { _id?: string | number; name?: string } | string;

/** The params of this folder's routes; each narrows the application's open params. */
export interface LibraryRouteParams extends ReaderRouteParams, VideoRouteParams {
  StudyMaterials: GateParams | undefined;
  StudyMaterialDetail: ({ categoryId?: string; categoryName?: string } & GateParams) | undefined;
  Literature: GateParams | undefined;
  FlashCard: GateParams | undefined;
  LiteratureDetail: ({ bookId?: string; bookTitle?: string; author?: string } & GateParams) | undefined;
  LiteratureContent: ({ sectionId?: string; sectionTitle?: string; bookTitle?: string; content?: string } & GateParams) | undefined;
  StudyContent:
    | ({ selectedSubjects?: readonly StudySubject[]; subjectYears?: Readonly<Record<string, string | number>> } & GateParams)
    | undefined;
}
