// The exam categories that lead to the test set-up.

export interface ExamCategory {
  id: string;
  title: string;
  description: string;
}

export const EXAM_CATEGORIES: readonly ExamCategory[] = [{ id: 'UTME', title: 'UTME (JAMB)', description: 'Unified Tertiary Matriculation Examination' }];

/** The categories the category screen lists. */
export function shownCategories(categories: readonly ExamCategory[] = EXAM_CATEGORIES): ExamCategory[] {
  return categories.filter((category) => category.id.includes('UTME'));
}
