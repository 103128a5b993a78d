import type { Id } from '../../shell/ids';

/** The params of this folder's routes; each narrows the application's open params. */
export interface ReaderRouteParams {
  PDFViewer: { url?: string; title?: string; materialId?: Id | null; subjectId?: Id | null } | undefined;
}
