import { apiClient } from '../shell/session/apiClient';
import {
  categoriesFrom,
  type LiteratureSection,
  type LiteratureText,
  literatureTextsFrom,
  materialsFrom,
  sectionsFrom,
  type StudyCategory,
  type StudyMaterial,
} from './libraryRules';

// The study library's requests; each fails with the client's error, and reads its reply once.

async function getCategories(): Promise<StudyCategory[]> {
  const { data } = await apiClient.get('/study-materials/categories');
  return categoriesFrom(data);
}

async function getMaterials(categoryId: string): Promise<StudyMaterial[]> {
  const { data } = await apiClient.get('/study-materials', { categoryId });
  return materialsFrom(data);
}

async function getLiteratureTexts(): Promise<LiteratureText[]> {
  const { data } = await apiClient.get('/literature-texts');
  return literatureTextsFrom(data);
}

async function getSections(literatureTextId: string): Promise<LiteratureSection[]> {
  const { data } = await apiClient.get('/literature-texts/sections', { literatureTextId });
  return sectionsFrom(data);
}

export const libraryService = { getCategories, getMaterials, getLiteratureTexts, getSections };

export type LibraryService = typeof libraryService;
